// What the bird's contacts mean: finish line, stars, harmless things, hazards and obstacles.
#include "game/play/bird.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/ui/image.h"
#include "game/content_checks.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/profile/data.h"
#include "game/services/audio_manager.h"
#include "game/services/haptics.h"

namespace skybird {
namespace {

// Sorts what the bird touches by tag and object name and applies the result to the level. Start
// shows the selected model, takes gravity off the body and tips the bird. OnTriggerEnter is a
// chain of early returns, so the order of its checks decides what a contact means. Stars,
// ammunition and the end of a run belong to GameController, while DamageFlash fades the damage
// image over several frames.
bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

template <class T>
T* Entry(const std::vector<eng::Handle<T>>& list) {
  const int i = GameController::SelectedBirdIndex();
  // The lists come from content and may be shorter than the number of birds, so callers must
  // expect nullptr.
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(i)].get();
}

}  // namespace

eng::Object* Bird::Body() const {
  return Entry(body);
}
eng::Object* Bird::CurrentBird() const {
  return Entry(birds);
}

void Bird::Start() {
  const int index = GameController::SelectedBirdIndex();
  for (std::size_t i = 0; i < birds.size(); ++i)
    if (birds[i]) birds[i]->SetActive(static_cast<int>(i) == index);

  auto* rb = object().GetComponent<eng::Rigidbody2D>();
  // Without gravity the bird does not fall before flight begins.
  if (rb) rb->setGravityScale(0);

  eng::Object* model = CurrentBird();
  if (!model) eng::Log::Warning("Bird: no model for bird " + std::to_string(index));
  birdAnim = model ? model->GetComponentInChildren<eng::Animator>(true) : nullptr;

  // Tipped a little until the first shot sets it upright.
  if (rb)
    rb->SetRotation(rb->rotation() + 18);
  else
    transform().Rotate({0, 0, 18});
}

void Bird::OnTriggerEnter(eng::Collider& other) {
  eng::Object& o = other.object();
  GameController* gc = GameController::Instance();
  // The finish line and stars come before the isCollisionEnabled test, so they still count while
  // harmful contacts are off.
  if (o.CompareTag("LevelComplete")) {
    o.SetActive(false);
    if (levelCompleteAudio) levelCompleteAudio->Play();
    return;
  }
  if (o.CompareTag("Star")) {
    world().Destroy(&o);
    if (gc) gc->SetStarsCount(gc->StarsCount() + 1);
    return;
  }
  const std::string& name = o.name();
  // Names match by part and by case: "Bullet(Clone)" is harmless, "bullet" is not.
  if (!isCollisionEnabled || Contains(name, "LeftClick") || Contains(name, "Bullet") ||
      Contains(name, "BirdController") || o.CompareTag("CollectingItem") || o.CompareTag("Fly"))
    return;
  BirdController* bc = BirdController::Instance();
  // Tested before the sound and the haptics, so a hit on the bubble is neither heard nor felt.
  if (bc && bc->isBubbled > 0) return;

  if (AudioManager* audio = AudioManager::Instance()) audio->OnCollisionPlay();
  haptics::Hit();

  // Whatever was not let through above and is not an "Obstacle" counts as a hazard, even an
  // untagged object. A new harmless object therefore needs one of the tags or names tested
  // earlier.
  if (!o.CompareTag("Obstacle")) {
    GameplayUI* ui = GameplayUI::Instance();
    // Reduced motion: the hit is heard and felt, but the screen does not flash.
    if (ui && ui->damageImg && !Data::MotionReduced()) StartRoutine(DamageFlash());
    if (gc) gc->GameOverByContact(!Contains(o.tag(), "ground"));
    return;
  }
  // Touching the same obstacle again costs nothing until another one has been hit; the sound and
  // haptics above have played by then.
  if (prevObstacle && prevObstacle.get() == &other) return;
  prevObstacle = &other;
  // Costs a tenth of the ammunition, rounded down, plus one: 25 shots lose 3 and 9 lose 1.
  if (gc) gc->AddBullets(-(gc->shotsCount / 10) - 1, {}, true);
  if (birdAnim) birdAnim->SetTrigger("boom");
  if (gc) gc->ShakeOnCollision();
}

eng::Routine Bird::DamageFlash() {
  constexpr float kShowTime = 0.3f;
  // Looks the image up on each call, because the routine spans many frames and the UI may go in
  // between.
  auto setAlpha = [](float a) {
    GameplayUI* ui = GameplayUI::Instance();
    if (ui && ui->damageImg) ui->damageImg->color.a = a;
  };
  float t = 0;
  while (t < kShowTime) {
    t += world().time().deltaTime;
    setAlpha(t / kShowTime);
    co_await eng::WaitNextFrame();
  }
  while (t > 0) {
    t -= world().time().deltaTime;
    setAlpha(t / kShowTime);
    co_await eng::WaitNextFrame();
  }
  // The last step down can pass zero: t of 0.01 less a frame of 0.016 gives a slightly negative
  // alpha. This ends the flash at exactly 0.
  setAlpha(0);
}

void Bird::OnRestartPress() {
  world().Destroy(&object());
  if (GameController* gc = GameController::Instance()) gc->NewGame();
}

void Bird::OnMenuPress() {
  world().LoadScene("Menu");
}

void Bird::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireTag(object(), "Player", "pickups, bonuses and droppings know the bird by it",
                     problems);
  checks::RequireNameMarker(object(), "Bird", "obstacles know the bird by it", problems);
  // Both lists are indexed by the selected bird, so a missing entry would leave that bird without
  // a model or a bonus anchor.
  checks::RequireEntries(birds, 3, "birds", "one model for each bird", problems);
  checks::RequireEntries(body, 3, "body", "one bonus anchor for each bird", problems);
}

namespace {
const eng::TypeRegistration<Bird> kReg("Bird", [](auto& t) {
  t.field("birdAnim", &Bird::birdAnim);
  t.field("birds", &Bird::birds);
  t.field("body", &Bird::body);
  t.field("levelCompleteAudio", &Bird::levelCompleteAudio);
  t.field("isCollisionEnabled", &Bird::isCollisionEnabled);
  t.field("prevObstacle", &Bird::prevObstacle);
  t.op("OnRestartPress", &Bird::OnRestartPress);
  t.op("OnMenuPress", &Bird::OnMenuPress);
});
}  // namespace

}  // namespace skybird
