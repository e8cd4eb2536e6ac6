// Capturing sound work's log lines per thread.
#include "engine/audio/deferred_log.h"

namespace eng {

namespace {
// Routes each thread's lines to the DeferredLog of its current Capture, or straight to Log when
// none is active.
thread_local DeferredLog* gCapture = nullptr;
}  // namespace

DeferredLog::Capture::Capture(DeferredLog& into) : previous_(gCapture) {
  gCapture = &into;
}

DeferredLog::Capture::~Capture() {
  // Puts the outer capture back, so nested ones must end in reverse order.
  gCapture = previous_;
}

void DeferredLog::Write(LogLevel level, const std::string& text) {
  if (gCapture)
    gCapture->lines_.emplace_back(level, text);
  else
    Log::Write(level, text);
}

void DeferredLog::WriteOut() {
  for (const auto& [level, text] : lines_) Log::Write(level, text);
  lines_.clear();
}

}  // namespace eng
