// A ground character: walks right to left under the bird and pays for every dropping that hits it.
#pragma once

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "game/play/object_or_template.h"

namespace eng {
class Collider;
class Object;
}  // namespace eng

namespace skybird {

/// Made by the game controller from one of its templates, at the template's own place; walks by
/// itself and removes itself a second after passing x -35. Every dropping that touches it pays
/// `characterPoints`; the first also pays four shots, plays its reaction and halves its speed.
///
/// The steps below are virtual so a kind of character (the strong man) can add to its walk.
class Character : public eng::Component {
 public:
  /// Points paid by every dropping that touches the character.
  int characterPoints = 0;
  /// Walking factor: the character moves 2 x game speed x speed world units per physics step.
  float speed = 0;
  /// Droppings that have touched the character so far.
  int catchCount = 0;
  /// The first animation controller on the character or its children, taken at start.
  eng::Handle<eng::Animator> animator;
  /// Whether the walk routine moves the character.
  bool isWalk = true;
  /// An inactive child carrying a ThrowObject, shown by Action(); for the strong man, the
  /// template of his boomerang.
  ObjectOrTemplate throwTemplate;
  /// The reaction to the first hit: the audio source on the character's own object.
  eng::Handle<eng::AudioSource> ReactionAS;

  /// Takes the animator, starts walking and the walk routine, takes the reaction sound.
  void Start() override;
  /// The walk routine: runs for the character's whole life, one step per physics step.
  virtual eng::Routine Walk();
  /// Called with the dropping's object after each hit; a hook for kinds of character.
  virtual void CollisionEnter(eng::Object& collision);
  /// Plays "Walk" and lets the walk routine move the character.
  virtual void StartWalk();
  /// Holds the character where it is; its animation is left as it is.
  virtual void StopWalk();
  /// Bound to an animation event: switches on the thrown object and plays its throw.
  virtual void Action();
  /// The reaction to a hit: the first pays four shots, plays the sound and "CatchYup".
  virtual void CatchYup();

  /// Points may not be negative: a hit would take coins.
  void CheckContent(std::vector<std::string>& problems) const override;

  /// Only droppings (objects whose name holds "Bullet") count.
  void OnTriggerEnter(eng::Collider& other) final;
  /// The contact rule for one dropping: points, reaction, half speed on the first hit. A dropping
  /// vanishes at its first hit, and whichever side of the contact hears of it first stops the
  /// other from hearing, so the dropping also reports its hit here; each dropping counts once.
  void HitBy(eng::Object& dropping);

  /// Fields and operations, shared with the kinds of character.
  template <class T>
  static void DescribeCharacter(eng::TypeBuilder<T>& t) {
    t.field("characterPoints", &Character::characterPoints);
    t.field("speed", &Character::speed);
    t.field("catchCount", &Character::catchCount);
    t.field("animator", &Character::animator);
    t.field("isWalk", &Character::isWalk);
    t.field("throwTemplate", &Character::throwTemplate);
    t.field("ReactionAS", &Character::ReactionAS);
    t.field("lastDropping", &Character::lastDropping_);
    t.op("StartWalk", &Character::StartWalk);
    t.op("StopWalk", &Character::StopWalk);
    t.op("Action", &Character::Action);
    t.op("CatchYup", &Character::CatchYup);
  }

  /// x left of which a character is removed, and the delay of that removal.
  static constexpr float kLeaveX = -35;
  static constexpr float kLeaveDelay = 1;

 protected:
  /// Plays a state of `animator` when there is one.
  void PlayState(const char* state);

 private:
  /// The dropping heard last, so the two sides of one contact count it once.
  eng::Handle<eng::Object> lastDropping_;
};

}  // namespace skybird
