// Reading animation controller files, with every problem named by file, state, track and key.
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "engine/core/json_file.h"
#include "engine/core/text_file.h"

namespace eng {

namespace {

// "#rrggbb" or "#rrggbbaa" as four channels in [0,1]; the same spelling colour fields take.
bool ParseColourText(const Json& j, float out[4]) {
  // Every failing check returns before `out` is written, so a caller's array changes only on
  // success.
  if (!j.is_string()) return false;
  const std::string s = j.get<std::string>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  // Checked before the scan below, because sscanf would skip spaces and stop early at a bad digit,
  // leaving a half-read channel.
  if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
  // Alpha starts at 255, so a six-digit colour comes out opaque.
  unsigned v[4] = {0, 0, 0, 255};
  // Seven characters give three pairs and nine give four, so the index stays within `v`. "#ff8000"
  // reads 255, 128, 0 and keeps alpha 255, which becomes 1, 0.502, 0, 1.
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
    std::sscanf(s.c_str() + 1 + i * 2, "%2x", &v[i]);
  for (int i = 0; i < 4; ++i) out[i] = v[i] / 255.0f;
  return true;
}

// An empty list is refused as well: FieldNumbers uses an empty result to mean "not numeric", so a
// list that passes here must hold at least one number.
bool IsNumberList(const Json& j) {
  if (!j.is_array() || j.empty()) return false;
  for (const Json& e : j)
    if (!e.is_number()) return false;
  return true;
}

/// Collects the problems of one file; each one starts with the file and the place in it.
class Problems {
 public:
  explicit Problems(std::string file) : file_(std::move(file)) {}
  // An empty `where` stands for the top level of the file, and then only the file name goes in
  // front of the text.
  void Add(const std::string& where, const std::string& what) {
    list_.push_back(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
  }
  bool any() const { return !list_.empty(); }
  std::string Joined() const {
    std::string out;
    for (const std::string& p : list_) out += (out.empty() ? "" : "; ") + p;
    return out;
  }

 private:
  std::string file_;
  std::vector<std::string> list_;
};

// Makes a misspelt member an error instead of a silently ignored setting, while "comment" is
// allowed in any object. It only records problems, so the caller reads on. `obj` must already be
// known to be a JSON object, since the loop asks each entry for its key.
void CheckMembers(const Json& obj, std::initializer_list<const char*> allowed,
                  const std::string& where, Problems& problems) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (it.key() == "comment") continue;
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) problems.Add(where, "unknown member '" + it.key() + "'");
  }
}

// Ties a name used in a track's "property" to the transform part it drives and the single axis, if
// any. "active" is handled apart in ReadTrack because it has no axes or numbers.
struct TransformSpec {
  const char* name;
  AnimProperty property;
  int axis;  // -1: the whole vector
};
constexpr TransformSpec kTransformSpecs[] = {
    {"position", AnimProperty::Position, -1},  {"position.x", AnimProperty::Position, 0},
    {"position.y", AnimProperty::Position, 1}, {"position.z", AnimProperty::Position, 2},
    {"rotation", AnimProperty::Rotation, -1},  {"rotation.x", AnimProperty::Rotation, 0},
    {"rotation.y", AnimProperty::Rotation, 1}, {"rotation.z", AnimProperty::Rotation, 2},
    {"scale", AnimProperty::Scale, -1},        {"scale.x", AnimProperty::Scale, 0},
    {"scale.y", AnimProperty::Scale, 1},       {"scale.z", AnimProperty::Scale, 2},
};

// Works out how a transform track's keys map onto the axes, from the shape of its first value.
bool TransformShape(AnimTrack& t, int axis, const Json& first, std::string& what) {
  // `axes[c]` says which number of a key drives axis c. "rotation.z" sets axes[2] to 0 with width
  // 1, and when the pose is written an axis with a negative entry keeps the transform's current
  // value.
  if (axis >= 0) {
    if (!first.is_number()) {
      what = "expected a number";
      return false;
    }
    t.axes[axis] = 0;
    t.width = 1;
    return true;
  }
  if (first.is_number()) {
    if (t.property == AnimProperty::Position) {
      what = "expected [x, y] or [x, y, z]";
      return false;
    }
    // A bare number turns about z (the 2D turn) or scales all three axes alike.
    if (t.property == AnimProperty::Rotation) {
      t.axes[2] = 0;
    } else {
      // All three axes read number 0 of the key, so a key value of 2 scales x, y and z by 2.
      t.axes[0] = t.axes[1] = t.axes[2] = 0;
    }
    t.width = 1;
    return true;
  }
  const bool rotation = t.property == AnimProperty::Rotation;
  // Two numbers are enough for position and scale: axes[2] is then not set here, so the track
  // leaves z alone. Rotation needs all three, since a bare number already covers the turn about z.
  if (IsNumberList(first) && (first.size() == 3 || (first.size() == 2 && !rotation))) {
    t.width = static_cast<int>(first.size());
    for (int i = 0; i < t.width; ++i) t.axes[i] = i;
    return true;
  }
  what = rotation ? "expected z degrees or [x, y, z] degrees"
                  : (t.property == AnimProperty::Scale ? "expected a number or [x, y(, z)]"
                                                       : "expected [x, y] or [x, y, z]");
  return false;
}

