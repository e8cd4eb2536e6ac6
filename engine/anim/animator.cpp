// Playing controller states: transitions, clip time, events by name, and the keyed pose.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/text_file.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {

namespace {

// State entries and clip segments one frame may go through; only a controller whose event
// replays its own state at time 0 gets near it, and it must not hang the frame.
constexpr int kMaxSegmentsPerFrame = 1000;
// Loop passes whose events one segment fires; the rest of a longer jump is skipped.
constexpr long long kMaxPassesPerSegment = 1000;
// Slack for clip times that were computed two ways (an exit moment, a loop boundary).
constexpr double kTimeEps = 1e-9;

const std::string kNoState;

Object* ChildAt(Object* from, const std::vector<std::string>& parts) {
  for (const std::string& p : parts) {
    if (!from) return nullptr;
    from = from->FindChild(p);
  }
  return from;
}

}  // namespace

/// Resolves what animated values and event arguments name: objects from the animator's object
/// (then the world), assets through the world's library, each asset once per animator.
class AnimatorFieldReader : public FieldReader {
 public:
  explicit AnimatorFieldReader(Animator& a) : a_(a) {}
  Object* FindObject(const std::string& path) override {
    if (path.empty()) return &a_.object();
    const std::vector<std::string> parts = SplitPath(path);
    if (Object* o = ChildAt(&a_.object(), parts)) return o;
    return a_.world().FindByPath(path);
  }
  TemplateRef FindTemplate(const std::string&) override { return nullptr; }
  std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name,
                                        std::string& error) override {
    auto key = std::make_pair(type, name);
    if (auto it = a_.assetCache_.find(key); it != a_.assetCache_.end()) return it->second;
    auto asset = a_.world().assets().GetRaw(type, name, error);
    if (asset) a_.assetCache_.emplace(std::move(key), asset);
    return asset;
  }
  void Fail(const std::string& message) override {
    errors += (errors.empty() ? "" : "; ") + message;
  }
  std::string errors;

 private:
  Animator& a_;
};

// --- Controller and commands ---------------------------------------------------------------------

void Animator::SetController(const Asset<AnimatorController>& controller) {
  controller_ = controller;
  ctl_ = controller.ptr;
  state_ = -1;
  time_ = 0;
  triggers_.clear();
  bindings_.clear();
  events_.clear();
  if (!ctl_) return;
  triggers_.assign(ctl_->triggers().size(), 0);
  for (const AnimState& s : ctl_->states()) {
    bindings_.emplace_back(s.tracks.size());
    events_.emplace_back(s.events.size());
  }
  Enter(ctl_->defaultState());
}

void Animator::Play(std::string name) {
  if (!ctl_) {
    WarnOnce(Where() + ": no controller, cannot play '" + name + "'");
    return;
  }
  const int s = ctl_->FindState(name);
  if (s < 0) {
    WarnOnce(Where() + ": no state '" + name + "' to play");
    return;
  }
  Enter(s);
}

void Animator::SetTrigger(std::string name) {
  const int t = ctl_ ? ctl_->FindTrigger(name) : -1;
  if (t < 0) {
    WarnOnce(Where() + ": no transition listens to trigger '" + name + "'");
    return;
  }
  triggers_[t] = 1;
  ++triggerChanges_;
}

void Animator::ResetTrigger(std::string name) {
  const int t = ctl_ ? ctl_->FindTrigger(name) : -1;
  if (t < 0) {
    WarnOnce(Where() + ": no transition listens to trigger '" + name + "'");
    return;
  }
  triggers_[t] = 0;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  const int t = ctl_ ? ctl_->FindTrigger(name) : -1;
  return t >= 0 && triggers_[t];
}

const std::string& Animator::state() const {
  return ctl_ && state_ >= 0 ? ctl_->states()[state_].name : kNoState;
}

float Animator::normalizedTime() const {
  if (!ctl_ || state_ < 0) return 0;
  return static_cast<float>(time_ / ctl_->states()[state_].duration);
}

