// Script loading, checking and step execution.
#include "app/script.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/device/system_language.h"

namespace skybird {

using eng::Json;

namespace {

// What a member of a step must hold.
enum class Kind { Text, Bool, Any, Point, Number, FrameTime, Whole, TextOrNull, KeyName };

// One row of the table below. A required member must be there; an optional one may be missing, but
// when given it is checked against its kind just the same.
struct Member {
  const char* name;
  Kind kind;
  bool required;
};

// The members each kind of step takes, beyond its moment. A press or release names either
// an object or a point ("at"), never both.
const std::map<std::string, std::vector<Member>> kMembers = {
    {"press",
     {{"object", Kind::Text, false}, {"at", Kind::Point, false}, {"hit", Kind::TextOrNull, false}}},
    {"release", {{"object", Kind::Text, false}, {"at", Kind::Point, false}}},
    {"move", {{"at", Kind::Point, true}}},
    {"wheel", {{"at", Kind::Point, true}, {"notches", Kind::Number, true}}},
    {"back", {}},
    {"key", {{"key", Kind::KeyName, true}, {"down", Kind::Bool, true}}},
    {"pad",
     {{"button", Kind::Text, false},
      {"down", Kind::Bool, false},
      {"axis", Kind::Text, false},
      {"value", Kind::Number, false},
      {"removed", Kind::Bool, false},
      {"pad", Kind::Whole, false}}},
    {"background", {{"paused", Kind::Bool, true}}},
    {"set",
     {{"object", Kind::Text, true},
      {"component", Kind::Text, true},
      {"field", Kind::Text, true},
      {"value", Kind::Any, true}}},
    {"call",
     {{"object", Kind::Text, true},
      {"component", Kind::Text, true},
      {"operation", Kind::Text, true},
      {"args", Kind::Any, false}}},
    {"dump", {{"file", Kind::Text, true}}},
    {"screenshot", {{"file", Kind::Text, true}}},
    {"dt", {{"dt", Kind::FrameTime, true}}},
    {"launch",
     {{"seed", Kind::Whole, false}, {"scene", Kind::Text, false}, {"lang", Kind::Text, false}}},
    {"answers", {{"count", Kind::Whole, true}}},
    {"end", {}}};

// The type is tested first because get<double> throws on anything that is not a number.
bool FiniteNumber(const Json& v) {
  return v.is_number() && std::isfinite(v.get<double>());
}

/// Why V cannot be that kind of member, or "".
std::string KindProblem(const Json& v, Kind kind) {
  switch (kind) {
    case Kind::Text:
      // An empty text is refused as well, so names and paths read later from a checked step are
      // never empty.
      return v.is_string() && !v.get<std::string>().empty() ? "" : "must be a text";
    case Kind::TextOrNull:
      return v.is_string() || v.is_null() ? "" : "must be a text or null";
    case Kind::Bool:
      return v.is_boolean() ? "" : "must be true or false";
    case Kind::Any:
      return "";
    case Kind::Point:
      return v.is_array() && v.size() == 2 && FiniteNumber(v[0]) && FiniteNumber(v[1])
                 ? ""
                 : "must be [x, y] in game pixels";
    case Kind::Number:
      return FiniteNumber(v) ? "" : "must be a number";
    case Kind::FrameTime:
      // At most a second, as --dt: a longer frame is no frame the game runs.
      return FiniteNumber(v) && v.get<double>() > 0 && v.get<double>() <= kMaxScriptFrameTime
                 ? ""
                 : "must be a number of seconds > 0 and at most 1";
    case Kind::KeyName: {
      // The names the window gives keys (SDL's): a name it never gives presses nothing.
      if (!v.is_string()) return "must be a key name such as Space, Return or A";
      const std::string name = v.get<std::string>();
      const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
      const std::string canonical = key == SDLK_UNKNOWN ? "" : SDL_GetKeyName(key);
      // SDL finds keys without regard to case, so the name is turned into a key and back and must
      // come out unchanged. "space" finds a key named "Space", so it is refused and the message
      // gives the right spelling.
      if (!name.empty() && canonical == name) return "";
      return "'" + name + "' is no key name" +
             (canonical.empty() ? std::string(" (such as Space, Return or A)")
                                : " (the key is named '" + canonical + "')");
    }
    case Kind::Whole:
      // The unsigned test comes first so that a seed too large for long long passes without being
      // converted to a negative number. The second test admits non-negative values stored as
      // signed. 3.0 is refused, being a floating-point value.
      return v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0)
                 ? ""
                 : "must be a whole number >= 0";
  }
  return "";
}

// The point must already have passed the Point check: there is no test here of its size or types.
float Coord(const Json& point, std::size_t i) {
  return static_cast<float>(point[i].get<double>());
}

/// Resolves references in "set" and "call" values against the running world.
class WorldReader : public eng::FieldReader {
 public:
  // One reader serves one step, and its text for the place leads every error logged through it.
  explicit WorldReader(eng::World& w, std::string where) : world_(w), where_(std::move(where)) {}
  eng::Object* FindObject(const std::string& path) override { return world_.FindByPath(path); }
  // Whatever the name, the answer is null, and this alone does not mark the step as failed.
  eng::TemplateRef FindTemplate(const std::string&) override { return nullptr; }
  std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name,
                                        std::string& error) override {
    return world_.assets().GetRaw(type, name, error);
  }
  // Logs and sets a flag instead of throwing, so the caller carries on and Run looks at the flag
  // once the set or call has returned.
  void Fail(const std::string& message) override {
    eng::Log::Error(where_ + ": " + message);
    failed = true;
  }
  bool failed = false;

