// Scripts: a JSON array of timed steps (presses, keys, field sets, calls, dumps, frame times).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
class Object;
}  // namespace eng

namespace skybird {

/// What a script step can ask of the running game, and where the run stands.
class ScriptHost {
 public:
  enum class Pointer { Down, Move, Up };

  virtual ~ScriptHost() = default;
  virtual void Press(eng::Object& target) = 0;
  virtual void Release(eng::Object& target) = 0;
  /// A pointer press, move or release at a point in game pixels (1280 x 720, y down).
  virtual void PointerAt(Pointer what, float x, float y) = 0;
  virtual void Wheel(float x, float y, float notches) = 0;
  virtual void Back() = 0;
  virtual void Key(const std::string& keyName, bool down) = 0;
  /// A game controller's button (SDL's name: "a", "b", "start", "dpdown") going down or up,
  /// an axis ("leftx", "lefttrigger") at VALUE, or the pad pulled out. PAD tells pads apart.
  struct PadInput {
    std::string button;
    bool down = false;
    std::string axis;
    float value = 0;
    bool removed = false;
    int pad = 0;
  };
  virtual void Pad(const PadInput& input) { (void)input; }
  /// The app going to the background (true) or coming back (false).
  virtual void Background(bool paused) = 0;
  /// The frame time of the frames from now on.
  virtual void SetFrameTime(double dt) = 0;
  /// COUNT more background-service answers land in the coming frame (replays of recordings).
  virtual void Answers(std::size_t count) = 0;
  virtual void Dump(const std::string& file) = 0;
  virtual void Screenshot(const std::string& file) = 0;
  /// The path of the object a press at that point would reach now; "" for none.
  virtual std::string PressReaches(float x, float y) = 0;
  /// A "set" or "call" step has just run (a recording run copies it).
  virtual void Ran(const nlohmann::json& step) { (void)step; }
  /// Resolves the references a "set" or "call" value may hold (templates, assets).
  virtual eng::World& world() = 0;

  // Where the run stands: frames run so far, run time, and the frame time in force.
  virtual long long frames() const = 0;
  virtual double runTime() const = 0;
  virtual double frameTime() const = 0;
};

/// The longest frame time a script's "dt" may give (as --dt).
inline constexpr double kMaxScriptFrameTime = 1.0;

class Script {
 public:
  /// Reads and checks a script file; nullopt with a one-line `error` naming the step at fault.
  static std::optional<Script> Load(const std::string& path, std::string& error);
  static std::optional<Script> FromJson(const nlohmann::json& doc, std::string& error);

  /// Runs, in order, every step whose moment has come at the host's frame count and run time.
  void RunDue(ScriptHost& host);
  bool finished() const { return next_ >= steps_.size(); }
  /// Steps that ran but could not do their part (no such object, component, field or
  /// operation, a value the field refuses); each is logged as it happens.
  std::size_t failedSteps() const { return failed_; }
  std::size_t size() const { return steps_.size(); }

  /// What a "launch" step (the first step of a recording) says the run started with.
  const std::optional<std::uint64_t>& launchSeed() const { return launchSeed_; }
  const std::optional<std::string>& launchScene() const { return launchScene_; }
  const std::optional<std::string>& launchLang() const { return launchLang_; }
  /// A script that starts with a "launch" step is a recording: its "answers" steps say how
  /// many service answers land in each frame, and in other frames none do.
  bool recording() const { return recording_; }

 private:
  struct Step {
    std::size_t index;
    std::optional<long long> frame;
    std::optional<double> time;
    std::string action;
    nlohmann::json body;
  };
  /// False when the step could not do its part.
  bool Run(const Step& s, ScriptHost& host);
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::size_t failed_ = 0;
  std::optional<std::uint64_t> launchSeed_;
  std::optional<std::string> launchScene_;
  std::optional<std::string> launchLang_;
  bool recording_ = false;
};

}  // namespace skybird
