// Animation controller asset: states with keyframed clips, events, and trigger transitions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"

namespace eng {

/// What one track of a clip drives.
enum class AnimProperty { Position, Rotation, Scale, Active, Field };

/// One keyframed channel of a clip. Keys are sorted by time (seconds of clip time).
struct AnimTrack {
  /// Child path from the animator's object ("" is the object itself, "Wing/Tip" a grandchild).
  std::string path;
  std::vector<std::string> pathParts;
  AnimProperty property = AnimProperty::Position;
  /// For transform tracks: which key value (index into a key's numbers) feeds each of the x, y
  /// and z axes, or -1 where the axis is left as it is. A uniform scale feeds all three from 0.
  int axes[3] = {-1, -1, -1};
  /// For component field tracks: the registered component type and field names.
  std::string component;
  std::string field;
  /// Numbers per key for interpolated tracks; 0 for stepped tracks (sprites, texts, booleans).
  int width = 0;
  std::vector<float> times;
  /// width numbers per key, key after key (interpolated tracks).
  std::vector<float> values;
  /// Each key's value as written in the file (stepped tracks, and the fallback when a field
  /// turns out to hold text).
  std::vector<Json> raw;
};

/// A call of a named operation at a moment of a clip.
struct AnimEvent {
  float time = 0;  ///< seconds of clip time, within [0, duration]
  std::string operation;
  Json argument;  ///< null when the file gives none
  bool hasArgument = false;
};

/// One state: a clip, and what follows a one-shot clip.
struct AnimState {
  std::string name;
  float duration = 1;  ///< seconds of clip time, > 0
  bool loop = false;
  float speed = 1;  ///< clip seconds per animator second, >= 0
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  ///< sorted by time; equal times keep file order
  int next = -1;                  ///< state entered when a one-shot clip ends; -1: hold the end
};

/// A trigger-driven change of state.
struct AnimTransition {
  int from = -1;  ///< state index, or -1 for any state
  int to = 0;
  int trigger = 0;      ///< index into triggers()
  float exitTime = -1;  ///< normalized time the clip must have reached; < 0: at once
};

/// The content file content/anims/<name>.json, read once and shared by every animator that
/// names it. Immutable after loading; animators keep their own playing state.
///
///   {"default": "Walk",
///    "states": {"Walk": {"duration": 1, "loop": true, "speed": 1,
///                        "tracks": [{"path": "Wing/Tip", "property": "position.y",
///                                    "keys": [[0, 0], [0.5, 1]]},
///                                   {"component": "SpriteRenderer", "field": "color",
///                                    "keys": [[0, "#ffffff"], [1, [1, 0, 0, 1]]]}],
///                        "events": [{"time": 0.5, "operation": "Action", "argument": 1}]},
///               "CatchYup": {"duration": 0.4, "next": "Walk"}},
///    "transitions": [{"from": "any", "to": "CatchYup", "trigger": "boom", "exitTime": 0.5}]}
///
/// Times are seconds of clip time. "property" is position, rotation (Euler degrees; a bare
/// number is z) or scale (a bare number is uniform), each optionally ".x", ".y" or ".z", or
/// "active" (booleans); "path" defaults to the animator's own object. Numbers, number lists
/// and colours blend linearly between keys; anything else (sprite names, texts, booleans)
/// steps. "next" follows a one-shot clip; "exitTime" is a normalized time. Transitions are
/// tried in file order; one from "any" also restarts the state it leads to when that is the
/// current one. "comment" may appear anywhere; any other unknown member is an error.
class AnimatorController {
 public:
  /// Reads a controller from JSON text; nullptr with `error` naming `file` and the place of
  /// every problem (state, track, key index, field).
  static std::shared_ptr<const AnimatorController> Parse(const std::string& text,
                                                         const std::string& file,
                                                         std::string& error);
  static std::shared_ptr<const AnimatorController> FromJson(const Json& doc,
                                                            const std::string& file,
                                                            std::string& error);

  /// File the controller came from, relative to the content folder (for log lines).
  const std::string& file() const { return file_; }
  const std::vector<AnimState>& states() const { return states_; }
  const std::vector<AnimTransition>& transitions() const { return transitions_; }
  /// Every trigger name that some transition listens to.
  const std::vector<std::string>& triggers() const { return triggers_; }
  int defaultState() const { return default_; }

  /// Index of the named state or trigger, -1 if there is none.
  int FindState(const std::string& name) const;
  int FindTrigger(const std::string& name) const;

 private:
  std::string file_;
  std::vector<AnimState> states_;
  std::vector<AnimTransition> transitions_;
  std::vector<std::string> triggers_;
  int default_ = 0;
};

}  // namespace eng
