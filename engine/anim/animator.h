// Animator component: plays the states of an animation controller on its object and children.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {

class Object;
struct FieldInfo;
struct OperationInfo;

/// Plays one AnimatorController. The AnimatorSystem advances every enabled animator once per
/// frame, after the frame hooks, routines and delayed calls, so a Play or SetTrigger from any
/// of them takes effect in the same frame whatever order the components were made in.
///
/// Triggers stay set until a transition consumes them or ResetTrigger clears them: a trigger
/// fired while no transition of the current state listens to it waits for a state that has one.
/// Events fire exactly once per pass of the clip over their time, also when one frame's step
/// crosses several of them or wraps a loop; a one-shot clip's leftover time carries into its
/// next state, so a long frame lands where a run of short ones would.
/// State and time are kept while the animator is disabled; it resumes where it stopped.
class Animator : public Component {
 public:
  /// Multiplies the clip speed; 0 or less holds the animation where it is.
  float speed = 1;
  /// Advances in real (unscaled) time: for menus shown while the game is paused.
  bool realTime = false;
  /// Starts its state at a point of its clip drawn from the world's random numbers, when it
  /// starts: copies of one looping motion, or one motion over several attempts, are then out
  /// of step (and the same again with the same seed).
  bool randomStart = false;

  const Asset<AnimatorController>& controller() const { return controller_; }
  /// Takes a controller (or none) and enters its default state, triggers cleared.
  void SetController(const Asset<AnimatorController>& controller);

  /// Enters the named state at its start, also when it is the current one. An unknown name
  /// logs a warning and changes nothing.
  void Play(std::string state);
  /// Sets a trigger that some transition listens to; an unknown one logs and changes nothing.
  void SetTrigger(std::string trigger);
  void ResetTrigger(std::string trigger);
  bool IsTriggerSet(const std::string& trigger) const;

  /// Current state name; "" without a controller.
  const std::string& state() const;
  /// Clip time over clip duration since the state was entered (a looping clip counts on past 1;
  /// a finished one-shot reads 1).
  float normalizedTime() const;
  /// Moves within the current state without firing the events in between.
  void SetNormalizedTime(float t);
  /// Names of the triggers that are set, in controller order (for dumps).
  std::vector<std::string> setTriggers() const;
  void SetTriggers(const std::vector<std::string>& triggers);

  /// One frame of `dt` seconds (game or real time, as `realTime` says): transitions, clip time,
  /// events, next states, then the pose of the state it ends in. Called by the AnimatorSystem.
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  friend class AnimatorSystem;
  friend class AnimatorFieldReader;

  /// A track's target, resolved on the first pose of each entry into its state, so frames
  /// neither search names nor read JSON.
  struct TrackBinding {
    Handle<Object> object;
    Handle<Component> component;
    const FieldInfo* field = nullptr;
    bool tried = false;   // resolution attempted since the state was entered
    bool broken = false;  // its values do not fit the field; skipped for good
    bool stepped = false;
    int lastKey = -1;  // stepped tracks write only when the key changes
    Json scratch;      // reused value for interpolated field writes
    // A rotation track's last angles and the rotation they made: while the transform still
    // holds that rotation, the axes the track leaves alone keep those angles, not angles worked
    // back from the quaternion on every frame.
    Vec3 lastAngles{0, 0, 0};
    Quat lastRotation{0, 0, 0, 0};  // no rotation: matches none at first
  };
  struct EventTarget {
    Handle<Component> component;
    const OperationInfo* operation = nullptr;
  };
  struct EventBinding {
    std::vector<EventTarget> targets;
    std::size_t componentCount = 0;  // of the object when resolved; a change resolves again
    bool resolved = false;
  };

  void Enter(int state);
  const AnimTransition* ReadyTransition() const;
  bool TakeTransition();
  double NextExitTime(const AnimState& s) const;
  bool FireEvents(const AnimState& s, double from, double to, double& stoppedAt);
  void CallEvent(const AnimEvent& e, int eventIndex);
  /// Writes every track of the state at the clip's current time.
  void WritePose();
  /// A stepped track (activation, or a field whose values are not blended): KEY's value, once.
  /// Which state's track a write is for, named in a warning only when one is written: naming
  /// it costs more than the write, and a pose writes every track every frame.
  struct TrackAt {
    int state;
    std::size_t track;
  };
  void WriteSteppedKey(const AnimTrack& track, TrackBinding& binding, std::size_t key,
                       TrackAt at);
  /// The track's value at CLIPTIME from the keys KEY and KEYAFTER, into VALUE.
  static void Interpolate(const AnimTrack& track, std::size_t key, std::size_t keyAfter,
                          float clipTime, float (&value)[4]);
  void WriteFieldValue(const AnimTrack& track, TrackBinding& binding, const float (&value)[4],
                       TrackAt at);
  /// Sets the bound field; a value it refuses breaks the binding for good (warned once).
  void WriteField(const AnimTrack& track, TrackBinding& binding, const Json& value, TrackAt at);
  /// Position, scale or rotation of the bound object, on the axes the track keys.
  static void WriteTransformValue(const AnimTrack& track, TrackBinding& binding,
                                  const float (&value)[4]);
  bool Resolve(TrackBinding& b, const AnimTrack& t, int trackIndex);
  std::string Where(int state = -1, const std::string& part = "") const;
  void WarnOnce(const std::string& text);

  Asset<AnimatorController> controller_;
  std::shared_ptr<const AnimatorController> ctl_;
  int state_ = -1;
  double time_ = 0;     // clip seconds since the state was entered
  bool fresh_ = false;  // events at the very start still due
  bool poseDue_ = false;
  bool started_ = false;
  std::uint64_t generation_ = 0;  // counts state entries, to notice one made by an event
  std::uint64_t triggerChanges_ = 0;
  std::vector<char> triggers_;
  std::vector<std::vector<TrackBinding>> bindings_;  // [state][track]
  std::vector<std::vector<EventBinding>> events_;    // [state][event]
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assetCache_;
};

}  // namespace eng