void Animator::SetNormalizedTime(float t) {
  if (!ctl_ || state_ < 0) return;
  const AnimState& s = ctl_->states()[state_];
  time_ = std::max(0.0f, t) * static_cast<double>(s.duration);
  if (!s.loop) time_ = std::min(time_, static_cast<double>(s.duration));
  fresh_ = time_ <= 0;
  poseDue_ = true;
  // A jump, like an entry: an event that seeks ends the events of the step it was called in.
  ++generation_;
}

std::vector<std::string> Animator::setTriggers() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i]) out.push_back(ctl_->triggers()[i]);
  return out;
}

void Animator::SetTriggers(const std::vector<std::string>& names) {
  std::fill(triggers_.begin(), triggers_.end(), 0);
  for (const std::string& n : names) SetTrigger(n);
}

// --- Hooks ---------------------------------------------------------------------------------------

void Animator::Awake() {
  // A Play from another component's creation hook may already have picked the state.
  if (ctl_ && state_ < 0) Enter(ctl_->defaultState());
}

void Animator::OnEnable() {
  world().EnsureSubsystem<AnimatorSystem>().Add(this);
}

void Animator::Start() {
  started_ = true;
  if (randomStart && ctl_ && state_ >= 0) SetNormalizedTime(world().random().Value());
}

void Animator::OnDisable() {
  if (auto* s = world().subsystem<AnimatorSystem>()) s->Remove(this);
}

// --- Advancing -----------------------------------------------------------------------------------

void Animator::Enter(int s) {
  state_ = s;
  time_ = 0;
  fresh_ = true;
  poseDue_ = true;
  ++generation_;
  for (TrackBinding& b : bindings_[s]) {
    b.tried = false;
    b.lastKey = -1;
  }
}

const AnimTransition* Animator::ReadyTransition() const {
  const double duration = ctl_->states()[state_].duration;
  for (const AnimTransition& tr : ctl_->transitions()) {
    if (tr.from >= 0 && tr.from != state_) continue;
    if (!triggers_[tr.trigger]) continue;
    if (tr.exitTime >= 0 && time_ + kTimeEps < tr.exitTime * duration) continue;
    return &tr;
  }
  return nullptr;
}

bool Animator::TakeTransition() {
  const AnimTransition* tr = ReadyTransition();
  if (!tr) return false;
  triggers_[tr->trigger] = 0;
  Enter(tr->to);
  return true;
}

double Animator::NextExitTime(const AnimState& s) const {
  double next = std::numeric_limits<double>::infinity();
  for (const AnimTransition& tr : ctl_->transitions()) {
    if ((tr.from >= 0 && tr.from != state_) || !triggers_[tr.trigger] || tr.exitTime < 0) continue;
    const double at = tr.exitTime * static_cast<double>(s.duration);
    if (at > time_) next = std::min(next, at);
  }
  return next;
}

void Animator::Advance(float dt) {
  if (!ctl_ || state_ < 0) return;
  double remaining = static_cast<double>(dt) * std::max(0.0f, speed);
  if (remaining <= 0) return;  // a frozen animator does nothing at all, not even transitions
  // An event may swap the controller; this keeps the states read below alive to the end.
  const std::shared_ptr<const AnimatorController> keep = ctl_;
  bool moved = false;
  int segments = 0;
  for (;; ++segments) {
    if (segments == kMaxSegmentsPerFrame) {
      WarnOnce(Where(state_) + ": more than " + std::to_string(kMaxSegmentsPerFrame) +
               " state changes in one frame; the rest of the frame is skipped");
      break;
    }
    if (!ctl_ || state_ < 0) return;  // an event took the controller away
    if (TakeTransition()) continue;
    const AnimState& s = ctl_->states()[state_];
    if (!s.loop && time_ >= s.duration) {
      if (s.next < 0) break;  // holds its last frame
      Enter(s.next);
      continue;
    }
    if (remaining <= 0 || s.speed <= 0) break;
    double to = time_ + remaining * s.speed;
    if (!s.loop) to = std::min(to, static_cast<double>(s.duration));
    to = std::min(to, NextExitTime(s));
    const double from = time_;
    if (to <= from) break;
    const std::uint64_t entries = generation_;
    double stoppedAt = to;
    const bool interrupted = FireEvents(s, from, to, stoppedAt);
    remaining -= (stoppedAt - from) / s.speed;
    moved = true;
    if (generation_ == entries) {
      time_ = stoppedAt;
      fresh_ = false;
    }
    if (!isActiveAndEnabled()) return;  // an event switched it off: it keeps its place
    if (!interrupted && remaining < kTimeEps) remaining = 0;
  }
  if (ctl_ && state_ >= 0 && (moved || poseDue_)) WritePose();
}

