// The driver's hands and clock: script steps on the running game through the engine's input,
// and the frames it runs, shared by the game's runs and the verifier's replays.
#pragma once

#include <cstddef>
#include <string>

#include "app/engine_setup.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/script.h"
#include "engine/core/dispatcher.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/services/attempt_log.h"

namespace skybird {

/// Script steps acting on the running game through the engine's input and renderer, and the
/// run's clock: frames run, run time (the sum of the frame times) and the frame time in force.
class DriverHost : public ScriptHost {
 public:
  DriverHost(eng::World& w, EngineSetup& setup, double dt) : world_(w), setup_(setup), dt_(dt) {}
  void Press(eng::Object& o) override { setup_.PressObject(o); }
  void Release(eng::Object& o) override { setup_.ReleaseObject(o); }
  void PointerAt(Pointer what, float x, float y) override {
    eng::InputSystem& in = setup_.input();
    what == Pointer::Down ? in.PointerDown({x, y})
    : what == Pointer::Up ? in.PointerUp({x, y})
                          : in.PointerMove({x, y});
  }
  void Wheel(float x, float y, float notches) override { setup_.input().Wheel({x, y}, notches); }
  void Back() override { setup_.Back(); }
  void Key(const std::string& key, bool down) override { setup_.Key(key, down); }
  void Pad(const PadInput& p) override {
    eng::InputSystem& in = setup_.input();
    if (p.removed)
      in.PadRemoved(p.pad);
    else if (!p.axis.empty())
      in.PadAxis(p.axis, p.value, p.pad);
    else
      in.PadButton(p.button, p.down, p.pad);
  }
  void Background(bool paused) override { setup_.input().AppBackground(paused); }
  void SetFrameTime(double dt) override {
    if (dt == dt_) return;
    // Run time is kept as whole stretches of one frame time, so a run of equal frames reads
    // frames x dt exactly, and a replay adds the same numbers in the same order.
    base_ = runTime();
    baseFrames_ = frames_;
    dt_ = dt;
  }
  void Dump(const std::string& file) override { eng::WriteDump(world_, runTime(), file); }
  void Screenshot(const std::string& file) override { setup_.Screenshot(file); }
  std::string PressReaches(float x, float y) override { return setup_.PressReaches({x, y}); }
  void Ran(const eng::Json& step) override {
    if (recorder) recorder->Copy(frames_, step);
  }
  eng::World& world() override { return world_; }
  long long frames() const override { return frames_; }
  double runTime() const override {
    return base_ + static_cast<double>(frames_ - baseFrames_) * dt_;
  }
  double frameTime() const override { return dt_; }

  void Answers(std::size_t count) override { answersDue_ += count; }

  /// Runs one frame with the frame time in force.
  void Frame() {
    eng::MainThreadDispatcher& dispatcher = eng::MainThreadDispatcher::Get();
    if (recorder) recorder->Frame(frames_, dt_);
    AttemptLog& attempt = AttemptLog::Shared();
    attempt.Frame(frames_, dt_);
    if (replaying) dispatcher.SetDrainCap(answersDue_);
    const std::size_t before = dispatcher.drained();
    world_.Frame(dt_);
    const std::size_t landed = dispatcher.drained() - before;
    if (recorder) recorder->Answers(frames_, landed);
    attempt.Answers(frames_, landed);
    attempt.FrameDone();
    if (replaying && landed != answersDue_ && !warnedAnswers_) {
      eng::Log::Warning("frame " + std::to_string(frames_) + ": " + std::to_string(landed) +
                        " service answer(s) landed where the recording had " +
                        std::to_string(answersDue_) + "; the replay has gone its own way");
      warnedAnswers_ = true;
    }
    answersDue_ = 0;
    ++frames_;
  }
  /// Whether --frames or --seconds says a headless run is over.
  bool LengthReached(const Options& o) const {
    return (o.frames && frames_ >= *o.frames) || (o.seconds && runTime() + dt_ * 0.5 >= *o.seconds);
  }
  Recorder* recorder = nullptr;
  /// Replaying a recording: service answers land only in the frames it names.
  bool replaying = false;

 private:
  eng::World& world_;
  EngineSetup& setup_;
  double dt_;
  long long frames_ = 0;
  long long baseFrames_ = 0;
  double base_ = 0;
  std::size_t answersDue_ = 0;
  bool warnedAnswers_ = false;
};

/// LOADER, with every scene reseeding the world's random stream as it loads, so that a level
/// attempt replays from the seed its recording carries.
inline eng::SceneLoader AttemptSceneLoader(eng::SceneLoader loader) {
  auto build = std::move(loader.build);
  loader.build = [build](eng::World& w, const std::string& scene) {
    AttemptLog::Shared().SceneLoading(w, scene);
    return build(w, scene);
  };
  return loader;
}

}  // namespace skybird
