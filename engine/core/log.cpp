// Diagnostic log storage and echo.
#include "engine/core/log.h"

namespace eng {
namespace {

// Holds the log's one shared state: Write keeps each prefixed line in memory and echoes it to the
// sink, while SetSink and SetSinkFile swap that sink and track whether the log must close it.
struct LogState {
  std::vector<std::string> lines;
  std::FILE* sink = stderr;
  bool ownsSink = false;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Log::Write(LogLevel level, const std::string& text) {
  std::string line;
  switch (level) {
    case LogLevel::Info:
      line = text;
      break;
    case LogLevel::Warning:
      line = "warning: " + text;
      break;
    case LogLevel::Error:
      line = "error: " + text;
      break;
  }
  auto& s = State();
  if (s.sink) {
    std::fprintf(s.sink, "%s\n", line.c_str());
    // Flushed per line, so the echo is up to date even if the process dies right after.
    std::fflush(s.sink);
  }
  s.lines.push_back(std::move(line));
}

const std::vector<std::string>& Log::Lines() {
  return State().lines;
}

void Log::Clear() {
  State().lines.clear();
}

void Log::SetSink(std::FILE* sink) {
  auto& s = State();
  if (s.ownsSink && s.sink) std::fclose(s.sink);
  s.sink = sink;
  s.ownsSink = false;
}

bool Log::SetSinkFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  SetSink(f);
  // Set after SetSink, which clears the flag; the other way round the file would not be closed at
  // the next switch.
  State().ownsSink = true;
  return true;
}

}  // namespace eng
