// Diagnostic log: every line is kept in memory (state dumps carry it) and echoed to a sink.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

/// Process-wide diagnostic log. Info lines are written as given ("GO!"); warnings and errors
/// carry a "warning: " / "error: " prefix so a reader can tell them apart in a dump.
class Log {
 public:
  static void Info(const std::string& text) { Write(LogLevel::Info, text); }
  static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
  static void Error(const std::string& text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, const std::string& text);

  /// Every line written since start-up (or the last Clear), prefixes included.
  static const std::vector<std::string>& Lines();
  static void Clear();

  /// Where lines are echoed; nullptr silences the echo (lines are still kept). Default stderr.
  static void SetSink(std::FILE* sink);
  /// Opens FILE for the echo; false (and stderr kept) when it cannot be opened.
  static bool SetSinkFile(const std::string& path);
};

}  // namespace eng