 private:
  eng::World& world_;
  std::string where_;
};

}  // namespace

// Errors found in the steps get the script's path put before them here, as FromJson knows only
// step numbers. An error from reading the file is passed on as it is.
std::optional<Script> Script::Load(const std::string& path, std::string& error) {
  Json doc;
  if (!eng::ReadJsonFile(path, "script '" + path + "'", doc, error)) return std::nullopt;
  auto s = FromJson(doc, error);
  if (!s) error = "script '" + path + "': " + error;
  return s;
}

// All or nothing: the first error ends the load and no script is returned, so a bad step near the
// end is found before the first one runs. Unknown members and moments out of order only warn. Run
// relies on these checks and reads members without repeating them.
std::optional<Script> Script::FromJson(const Json& doc, std::string& error) {
  if (!doc.is_array()) {
    error = "expected a JSON array of steps";
    return std::nullopt;
  }
  Script script;
  // The latest moment so far of each kind, to warn about steps that would run late.
  std::optional<std::pair<std::size_t, long long>> latestFrame;
  // Frames and times are tracked apart, because how they compare depends on the frame times of the
  // run.
  std::optional<std::pair<std::size_t, double>> latestTime;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const Json& s = doc[i];
    // Steps are counted from 1 in messages, so the first element of the array is step 1.
    const std::string at = "step " + std::to_string(i + 1);
    // The order matters: "do" is looked up only in an object, and its type is read only once it is
    // there.
    if (!s.is_object() || !s.contains("do") || !s["do"].is_string()) {
      error = at + ": expected {\"frame\" or \"time\", \"do\": ...}";
      return std::nullopt;
    }
    // The step keeps a copy of its whole JSON object, so it does not depend on the document after
    // loading.
    Step step{i + 1, std::nullopt, std::nullopt, s["do"].get<std::string>(), s};
    auto req = kMembers.find(step.action);
    if (req == kMembers.end()) {
      error = at + ": unknown \"do\": \"" + step.action + "\"";
      return std::nullopt;
    }
    const bool hasFrame = s.contains("frame"), hasTime = s.contains("time");
    // The two are equal when both are given and when neither is, so one test catches both
    // mistakes.
    if (hasFrame == hasTime) {
      error = at + ": give exactly one of \"frame\" and \"time\"";
      return std::nullopt;
    }
    if (hasFrame) {
      // A frame written as 2.0 is refused, since JSON numbers with a decimal point are not
      // integers here.
      if (!s["frame"].is_number_integer() || s["frame"].get<long long>() < 0) {
        error = at + ": \"frame\" must be a whole number >= 0";
        return std::nullopt;
      }
      step.frame = s["frame"].get<long long>();
    } else {
      if (!FiniteNumber(s["time"]) || s["time"].get<double>() < 0) {
        error = at + ": \"time\" must be a number >= 0";
        return std::nullopt;
      }
      step.time = s["time"].get<double>();
    }
    // Goes through the table's members rather than the step's, so a missing required one is
    // noticed. Members the table does not know are dealt with further down.
    for (const Member& m : req->second) {
      if (!s.contains(m.name)) {
        if (!m.required) continue;
        error = at + ": \"" + step.action + "\" needs \"" + m.name + "\"";
        return std::nullopt;
      }
      if (std::string why = KindProblem(s[m.name], m.kind); !why.empty()) {
        error = at + ": \"" + m.name + "\" " + why;
        return std::nullopt;
      }
    }
    if (step.action == "pad") {
      // One thing per step: a button with "down", an axis with "value", or "removed".
      const int kinds = (s.contains("button") ? 1 : 0) + (s.contains("axis") ? 1 : 0) +
                        (s.contains("removed") ? 1 : 0);
      // Counting alone would let stray partners through. A "button" with "down" and also "value"
      // counts as one kind, but "value" without "axis" makes the last comparison differ, so the
      // step is refused.
      if (kinds != 1 || s.contains("button") != s.contains("down") ||
          s.contains("axis") != s.contains("value")) {
        error = at +
                ": a pad step gives \"button\" with \"down\", \"axis\" with \"value\", or "
                "\"removed\"";
        return std::nullopt;
      }
      // Names as SDL's game controller API gives them, so a script says what a pad would.
      if (s.contains("button") &&
          SDL_GameControllerGetButtonFromString(s["button"].get<std::string>().c_str()) ==
              SDL_CONTROLLER_BUTTON_INVALID) {
        error = at + ": \"button\" " + s["button"].dump() +
                " is no game controller button (a, b, x, y, start, back, dpup, leftshoulder, ...)";
        return std::nullopt;
      }
      if (s.contains("axis") &&
          SDL_GameControllerGetAxisFromString(s["axis"].get<std::string>().c_str()) ==
              SDL_CONTROLLER_AXIS_INVALID) {
        error = at + ": \"axis\" " + s["axis"].dump() +
                " is no game controller axis (leftx, lefty, rightx, righty, lefttrigger, "
                "righttrigger)";
        return std::nullopt;
      }
    }
    for (const auto& item : s.items()) {
      // A named copy: the browser build's compiler cannot capture a structured binding.
      const std::string key = item.key();
      // The moment and "do" belong to every step and are not in the table, so they are named here.
      const bool known = key == "do" || key == "frame" || key == "time" ||
                         std::any_of(req->second.begin(), req->second.end(),
                                     [&key](const Member& m) { return key == m.name; });
      if (!known)
        eng::Log::Warning("script " + at + ": \"" + step.action + "\" takes no \"" + key +
                          "\"; it is ignored");
    }
    // Steps run in their order: one whose moment has passed when its turn comes runs late.
    if (step.frame) {
      // Only a step that is not late moves the latest moment on. With frames 10, 5 and 7, both 5
      // and 7 are warned about against 10, as neither can run before it. Equal frames are fine.
      if (latestFrame && *step.frame < latestFrame->second)
        eng::Log::Warning("script " + at + " (frame " + std::to_string(*step.frame) +
                          ") comes after step " + std::to_string(latestFrame->first) + " (frame " +
                          std::to_string(latestFrame->second) +
                          "): steps run in their order, so it runs at frame " +
                          std::to_string(latestFrame->second) + " or later");
      else
        latestFrame = {i + 1, *step.frame};
    } else {
      // The same rule for times. The message prints both from the JSON, so they read as numbers in
      // the script's own form rather than with the fixed decimals of std::to_string.
      if (latestTime && *step.time < latestTime->second)
        eng::Log::Warning("script " + at + " (time " + s["time"].dump() + ") comes after step " +
                          std::to_string(latestTime->first) + " (time " +
                          doc[latestTime->first - 1]["time"].dump() +
                          "): steps run in their order, so it runs late");
      else
        latestTime = {i + 1, *step.time};
    }
    // The table marks both members optional because it cannot say "one of these"; this makes up
    // for it. Run can then take a press without "object" to have "at".
    if ((step.action == "press" || step.action == "release") &&
        s.contains("object") == s.contains("at")) {
      error = at + ": give exactly one of \"object\" and \"at\"";
      return std::nullopt;
    }
    if (step.action == "launch") {
      // What a launch step holds is stored in the script itself, apart from the steps that are run
      // by their moment.
      if (i != 0) {
        error = at + ": \"launch\" can only be the first step";
        return std::nullopt;
      }
      // The presence of the step is what counts: a launch without seed, scene or language still
      // marks the script as a recording.
      script.recording_ = true;
      if (s.contains("seed")) script.launchSeed_ = s["seed"].get<std::uint64_t>();
      if (s.contains("scene")) script.launchScene_ = s["scene"].get<std::string>();
      if (s.contains("lang")) {
        const std::string lang = s["lang"].get<std::string>();
        // The table only asks for a text, so the form of the language code is checked here, before
        // it is stored.
        if (!eng::SystemLanguage::IsLanguageTag(lang)) {
          error = at + ": \"lang\" must be a language code such as de, pt-BR or zh-Hant";
          return std::nullopt;
        }
        script.launchLang_ = lang;
      }
    }
    // Moved from, so this has to stay the last use of the step in the loop.
    script.steps_.push_back(std::move(step));
  }
  return script;
}