bool Animator::FireEvents(const AnimState& s, double from, double to, double& stoppedAt) {
  stoppedAt = to;
  if (s.events.empty()) return false;
  const double d = s.duration;
  long long first = 0, last = 0;
  if (s.loop) {
    first = static_cast<long long>(std::floor(from / d));
    last = static_cast<long long>(std::floor(to / d));
    first = std::max(first, last - kMaxPassesPerSegment);
  }
  const std::uint64_t entries = generation_;
  std::uint64_t triggerChanges = triggerChanges_;
  for (long long pass = first; pass <= last; ++pass) {
    const double base = static_cast<double>(pass) * d;
    for (std::size_t i = 0; i < s.events.size(); ++i) {
      const double at = base + s.events[i].time;
      if (at > to + kTimeEps) break;
      // The moment a state is entered belongs to it: events at 0 fire then. Afterwards each
      // segment owns (from, to], so an event on a boundary fires once.
      const bool due = fresh_ ? at >= from - kTimeEps : at > from + kTimeEps;
      if (!due) continue;
      // While its operation runs, the animator reads as being at the event's moment.
      time_ = std::max(from, at);
      CallEvent(s.events[i], static_cast<int>(i));
      // The operation may have played a state, swapped the controller or switched this off.
      bool stop = generation_ != entries || !isActiveAndEnabled();
      // A trigger it set may let a transition go at this very moment, or at an exit time
      // before the end of this segment, where the segment then has to end.
      if (!stop && triggerChanges_ != triggerChanges) {
        triggerChanges = triggerChanges_;
        stop = ReadyTransition() != nullptr;
        to = std::min(to, NextExitTime(s));
      }
      if (stop) {
        stoppedAt = std::clamp(at, from, to);
        return true;
      }
    }
  }
  stoppedAt = to;
  return false;
}

void Animator::CallEvent(const AnimEvent& e, int eventIndex) {
  EventBinding& b = events_[state_][eventIndex];
  Object& o = object();
  bool stale = !b.resolved || b.componentCount != o.components().size();
  for (const EventTarget& t : b.targets) stale = stale || !t.component.alive();
  if (stale) {
    b.targets.clear();
    for (const auto& c : o.components()) {
      if (c->removed() || !c->type()) continue;
      if (const OperationInfo* op = c->type()->operation(e.operation))
        b.targets.push_back({Handle<Component>(c.get()), op});
    }
    b.componentCount = o.components().size();
    b.resolved = true;
  }
  // Built only for a warning: events fire often, and the path is long.
  auto where = [&] { return Where(state_, "events[" + std::to_string(eventIndex) + "]"); };
  if (b.targets.empty()) {
    WarnOnce(where() + ": no component of '" + o.name() + "' has an operation '" + e.operation +
             "'");
    return;
  }
  // Copied: the call may change the binding (a component added by the operation itself).
  const std::vector<EventTarget> targets = b.targets;
  for (const EventTarget& t : targets) {
    Component* c = t.component.get();
    if (!c) continue;
    Json args = Json::array();
    if (t.operation->arity == 1 && e.hasArgument) args.push_back(e.argument);
    if (t.operation->arity > 1 && e.hasArgument) args = e.argument;
    AnimatorFieldReader reader(*this);
    if (!t.operation->call(*c, args, reader))
      WarnOnce(where() + ": " + c->type()->name + "." + e.operation + ": " + reader.errors);
  }
}

// --- Pose ----------------------------------------------------------------------------------------