// Numbers of one key value of a component field track; empty when the value steps.
std::vector<float> FieldNumbers(const Json& v, bool& colourText) {
  // Cleared first, so the flag is valid on every return path and cannot carry over from an earlier
  // key.
  colourText = false;
  if (v.is_number()) return {v.get<float>()};
  if (IsNumberList(v)) {
    std::vector<float> out;
    for (const Json& e : v) out.push_back(e.get<float>());
    return out;
  }
  float c[4];
  if (ParseColourText(v, c)) {
    colourText = true;
    return {c[0], c[1], c[2], c[3]};
  }
  // Booleans, null, objects, mixed lists and text that is no colour end here, and one such key
  // makes the whole track stepped.
  return {};
}

// Fills `times` and `raw` for every kind of track, and `values` only for those that can be
// blended. It stops at the first bad key and may leave the track half filled; that is harmless
// because the recorded problem makes FromJson drop the whole controller.
void ReadKeys(AnimTrack& t, const Json& keys, int transformAxis, const std::string& where,
              Problems& problems) {
  if (!keys.is_array() || keys.empty()) {
    problems.Add(where, "field 'keys': expected a list of [time, value], at least one");
    return;
  }
  // Numbers of a field track are kept per key until all keys are seen, because only then is it
  // known whether the track blends and how wide a key is.
  std::vector<std::vector<float>> numbers;
  bool allNumeric = true, anyColourText = false;
  bool shaped = false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string kw = where + ": keys[" + std::to_string(i) + "]";
    const Json& k = keys[i];
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
      problems.Add(kw, "expected [time, value]");
      return;
    }
    const float time = k[0].get<float>();
    // The pose finds its key with a binary search over `times`, which needs them in order. Equal
    // times are allowed and make a jump: with keys at 0, 1 and 1, the last one applies from time 1
    // on.
    if (!t.times.empty() && time < t.times.back()) {
      problems.Add(kw, "time " + std::to_string(time) + " is before the previous key's");
      return;
    }
    t.times.push_back(time);
    // The value is kept as written, because active and stepped tracks write it directly. A field
    // that currently holds text also gets this value, even where the keys could be blended as
    // colours.
    t.raw.push_back(k[1]);
    const Json& v = k[1];
    if (t.property == AnimProperty::Active) {
      // Checked here because the pose later reads the raw value as a bool without testing its
      // type.
      if (!v.is_boolean()) {
        problems.Add(kw, "expected true or false");
        return;
      }
      continue;
    }
    if (t.property != AnimProperty::Field) {
      std::string what;
      if (!shaped) {
        if (!TransformShape(t, transformAxis, v, what)) {
          problems.Add(kw, what);
          return;
        }
        shaped = true;
      }
      // Values go into one flat list in which key k starts at k * width, so a single key of
      // another length would shift all the keys after it.
      const bool fits =
          t.width == 1 ? v.is_number() : IsNumberList(v) && static_cast<int>(v.size()) == t.width;
      if (!fits) {
        problems.Add(kw, "expected the same shape of value as the first key");
        return;
      }
      if (v.is_number()) {
        t.values.push_back(v.get<float>());
      } else {
        for (const Json& e : v) t.values.push_back(e.get<float>());
      }
      continue;
    }
    bool colourText = false;
    // The other track kinds have moved on to the next key by now, so `numbers` has one entry per
    // key and its indices match those in the file.
    numbers.push_back(FieldNumbers(v, colourText));
    anyColourText = anyColourText || colourText;
    allNumeric = allNumeric && !numbers.back().empty();
  }
  // Leaving `width` unset is what marks a field track as stepped for the animator, which tests it
  // for 0.
  if (t.property != AnimProperty::Field || !allNumeric) return;  // stepped (or transform)

  // Interpolated field: all keys need as many numbers; colours may mix [r,g,b] with four
  // channels, since a colour field reads both.
  std::size_t width = numbers[0].size();
  bool colour = anyColourText;
  for (const auto& n : numbers) {
    // Differing lengths are tried as colours: a mix of three and four numbers passes, while one of
    // one and two is refused in the loop below.
    if (n.size() != width) colour = true;
  }
  if (colour) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // A three-number key gets alpha 1. Keys [1, 0, 0] and "#0000ff80" become [1, 0, 0, 1] and
      // [0, 0, 1, 0.502]. If every key is a plain list of three, this branch is not taken and the
      // width stays 3.
      if (numbers[i].size() == 3) numbers[i].push_back(1);
      if (numbers[i].size() != 4) {
        problems.Add(where + ": keys[" + std::to_string(i) + "]",
                     "expected the same shape of value as the other keys");
        return;
      }
    }
    width = 4;
  }
  t.width = static_cast<int>(width);
  for (const auto& n : numbers) t.values.insert(t.values.end(), n.begin(), n.end());
}