// Runs steps from next_ on until one is not due. That one holds back everything after it, even
// steps whose own moment has passed, which keeps the script's order. next_ stays between calls, so
// each call goes on where the last one stopped.
void Script::RunDue(ScriptHost& host) {
  const long long framesRun = host.frames();
  // Read once, before any step runs. A "dt" step in this pass therefore does not change which of
  // the following steps count as due until the next call.
  const double runTime = host.runTime(), dt = host.frameTime();
  while (next_ < steps_.size()) {
    const Step& s = steps_[next_];
    // Half a frame of slack, so "time": 0.5 at dt 1/60 means after frame 30, not 31.
    const bool due = s.frame ? framesRun >= *s.frame : runTime + dt * 0.5 >= *s.time;
    if (!due) return;
    // Moved on before the step runs, so a failed step is counted but not tried again, and the
    // steps after it still get their turn.
    ++next_;
    if (!Run(s, host)) ++failed_;
  }
}

// False means a "set", "call" or press by object could not find its target, or a reader reported a
// failure; the reason is in the log. Steps handed to the host with no result to look at count as
// done. "launch" and "end" match no branch, so they do nothing here and succeed.
bool Script::Run(const Step& s, ScriptHost& host) {
  const std::string at = "script step " + std::to_string(s.index) + " (" + s.action + ")";
  eng::World& world = host.world();
  // Looked up when the step runs, not when the script loads, so a path may name something that
  // appears only during the run. The lambda logs a miss, so callers only have to return false.
  auto object = [&]() -> eng::Object* {
    const std::string path = s.body["object"].get<std::string>();
    eng::Object* o = world.FindByPath(path);
    if (!o) eng::Log::Error(at + ": no object at path '" + path + "'");
    return o;
  };
  auto component = [&](eng::Object& o) -> eng::Component* {
    const std::string type = s.body["component"].get<std::string>();
    eng::Component* c = o.GetComponent(type);
    if (!c) eng::Log::Error(at + ": '" + o.path() + "' has no component '" + type + "'");
    return c;
  };

  if ((s.action == "press" || s.action == "release") && s.body.contains("object")) {
    eng::Object* o = object();
    if (!o) return false;
    s.action == "press" ? host.Press(*o) : host.Release(*o);
  } else if (s.action == "press" || s.action == "release" || s.action == "move") {
    const Json& p = s.body["at"];
    const float x = Coord(p, 0), y = Coord(p, 1);
    if (s.body.contains("hit")) {
      // A recording names what its press reached; reaching something else means the replay
      // has gone its own way from here on.
      const std::string recorded =
          s.body["hit"].is_string() ? s.body["hit"].get<std::string>() : "";
      // Asked before the press is delivered, because the press itself may change what lies at that
      // point.
      const std::string now = host.PressReaches(x, y);
      // A difference is only a warning: the press is still sent and the step still succeeds. Null
      // in the script and an empty answer from the host both stand for nothing, so they match.
      if (now != recorded)
        eng::Log::Warning(at + ": the press at " + p.dump() + " reaches " +
                          (now.empty() ? "nothing" : "'" + now + "'") + ", recorded on " +
                          (recorded.empty() ? "nothing" : "'" + recorded + "'"));
    }
    const auto what = s.action == "press"     ? ScriptHost::Pointer::Down
                      : s.action == "release" ? ScriptHost::Pointer::Up
                                              : ScriptHost::Pointer::Move;
    host.PointerAt(what, x, y);
  } else if (s.action == "wheel") {
    host.Wheel(Coord(s.body["at"], 0), Coord(s.body["at"], 1), s.body["notches"].get<float>());
  } else if (s.action == "back") {
    host.Back();
  } else if (s.action == "key") {
    host.Key(s.body["key"].get<std::string>(), s.body["down"].get<bool>());
  } else if (s.action == "pad") {
    // The loader has made sure that just one of button, axis and removed is given, so the others
    // get neutral values: an empty name, zero or false. A step that names no pad means pad 0.
    ScriptHost::PadInput in;
    in.button = s.body.value("button", std::string());
    in.down = s.body.value("down", false);
    in.axis = s.body.value("axis", std::string());
    in.value = s.body.value("value", 0.0f);
    in.removed = s.body.value("removed", false);
    in.pad = s.body.value("pad", 0);
    host.Pad(in);
  } else if (s.action == "background") {
    host.Background(s.body["paused"].get<bool>());
  } else if (s.action == "dt") {
    host.SetFrameTime(s.body["dt"].get<double>());
  } else if (s.action == "answers") {
    host.Answers(s.body["count"].get<std::size_t>());
  } else if (s.action == "dump") {
    host.Dump(s.body["file"].get<std::string>());
  } else if (s.action == "screenshot") {
    host.Screenshot(s.body["file"].get<std::string>());
  } else if (s.action == "set") {
    eng::Object* o = object();
    // A missing object gives a null component too, so the one test below covers both, each already
    // logged.
    eng::Component* c = o ? component(*o) : nullptr;
    if (!c) return false;
    const std::string name = s.body["field"].get<std::string>();
    // Fields are found by name through the component's type, so a script can reach just those the
    // type has registered.
    const eng::FieldInfo* f = c->type()->field(name);
    if (!f) {
      eng::Log::Error(at + ": " + c->type()->name + " has no field '" + name + "'");
      return false;
    }
    WorldReader reader(world, at);
    f->set(*c, s.body["value"], reader);
    // Told even when the reader reported a failure, since the set was carried out as far as it
    // went. A step whose object, component or field is missing returns earlier and is not passed
    // on.
    host.Ran(s.body);
    return !reader.failed;
  } else if (s.action == "call") {
    eng::Object* o = object();
    eng::Component* c = o ? component(*o) : nullptr;
    if (!c) return false;
    const std::string name = s.body["operation"].get<std::string>();
    const eng::OperationInfo* op = c->type()->operation(name);
    if (!op) {
      eng::Log::Error(at + ": " + c->type()->name + " has no operation '" + name + "'");
      return false;
    }
    WorldReader reader(world, at);
    // Without "args" the operation gets an empty array, so it is handed a JSON value either way.
    op->call(*c, s.body.contains("args") ? s.body["args"] : Json::array(), reader);
    host.Ran(s.body);
    return !reader.failed;
  }
  return true;
}

}  // namespace skybird
