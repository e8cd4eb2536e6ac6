// Headless scripts: a JSON array of timed steps (presses, keys, field sets, calls, dumps).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
class Object;
}  // namespace eng

namespace skybird {

/// What a script step can ask of the running game.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void Press(eng::Object& target) = 0;
  virtual void Release(eng::Object& target) = 0;
  virtual void Back() = 0;
  virtual void Key(const std::string& keyName, bool down) = 0;
  virtual void Dump(const std::string& file) = 0;
  virtual void Screenshot(const std::string& file) = 0;
  /// Resolves the references a "set" or "call" value may hold (templates, assets).
  virtual eng::World& world() = 0;
};

class Script {
 public:
  /// Reads and checks a script file; nullopt with a one-line `error` naming the step at fault.
  static std::optional<Script> Load(const std::string& path, std::string& error);
  static std::optional<Script> FromJson(const nlohmann::json& doc, std::string& error);

  /// Runs, in order, every step whose moment has come once `framesRun` frames of `dt` ran.
  void RunDue(long long framesRun, double dt, ScriptHost& host);
  bool finished() const { return next_ >= steps_.size(); }
  std::size_t size() const { return steps_.size(); }

 private:
  struct Step {
    std::size_t index;
    std::optional<long long> frame;
    std::optional<double> time;
    std::string action;
    nlohmann::json body;
  };
  void Run(const Step& s, ScriptHost& host);
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

}  // namespace skybird