// "Wing/Tip" gives two names and an empty path gives none. Doubled or trailing slashes are kept as
// empty names, so "Wing/" gives "Wing" and "", which lets ReadTrack report them.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size() && !path.empty()) {
    const std::size_t slash = path.find('/', start);
    // With no slash left, `slash - start` is a huge count and substr cuts it at the end of the
    // string, so the last name needs no special case.
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Returns at the first problem that makes the rest of the track unreadable. The target is settled
// before the keys, since ReadKeys needs the property and axis to know which values to accept.
void ReadTrack(AnimTrack& t, const Json& j, const std::string& where, Problems& problems) {
  if (!j.is_object()) {
    problems.Add(where,
                 "expected {\"path\", \"property\" or \"component\" and \"field\", \"keys\"}");
    return;
  }
  CheckMembers(j, {"path", "property", "component", "field", "keys"}, where, problems);
  // Without a path `pathParts` stays empty, and the animator then takes its own object as the
  // target.
  if (j.contains("path")) {
    if (!j["path"].is_string()) {
      problems.Add(where, "field 'path': expected a child path such as \"Wing/Tip\"");
      return;
    }
    t.path = j["path"].get<std::string>();
    t.pathParts = SplitPath(t.path);
    for (const std::string& part : t.pathParts) {
      if (part.empty()) {
        problems.Add(where, "field 'path': '" + t.path + "' has an empty name in it");
        return;
      }
    }
  }
  const bool hasProperty = j.contains("property");
  const bool hasField = j.contains("component") || j.contains("field");
  // Equal flags mean both forms were given or neither. Either "component" or "field" alone counts
  // as the second form, so the checks below can name the half that is absent.
  if (hasProperty == hasField) {
    problems.Add(where, "needs either \"property\" or \"component\" with \"field\"");
    return;
  }
  int axis = -1;
  if (hasProperty) {
    const Json& p = j["property"];
    // A property that is not text becomes an empty name, which matches nothing in the table and
    // gets the same message as an unknown one.
    const std::string name = p.is_string() ? p.get<std::string>() : "";
    bool known = false;
    if (name == "active") {
      t.property = AnimProperty::Active;
      known = true;
    }
    for (const TransformSpec& s : kTransformSpecs) {
      if (name == s.name) {
        t.property = s.property;
        axis = s.axis;
        known = true;
      }
    }
    if (!known) {
      problems.Add(where,
                   "field 'property': expected position, rotation or scale (optionally with .x, "
                   ".y or .z) or active");
      return;
    }
  } else {
    t.property = AnimProperty::Field;
    if (!j.contains("component") || !j["component"].is_string() ||
        j["component"].get<std::string>().empty()) {
      problems.Add(where, "field 'component': expected a component type name");
      return;
    }
    if (!j.contains("field") || !j["field"].is_string() || j["field"].get<std::string>().empty()) {
      problems.Add(where, "field 'field': expected a field name");
      return;
    }
    t.component = j["component"].get<std::string>();
    t.field = j["field"].get<std::string>();
  }
  if (!j.contains("keys")) {
    problems.Add(where, "field 'keys': missing");
    return;
  }
  ReadKeys(t, j["keys"], axis, where, problems);
}

