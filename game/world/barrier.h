// The base of every obstacle in the sky: spin, the reaction to a dropping, the bird's penalty.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"

namespace eng {
class Object;
}

namespace skybird {

/// On an obstacle with a trigger collider, tagged "Fly" or "Heavy" so droppings hit it. A hit
/// (Shit) pays points and ammunition, plays the obstacle's reaction and may remove it; the
/// bird touching it loses ammunition once, after which the obstacle can be touched or hit no
/// more. Subclasses replace the start step, Shit and the frame step, each calling the base
/// step where their own rules say.
class Barrier : public eng::Component {
 public:
  /// Spin draws, degrees per 60 Hz frame, in [rotationMin, rotationMax); rotationMax 0: no spin.
  int rotationMin = 0;
  int rotationMax = 0;
  /// Spin about the local z axis, drawn at start.
  int rotation = 0;
  /// Spin about the local y axis, drawn at start when isRotateY is set, else 0.
  int rotationY = 0;
  bool isRotateY = false;
  /// Seconds of game time from a scoring hit to the removal; below 1 a hit never removes it.
  float destroyTime = 0;
  /// Found at start on the object or its active children.
  eng::Handle<eng::Animator> animator;
  /// Paid by every hit of the base Shit.
  int points = 3;
  int bullets = 2;
  /// Factor of the ammunition the bird loses by touching the obstacle.
  int Penalty = 3;
  /// The part that spins; the object itself when content leaves it empty.
  eng::Handle<eng::Object> child;
  /// The audio source on the object itself, taken at start; played on every base hit.
  eng::Handle<eng::AudioSource> CollectAS;
  /// Set once the bird has paid the contact penalty.
  bool isSubBullets = false;

  /// Draws the spin and finds the parts.
  void Start() override;
  /// A hit by one dropping.
  virtual void Shit();
  /// The spin, per 60 Hz frame in real time (it goes on while game time is stopped).
  void Update() override;
  /// The bird's contact penalty (only objects named "...Bird..." count).
  void OnTriggerEnter(eng::Collider& other) override;
  /// Points, ammunition and the penalty factor may not be negative: a hit would take coins or
  /// ammunition, a touch give it. Kinds of obstacle with checks of their own call this first.
  void CheckContent(std::vector<std::string>& problems) const override;

  /// Registers the fields and operations of Barrier, for each derived type's registration.
  template <class Builder>
  static void DescribeBase(Builder& t) {
    t.field("rotationMin", &Barrier::rotationMin);
    t.field("rotationMax", &Barrier::rotationMax);
    t.field("rotation", &Barrier::rotation);
    t.field("rotationY", &Barrier::rotationY);
    t.field("isRotateY", &Barrier::isRotateY);
    t.field("destroyTime", &Barrier::destroyTime);
    t.field("animator", &Barrier::animator);
    t.field("points", &Barrier::points);
    t.field("bullets", &Barrier::bullets);
    t.field("Penalty", &Barrier::Penalty);
    t.field("child", &Barrier::child);
    t.field("CollectAS", &Barrier::CollectAS);
    t.field("isSubBullets", &Barrier::isSubBullets);
    t.op("Shit", &Barrier::Shit);
  }

 protected:
  /// Removes the object destroyTime seconds after a scoring hit, when destroyTime >= 1.
  void ScheduleRemovalAfterHit();
  /// The final hit of a helicopter or a plane: the "Crush" trigger, 25 points and 5 shots at the
  /// obstacle's position, then removal after destroyTime.
  void Crush();
  /// Switches on a part given by content; a missing one is skipped.
  static void SwitchOn(const eng::Handle<eng::Object>& part);
  /// Turns a part given by content about its local axes by `degrees` per 60 Hz frame.
  void TurnPerFrame(const eng::Handle<eng::Object>& part, const eng::Vec3& degrees) const;
  /// Appends "field 'name': ..." when a part the template must provide is not set.
  static void RequirePart(const eng::Handle<eng::Object>& part, const char* field,
                          std::vector<std::string>& problems);
  /// Appends a line when `animator` is missing or its controller has no trigger `trigger`.
  static void RequireTrigger(const eng::Animator* animator, const char* trigger,
                             std::vector<std::string>& problems);

 private:
  /// Every collider on the object and its active children goes off.
  void SwitchOffColliders();
};

}  // namespace skybird