bool Animator::Resolve(TrackBinding& b, const AnimTrack& t, int trackIndex) {
  b.tried = true;
  b.object = Handle<Object>(ChildAt(&object(), t.pathParts));
  b.component.reset();
  b.field = nullptr;
  auto where = [&] { return Where(state_, "tracks[" + std::to_string(trackIndex) + "]"); };
  if (!b.object) {
    WarnOnce(where() + ": no child '" + t.path + "' under '" + object().name() + "'");
    return false;
  }
  if (t.property != AnimProperty::Field) return true;
  Component* c = b.object->GetComponent(t.component);
  const FieldInfo* f = c && c->type() ? c->type()->field(t.field) : nullptr;
  if (!f) {
    WarnOnce(where() + ": '" + b.object->name() + "' has " +
             (c ? "no field '" + t.field + "' on " : "no component ") + t.component);
    b.object.reset();
    return false;
  }
  b.component = Handle<Component>(c);
  b.field = f;
  // Text that happens to spell a colour ("#ff0000") is set as written, not blended.
  b.stepped = t.width == 0 || f->get(*c).is_string();
  return true;
}

void Animator::WritePose() {
  // Advance, the only caller, keeps the controller alive should a written value swap it.
  poseDue_ = false;
  const AnimState& state = ctl_->states()[state_];
  const double clipLength = state.duration;
  const float clipTime = static_cast<float>(state.loop ? std::fmod(time_, clipLength)
                                                        : std::min(time_, clipLength));
  const std::uint64_t entriesBefore = generation_;
  const int stateIndex = state_;
  for (std::size_t trackIndex = 0; trackIndex < state.tracks.size(); ++trackIndex) {
    // A value written below may run game code (a setter, an activation) that plays a state;
    // the new state's pose is then due instead.
    if (generation_ != entriesBefore) {
      poseDue_ = true;
      return;
    }
    const AnimTrack& track = state.tracks[trackIndex];
    TrackBinding& binding = bindings_[stateIndex][trackIndex];
    if (binding.broken) continue;
    const bool bound = binding.object.alive() &&
                       (track.property != AnimProperty::Field || binding.component.alive());
    if (!bound && (binding.tried || !Resolve(binding, track, static_cast<int>(trackIndex))))
      continue;

    // The key in force: the last one at or before the clip time (the first one before it).
    const std::size_t keyAfter =
        std::upper_bound(track.times.begin(), track.times.end(), clipTime) - track.times.begin();
    const std::size_t key = keyAfter == 0 ? 0 : keyAfter - 1;
    const TrackAt where{stateIndex, trackIndex};

    const bool stepped = track.property == AnimProperty::Active ||
                         (track.property == AnimProperty::Field && binding.stepped);
    if (stepped) {
      WriteSteppedKey(track, binding, key, where);
      continue;
    }
    float value[4] = {0, 0, 0, 0};
    Interpolate(track, key, keyAfter, clipTime, value);
    if (track.property == AnimProperty::Field)
      WriteFieldValue(track, binding, value, where);
    else
      WriteTransformValue(track, binding, value);
  }
}

void Animator::WriteSteppedKey(const AnimTrack& track, TrackBinding& binding, std::size_t key,
                               TrackAt where) {
  // Stepped tracks write only when the key changes, so game code may change the value between.
  if (static_cast<int>(key) == binding.lastKey) return;
  binding.lastKey = static_cast<int>(key);
  if (track.property == AnimProperty::Active) {
    binding.object->SetActive(track.raw[key].get<bool>());
    return;
  }
  WriteField(track, binding, track.raw[key], where);
}

void Animator::Interpolate(const AnimTrack& track, std::size_t key, std::size_t keyAfter,
                           float clipTime, float (&value)[4]) {
  // Between the keys around the clip time; held flat before the first and after the last.
  const int width = track.width;
  const float* from = &track.values[key * width];
  const bool flat = keyAfter == 0 || keyAfter >= track.times.size() ||
                    track.times[keyAfter] <= track.times[key];
  if (flat) {
    for (int c = 0; c < width; ++c) value[c] = from[c];
    return;
  }
  const float along = (clipTime - track.times[key]) / (track.times[keyAfter] - track.times[key]);
  const float* to = &track.values[keyAfter * width];
  for (int c = 0; c < width; ++c) value[c] = from[c] + (to[c] - from[c]) * along;
}

