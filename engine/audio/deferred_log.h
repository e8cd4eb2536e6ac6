// Log lines of sound work done off the frame-loop thread, kept to be written there in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace eng {

/// The log belongs to the frame-loop thread. Sound loading that runs ahead on another thread
/// writes its lines through Write while a Capture is active there; the frame-loop thread
/// writes them out when it takes the result, where a load in place would have written them,
/// so the log reads the same either way.
class DeferredLog {
 public:
  /// Sends this thread's Write lines to `into` while it lives.
  class Capture {
   public:
    explicit Capture(DeferredLog& into);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

   private:
    DeferredLog* previous_;
  };

  /// To the capture active on this thread, or straight to the log.
  static void Write(LogLevel level, const std::string& text);
  /// Writes the kept lines to the log, in order, and forgets them. Frame-loop thread only.
  void WriteOut();

 private:
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

}  // namespace eng
