// The recording writer: one step per line, the closing bracket rewritten after every step.
#include "app/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/script.h"
#include "engine/core/log.h"

namespace skybird {

using Json = nlohmann::json;
using Kind = eng::InputSystem::Kind;

// The file is a complete empty array before any step exists: the opening bracket, then the closing
// one. The offset between them is asked of ftell rather than counted, because text mode may store
// a line end as more than one byte. WriteNow starts overwriting at that offset.
std::unique_ptr<Recorder> Recorder::Open(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    error = "cannot write the recording '" + path + "': " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<Recorder> r(new Recorder(f));
  std::fputs("[\n", f);
  r->closeAt_ = std::ftell(f);
  std::fputs("]\n", f);
  std::fflush(f);
  return r;
}

Recorder::~Recorder() {
  std::fclose(file_);
}

// A step for a frame beyond frame_ waits in later_; others go straight to the file. Since frame_
// starts at 0, the launch step, written for frame 0, is never held back.
void Recorder::Write(long long frame, Json step) {
  if (frame > frame_)
    later_.emplace_back(frame, std::move(step));
  else
    WriteNow(frame, step);
}

// The step must hold "do". After a failed write nothing more is attempted, so the file is not
// touched again at an offset that may be wrong.
void Recorder::WriteNow(long long frame, const Json& step) {
  if (failed_) return;
  // The moment and the kind first, so a person reads a recording line by line.
  nlohmann::ordered_json line;
  // ordered_json keeps members in the order they are added, where plain Json would sort them by
  // name.
  line["frame"] = frame;
  line["do"] = step["do"];
  for (auto& [key, value] : step.items())
    if (key != "do") line[key] = value;
  // The separator leads each step except the first, so no comma is ever left before the closing
  // bracket. The text is longer than the bracket and line ends it covers, so nothing of them
  // remains.
  const std::string text = (first_ ? "" : ",\n") + line.dump();
  first_ = false;
  // Over the old closing bracket, then a new one after the step.
  if (std::fseek(file_, closeAt_, SEEK_SET) != 0 || std::fputs(text.c_str(), file_) < 0 ||
      (closeAt_ = std::ftell(file_)) < 0 || std::fputs("\n]\n", file_) < 0) {
    failed_ = true;
    eng::Log::Error(std::string("the recording could not be written on: ") + std::strerror(errno));
  }
}

// Must come before any other step, since the loader takes "launch" only as step 1. Empty names are
// left out because the loader refuses an empty text.
void Recorder::Launch(std::uint64_t seed, const std::string& scene, const std::string& lang) {
  Json step = {{"do", "launch"}, {"seed", seed}};
  if (!scene.empty()) step["scene"] = scene;
  if (!lang.empty()) step["lang"] = lang;
  Write(0, std::move(step));
}

void Recorder::Frame(long long frame, double dt) {
  // A frame longer than a script may give (a stalled window) is kept as the longest it may.
  dt = std::min(dt, kMaxScriptFrameTime);
  frame_ = frame;
  std::vector<std::pair<long long, Json>> due;
  // Swapped out first, because Write puts steps that are still ahead back into later_, which must
  // not grow while it is being walked.
  due.swap(later_);
  for (auto& [f, step] : due) Write(f, std::move(step));
  // Compared after the cap, so two stalled frames of different lengths above it give one step, not
  // two.
  if (!haveDt_ || dt != dt_) Write(frame, {{"do", "dt"}, {"dt", dt}});
  haveDt_ = true;
  dt_ = dt;
  // Once a frame, so a run that dies loses at most its last frame.
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    eng::Log::Error(std::string("the recording could not be written on: ") + std::strerror(errno));
  }
}

Json Recorder::StepFor(const eng::InputSystem::Event& e, const std::string& hit) {
  const Json at = Json::array({e.at.x, e.at.y});
  switch (e.kind) {
    case Kind::Down:
      // A press that reached nothing is recorded as null, which the replay reads back as an empty
      // name.
      return {{"do", "press"}, {"at", at}, {"hit", hit.empty() ? Json() : Json(hit)}};
    case Kind::Move:
      return {{"do", "move"}, {"at", at}};
    case Kind::Up:
      return {{"do", "release"}, {"at", at}};
    case Kind::Wheel:
      return {{"do", "wheel"}, {"at", at}, {"notches", e.amount}};
    case Kind::KeyDown:
    case Kind::KeyUp:
      return {{"do", "key"}, {"key", e.key}, {"down", e.kind == Kind::KeyDown}};
    case Kind::Back:
      return {{"do", "back"}};
    case Kind::PadDown:
    case Kind::PadUp:
      return {{"do", "pad"}, {"button", e.key}, {"down", e.kind == Kind::PadDown}, {"pad", e.pointer}};
    case Kind::PadAxis:
      return {{"do", "pad"}, {"axis", e.key}, {"value", e.amount}, {"pad", e.pointer}};
    case Kind::PadRemoved:
      return {{"do", "pad"}, {"removed", true}, {"pad", e.pointer}};
    case Kind::Background:
    case Kind::Foreground:
      return {{"do", "background"}, {"paused", e.kind == Kind::Background}};
  }
  return {{"do", "end"}};
}

void Recorder::Input(long long frame, const eng::InputSystem::Event& e, const std::string& hit) {
  Write(frame, StepFor(e, hit));
}

void Recorder::Answers(long long frame, std::size_t count) {
  if (count > 0) Write(frame, {{"do", "answers"}, {"count", count}});
}

void Recorder::Copy(long long frame, Json step) {
  // The step carries the moment from its own script. Left in, "frame" would replace the recorded
  // one in WriteNow, and "time" beside "frame" would make the loader refuse the file.
  step.erase("frame");
  step.erase("time");
  Write(frame, std::move(step));
}

bool Recorder::End(long long frames) {
  frame_ = frames;
  // Written directly, since no later Frame call will come to release them.
  for (auto& [f, step] : later_) WriteNow(f, step);
  later_.clear();
  WriteNow(frames, {{"do", "end"}});
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    eng::Log::Error(std::string("the recording could not be written on: ") + std::strerror(errno));
  }
  return !failed_;
}

}  // namespace skybird