// `duration` is the state's clip length in seconds, so ReadState has to read it before the events.
void ReadEvent(AnimEvent& e, const Json& j, float duration, const std::string& where,
               Problems& problems) {
  if (!j.is_object()) {
    problems.Add(where, "expected {\"time\", \"operation\", optional \"argument\"}");
    return;
  }
  CheckMembers(j, {"time", "operation", "argument"}, where, problems);
  if (!j.contains("time") || !j["time"].is_number()) {
    problems.Add(where, "field 'time': expected seconds of clip time");
    return;
  }
  e.time = j["time"].get<float>();
  // Both ends of the clip are valid times. A time outside is recorded without returning, so a bad
  // operation in the same event is reported too.
  if (e.time < 0 || e.time > duration) {
    problems.Add(where, "field 'time': " + std::to_string(e.time) + " is outside the clip (0 to " +
                            std::to_string(duration) + ")");
  }
  if (!j.contains("operation") || !j["operation"].is_string() ||
      j["operation"].get<std::string>().empty()) {
    problems.Add(where, "field 'operation': expected an operation name");
    return;
  }
  e.operation = j["operation"].get<std::string>();
  if (j.contains("argument")) {
    e.argument = j["argument"];
    // A separate flag tells an argument of null from no argument at all.
    e.hasArgument = true;
  }
}

// Reads everything of a state except its "next", which needs every state's index first.
void ReadState(AnimState& s, const Json& j, const std::string& where, Problems& problems) {
  if (!j.is_object()) {
    problems.Add(where, "expected {\"duration\", \"loop\", \"tracks\", ...}");
    return;
  }
  CheckMembers(j, {"duration", "loop", "speed", "tracks", "events", "next"}, where, problems);
  // Zero must be refused because the animator divides clip time by the duration, both for
  // normalized time and for counting loop passes.
  if (!j.contains("duration") || !j["duration"].is_number() || j["duration"].get<float>() <= 0) {
    problems.Add(where, "field 'duration': expected seconds, more than 0");
  } else {
    s.duration = j["duration"].get<float>();
  }
  if (j.contains("loop")) {
    if (j["loop"].is_boolean())
      s.loop = j["loop"].get<bool>();
    else
      problems.Add(where, "field 'loop': expected true or false");
  }
  if (j.contains("speed")) {
    // Speed 0 is allowed and holds the clip still: the animator stops advancing before it would
    // divide by the speed.
    if (j["speed"].is_number() && j["speed"].get<float>() >= 0)
      s.speed = j["speed"].get<float>();
    else
      problems.Add(where, "field 'speed': expected a number, 0 or more");
  }
  if (j.contains("tracks")) {
    const Json& tracks = j["tracks"];
    if (!tracks.is_array()) {
      problems.Add(where, "field 'tracks': expected a list");
    } else {
      // Sized up front so that each entry is filled in place at its index in the file.
      s.tracks.resize(tracks.size());
      for (std::size_t i = 0; i < tracks.size(); ++i)
        ReadTrack(s.tracks[i], tracks[i], where + ": tracks[" + std::to_string(i) + "]", problems);
    }
  }
  if (j.contains("events")) {
    const Json& events = j["events"];
    if (!events.is_array()) {
      problems.Add(where, "field 'events': expected a list");
    } else {
      s.events.resize(events.size());
      for (std::size_t i = 0; i < events.size(); ++i)
        ReadEvent(s.events[i], events[i], s.duration, where + ": events[" + std::to_string(i) + "]",
                  problems);
      // FireEvents leaves its loop at the first event past the step, so events must be in time
      // order. The sort is stable, so events at the same time fire in file order, and it runs
      // after reading so that the messages above use the file's indices.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
  }
}

}  // namespace

// For callers that hold the text itself; after parsing it takes the same path as a document read
// from disk.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& text,
                                                                    const std::string& file,
                                                                    std::string& error) {
  Json doc;
  if (!ParseJsonText(text, file, doc, error)) return nullptr;
  return FromJson(doc, file, error);
}

