// Recording a run as a script: its launch seed and scene, each frame's time, and every input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_system.h"

namespace skybird {

/// Writes a script that replays the run it watches: a "launch" step (seed, scene), a "dt" step
/// whenever the frame time changes, a step for every input as it was queued (pointer input by
/// its point in game pixels, so a replay lands exactly where the player pressed), the "set" and
/// "call" steps a script ran, and an "end" step at the last frame. The file is a valid script
/// after every frame, so a run that dies still leaves its reproduction behind.
class Recorder {
 public:
  /// Creates (or empties) PATH; nullptr with a one-line ERROR when it cannot be written.
  static std::unique_ptr<Recorder> Open(const std::string& path, std::string& error);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// The first step: what a replay must start with. SCENE is empty for the menu; LANG is the
  /// language the labels chose by ("de-DE").
  void Launch(std::uint64_t seed, const std::string& scene, const std::string& lang);
  /// Frame FRAME is about to run with DT (recorded as at most kMaxScriptFrameTime, the longest
  /// a script may give).
  void Frame(long long frame, double dt);
  /// An input queued for frame FRAME; HIT names what a press reaches ("" for nothing).
  void Input(long long frame, const eng::InputSystem::Event& event, const std::string& hit);
  /// The script step that replays an input (without its moment); HIT as for Input.
  static nlohmann::json StepFor(const eng::InputSystem::Event& event, const std::string& hit);
  /// COUNT background-service answers landed in frame FRAME, which just ran.
  void Answers(long long frame, std::size_t count);
  /// A "set" or "call" step a script ran before frame FRAME.
  void Copy(long long frame, nlohmann::json step);
  /// The run ended after FRAMES frames. False (logged) when the recording could not be written
  /// whole, now or at any frame before.
  bool End(long long frames);

 private:
  explicit Recorder(std::FILE* file) : file_(file) {}
  void Write(long long frame, nlohmann::json step);
  void WriteNow(long long frame, const nlohmann::json& step);

  std::FILE* file_;
  long closeAt_ = 0;  // where the closing bracket goes: the next step overwrites it
  bool first_ = true;
  bool failed_ = false;
  bool haveDt_ = false;
  double dt_ = 0;
  long long frame_ = 0;  // the frame running or about to run
  // Steps for frames after the current one (input queued while a frame runs) wait here, so
  // the file stays in frame order.
  std::vector<std::pair<long long, nlohmann::json>> later_;
};

}  // namespace skybird
