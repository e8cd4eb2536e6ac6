// The attempt recording: the level's own seed, its frame times and inputs from its first frame.
#include "game/services/attempt_log.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace skybird {

using Json = nlohmann::json;

AttemptLog& AttemptLog::Shared() {
  static AttemptLog log;
  return log;
}

void AttemptLog::SceneLoading(eng::World& world, const std::string& scene) {
  Reset();
  const bool replay = replaySeed_ && replayScene_ == scene;
  seed_ = replay ? *replaySeed_ : world.random().Draw64();
  if (replay) replaySeed_.reset();
  world.random().Seed(seed_);
  loading_ = scene;
  // Inside a frame the next one is its successor; outside, the one after the last that ran.
  start_ = frame_ + 1;
}

void AttemptLog::Begin(const AttemptStart& start) {
  active_ = true;
  overflowed_ = false;
  haveDt_ = false;
  provenKm_ = 0;
  steps_.clear();
  startInfo_ = start;
  if (startInfo_.scene.empty()) startInfo_.scene = loading_;
}

void AttemptLog::Reset() {
  active_ = false;
  provenKm_ = 0;
  overflowed_ = false;
  haveDt_ = false;
  steps_.clear();
}

void AttemptLog::Add(long long frame, Json step) {
  if (!active_ || overflowed_ || frame < start_) return;
  if (steps_.size() >= kMaxSteps) {
    overflowed_ = true;
    steps_.clear();
    eng::Log::Info("the attempt is too long to be recorded whole; its record carries no proof");
    return;
  }
  Json line = {{"frame", frame - start_}};
  for (auto& [key, value] : step.items()) line[key] = std::move(value);
  steps_.push_back(std::move(line));
}

void AttemptLog::Frame(long long frame, double dt) {
  frame_ = frame;
  inFrame_ = true;
  if (!active_ || frame < start_) return;
  if (!haveDt_ || dt != dt_) Add(frame, {{"do", "dt"}, {"dt", dt}});
  haveDt_ = true;
  dt_ = dt;
}

void AttemptLog::Input(long long frame, Json step) {
  Add(frame, std::move(step));
}

void AttemptLog::Answers(long long frame, std::size_t count) {
  if (count > 0) Add(frame, {{"do", "answers"}, {"count", count}});
}

Json AttemptLog::Recording(int claimedKm) const {
  // The frames up to the one running or last run, whichever it is: a record is set inside a
  // frame and banked in the same one. Input already queued for later frames is left out.
  const long long ran = std::max(0LL, frame_ - start_ + 1);
  Json steps = Json::array();
  for (const Json& s : steps_)
    if (s["frame"].get<long long>() < ran) steps.push_back(s);
  steps.push_back({{"frame", ran}, {"do", "end"}});
#ifdef __EMSCRIPTEN__
  const char* platform = "web";
#else
  const char* platform = "desktop";
#endif
  return Json{{"format", 1},
              {"scene", startInfo_.scene},
              {"seed", seed_},
              {"bird", startInfo_.bird},
              {"upgrades",
               {{"bullets", startInfo_.bullets}, {"power", startInfo_.power}, {"hp", startInfo_.hp}}},
              {"gameVersion", kGameVersion},
              {"platform", platform},
              {"claimedHeightKm", claimedKm},
              {"steps", std::move(steps)}};
}

}  // namespace skybird