void Animator::WriteFieldValue(const AnimTrack& track, TrackBinding& binding,
                               const float (&value)[4], TrackAt where) {
  // The binding's own JSON value is reused, so a field animated every frame allocates nothing.
  const int width = track.width;
  if (width == 1) {
    binding.scratch = value[0];
  } else {
    if (!binding.scratch.is_array() || static_cast<int>(binding.scratch.size()) != width)
      binding.scratch = Json::array();
    binding.scratch.get_ref<Json::array_t&>().resize(width);
    for (int c = 0; c < width; ++c) binding.scratch[c] = value[c];
  }
  WriteField(track, binding, binding.scratch, where);
}

void Animator::WriteField(const AnimTrack& track, TrackBinding& binding, const Json& value,
                          TrackAt where) {
  AnimatorFieldReader reader(*this);
  if (binding.field->set(*binding.component, value, reader)) return;
  // Values that do not fit the field will not fit on the next frame either.
  binding.broken = true;
  WarnOnce(Where(where.state, "tracks[" + std::to_string(where.track) + "]") + ": " +
           track.component + "." + track.field + ": " + reader.errors);
}

void Animator::WriteTransformValue(const AnimTrack& track, TrackBinding& binding,
                                   const float (&value)[4]) {
  Transform& transform = binding.object->transform();
  // Each of x, y and z takes the track's value for it, or keeps its own.
  auto keyedAxes = [&](Vec3 current) {
    for (int axis = 0; axis < 3; ++axis)
      if (track.axes[axis] >= 0) current[axis] = value[track.axes[axis]];
    return current;
  };
  switch (track.property) {
    case AnimProperty::Position:
      transform.setLocalPosition(keyedAxes(transform.localPosition()));
      break;
    case AnimProperty::Scale:
      transform.setLocalScale(keyedAxes(transform.localScale()));
      break;
    case AnimProperty::Rotation: {
      // Keyed angles are written as authored, so a turn from 0 to 360 spins all the way.
      const bool allAxesKeyed = track.axes[0] >= 0 && track.axes[1] >= 0 && track.axes[2] >= 0;
      Vec3 from(0);
      if (!allAxesKeyed)
        from = transform.localRotation() == binding.lastRotation ? binding.lastAngles
                                                                 : transform.localEulerAngles();
      binding.lastAngles = keyedAxes(from);
      transform.setLocalEulerAngles(binding.lastAngles);
      binding.lastRotation = transform.localRotation();
      break;
    }
    default:
      break;
  }
}

// --- Diagnostics ---------------------------------------------------------------------------------

std::string Animator::Where(int state, const std::string& part) const {
  std::string w = "animator on '" + object().path() + "'";
  if (ctl_) w += ": " + ctl_->file();
  // A write may have swapped the controller since STATE was one of its states.
  if (ctl_ && state >= 0 && static_cast<std::size_t>(state) < ctl_->states().size())
    w += ": state '" + ctl_->states()[state].name + "'";
  if (!part.empty()) w += ": " + part;
  return w;
}

void Animator::WarnOnce(const std::string& text) {
  // Kept by the world's animator module, so every copy of a template with the same content
  // problem adds one line to the log, not one per copy.
  world().EnsureSubsystem<AnimatorSystem>().WarnOnce(text);
}

namespace {
const TypeRegistration<Animator> kAnimator("Animator", [](auto& t) {
  t.property("controller", &Animator::controller, &Animator::SetController);
  t.field("speed", &Animator::speed);
  t.field("realTime", &Animator::realTime);
  t.field("randomStart", &Animator::randomStart);
  t.property("state", &Animator::state, &Animator::Play);
  t.property("normalizedTime", &Animator::normalizedTime, &Animator::SetNormalizedTime);
  t.property("triggers", &Animator::setTriggers, &Animator::SetTriggers);
  t.op("Play", &Animator::Play);
  t.op("SetTrigger", &Animator::SetTrigger);
  t.op("ResetTrigger", &Animator::ResetTrigger);
});
}  // namespace

}  // namespace eng
