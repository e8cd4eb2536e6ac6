// Script loading, checking and step execution.
#include "app/script.h"

#include <map>
#include <set>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace skybird {

using eng::Json;

namespace {

// The members each kind of step needs, beyond its moment.
const std::map<std::string, std::vector<std::string>> kRequired = {
    {"press", {"object"}}, {"release", {"object"}},   {"back", {}},
    {"key", {"key", "down"}}, {"set", {"object", "component", "field", "value"}},
    {"call", {"object", "component", "operation"}}, {"dump", {"file"}}, {"screenshot", {"file"}}};

/// Resolves references in "set" and "call" values against the running world.
class WorldReader : public eng::FieldReader {
 public:
  explicit WorldReader(eng::World& w, std::string where) : world_(w), where_(std::move(where)) {}
  eng::Object* FindObject(const std::string& path) override { return world_.FindByPath(path); }
  eng::TemplateRef FindTemplate(const std::string&) override { return nullptr; }
  std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name,
                                        std::string& error) override {
    return world_.assets().GetRaw(type, name, error);
  }
  void Fail(const std::string& message) override { eng::Log::Error(where_ + ": " + message); }

 private:
  eng::World& world_;
  std::string where_;
};

}  // namespace

std::optional<Script> Script::Load(const std::string& path, std::string& error) {
  Json doc;
  if (!eng::ReadJsonFile(path, "script '" + path + "'", doc, error)) return std::nullopt;
  auto s = FromJson(doc, error);
  if (!s) error = "script '" + path + "': " + error;
  return s;
}

std::optional<Script> Script::FromJson(const Json& doc, std::string& error) {
  if (!doc.is_array()) {
    error = "expected a JSON array of steps";
    return std::nullopt;
  }
  Script script;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const Json& s = doc[i];
    const std::string at = "step " + std::to_string(i + 1);
    if (!s.is_object() || !s.contains("do") || !s["do"].is_string()) {
      error = at + ": expected {\"frame\" or \"time\", \"do\": ...}";
      return std::nullopt;
    }
    Step step{i + 1, std::nullopt, std::nullopt, s["do"].get<std::string>(), s};
    auto req = kRequired.find(step.action);
    if (req == kRequired.end()) {
      error = at + ": unknown \"do\": \"" + step.action + "\"";
      return std::nullopt;
    }
    const bool hasFrame = s.contains("frame"), hasTime = s.contains("time");
    if (hasFrame == hasTime) {
      error = at + ": give exactly one of \"frame\" and \"time\"";
      return std::nullopt;
    }
    if (hasFrame) {
      if (!s["frame"].is_number_integer() || s["frame"].get<long long>() < 0) {
        error = at + ": \"frame\" must be a whole number >= 0";
        return std::nullopt;
      }
      step.frame = s["frame"].get<long long>();
    } else {
      if (!s["time"].is_number() || s["time"].get<double>() < 0) {
        error = at + ": \"time\" must be a number >= 0";
        return std::nullopt;
      }
      step.time = s["time"].get<double>();
    }
    for (const std::string& m : req->second) {
      if (!s.contains(m)) {
        error = at + ": \"" + step.action + "\" needs \"" + m + "\"";
        return std::nullopt;
      }
      if (m != "value" && m != "down" && !s[m].is_string()) {
        error = at + ": \"" + m + "\" must be a text";
        return std::nullopt;
      }
    }
    if (step.action == "key" && !s["down"].is_boolean()) {
      error = at + ": \"down\" must be true or false";
      return std::nullopt;
    }
    script.steps_.push_back(std::move(step));
  }
  return script;
}

void Script::RunDue(long long framesRun, double dt, ScriptHost& host) {
  const double runTime = static_cast<double>(framesRun) * dt;
  while (next_ < steps_.size()) {
    const Step& s = steps_[next_];
    // Half a frame of slack, so "time": 0.5 at dt 1/60 means after frame 30, not 31.
    const bool due = s.frame ? framesRun >= *s.frame : runTime + dt * 0.5 >= *s.time;
    if (!due) return;
    ++next_;
    Run(s, host);
  }
}

void Script::Run(const Step& s, ScriptHost& host) {
  const std::string at = "script step " + std::to_string(s.index) + " (" + s.action + ")";
  eng::World& world = host.world();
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

  if (s.action == "press" || s.action == "release") {
    if (eng::Object* o = object()) s.action == "press" ? host.Press(*o) : host.Release(*o);
  } else if (s.action == "back") {
    host.Back();
  } else if (s.action == "key") {
    host.Key(s.body["key"].get<std::string>(), s.body["down"].get<bool>());
  } else if (s.action == "dump") {
    host.Dump(s.body["file"].get<std::string>());
  } else if (s.action == "screenshot") {
    host.Screenshot(s.body["file"].get<std::string>());
  } else if (s.action == "set") {
    eng::Object* o = object();
    eng::Component* c = o ? component(*o) : nullptr;
    if (!c) return;
    const std::string name = s.body["field"].get<std::string>();
    const eng::FieldInfo* f = c->type()->field(name);
    if (!f) {
      eng::Log::Error(at + ": " + c->type()->name + " has no field '" + name + "'");
      return;
    }
    WorldReader reader(world, at);
    f->set(*c, s.body["value"], reader);
  } else if (s.action == "call") {
    eng::Object* o = object();
    eng::Component* c = o ? component(*o) : nullptr;
    if (!c) return;
    const std::string name = s.body["operation"].get<std::string>();
    const eng::OperationInfo* op = c->type()->operation(name);
    if (!op) {
      eng::Log::Error(at + ": " + c->type()->name + " has no operation '" + name + "'");
      return;
    }
    WorldReader reader(world, at);
    op->call(*c, s.body.contains("args") ? s.body["args"] : Json::array(), reader);
  }
}

}  // namespace skybird