// Builds the controller in dependency order: all states first, then the "next" links, the default
// and the transitions, which store state indices. Problems are gathered along the way, so one load
// can report several, and the controller is returned only if there are none.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                       const std::string& file,
                                                                       std::string& error) {
  Problems problems(file);
  // Returns at once, because every later step looks up members and needs an object.
  if (!doc.is_object()) {
    error = file + ": expected {\"default\", \"states\", \"transitions\"}";
    return nullptr;
  }
  CheckMembers(doc, {"default", "states", "transitions"}, "", problems);
  auto c = std::make_shared<AnimatorController>();
  c->file_ = file;

  if (!doc.contains("states") || !doc["states"].is_object() || doc["states"].empty()) {
    problems.Add("", "field 'states': expected {state name: {...}}, at least one");
  } else {
    for (auto it = doc["states"].begin(); it != doc["states"].end(); ++it) {
      AnimState s;
      s.name = it.key();
      const std::string where = "state '" + s.name + "'";
      // "any" names every state in a transition's "from", so no state may be called that.
      if (s.name == "any") problems.Add(where, "'any' is reserved for transitions from any state");
      ReadState(s, it.value(), where, problems);
      // A state with problems is added all the same, so links to it still resolve and do not cause
      // misleading follow-up messages.
      c->states_.push_back(std::move(s));
    }
    // A second pass, because "next" may name a state that comes later in the list.
    for (std::size_t i = 0; i < c->states_.size(); ++i) {
      AnimState& s = c->states_[i];
      const Json& j = doc["states"][s.name];
      // A state that is not an object was already reported by ReadState.
      if (!j.is_object() || !j.contains("next")) continue;
      const std::string where = "state '" + s.name + "'";
      const Json& n = j["next"];
      if (!n.is_string() || c->FindState(n.get<std::string>()) < 0) {
        problems.Add(where, "field 'next': expected the name of a state");
      } else if (s.loop) {
        problems.Add(where, "field 'next': a looping state never ends, so it has no next state");
      } else {
        s.next = c->FindState(n.get<std::string>());
      }
    }
  }

  if (!doc.contains("default") || !doc["default"].is_string()) {
    // The lookup in the condition below stores its result, and -1 there means the name is unknown
    // and becomes a problem.
    problems.Add("", "field 'default': expected the name of a state");
  } else if ((c->default_ = c->FindState(doc["default"].get<std::string>())) < 0) {
    problems.Add("", "field 'default': no state named '" + doc["default"].get<std::string>() + "'");
  }

  if (doc.contains("transitions")) {
    const Json& list = doc["transitions"];
    if (!list.is_array()) {
      problems.Add("", "field 'transitions': expected a list");
    } else {
      // A faulty transition is left out and the loop goes on, so the others are still checked.
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = "transitions[" + std::to_string(i) + "]";
        const Json& t = list[i];
        if (!t.is_object()) {
          problems.Add(where, "expected {\"from\", \"to\", \"trigger\", optional \"exitTime\"}");
          continue;
        }
        CheckMembers(t, {"from", "to", "trigger", "exitTime"}, where, problems);
        AnimTransition tr;
        bool ok = true;
        const std::string from =
            t.contains("from") && t["from"].is_string() ? t["from"].get<std::string>() : "";
        // -1 matches every state when the animator looks for a transition. A failed lookup gives
        // -1 too, but it clears `ok`, so it cannot slip through as "any".
        if (from == "any") {
          tr.from = -1;
        } else if ((tr.from = c->FindState(from)) < 0) {
          problems.Add(where, "field 'from': expected the name of a state or \"any\"");
          ok = false;
        }
        const std::string to =
            t.contains("to") && t["to"].is_string() ? t["to"].get<std::string>() : "";
        if ((tr.to = c->FindState(to)) < 0) {
          problems.Add(where, "field 'to': expected the name of a state");
          ok = false;
        }
        if (!t.contains("trigger") || !t["trigger"].is_string() ||
            t["trigger"].get<std::string>().empty()) {
          problems.Add(where, "field 'trigger': expected a trigger name");
          ok = false;
        }
        if (t.contains("exitTime")) {
          if (t["exitTime"].is_number() && t["exitTime"].get<float>() >= 0) {
            // Counted in clip lengths since the state was entered, so values above 1 make sense
            // for a loop: with a 2 second clip, 1.5 lets the transition go from 3 seconds on, in
            // the second pass.
            tr.exitTime = t["exitTime"].get<float>();
          } else {
            problems.Add(where, "field 'exitTime': expected a normalized time, 0 or more");
            ok = false;
          }
        }
        if (!ok) continue;
        const std::string trigger = t["trigger"].get<std::string>();
        // Transitions naming the same trigger share one index, given at first use. The animator
        // keeps one flag per index, so a name that no transition uses has no flag to set.
        tr.trigger = c->FindTrigger(trigger);
        if (tr.trigger < 0) {
          tr.trigger = static_cast<int>(c->triggers_.size());
          c->triggers_.push_back(trigger);
        }
        // Order matters: the animator takes the first transition that is ready, so earlier ones in
        // the file win.
        c->transitions_.push_back(tr);
      }
    }
  }

  // A single problem rejects the whole file, so an animator never gets a partly read controller.
  if (problems.any()) {
    error = problems.Joined();
    return nullptr;
  }
  return c;
}

// Also called while the controller is being built, when it sees only the states added so far. The
// index it returns is what "next", the default and the transitions store, so the list must not be
// reordered afterwards.
int AnimatorController::FindState(const std::string& name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// -1 makes FromJson add the trigger to the list, while the animator answers it with a warning or
// reads it as not set.
int AnimatorController::FindTrigger(const std::string& name) const {
  for (std::size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace eng
