// The star that follows the bird's height once the bird has climbed past it.
#include "game/world/star_fly.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/content_checks.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"

namespace skybird {

void StarFly::Start() {
  minHeiht = static_cast<int>(std::trunc(transform().position().y));
  GameController* gc = GameController::Instance();
  bird = gc ? gc->bird : eng::Handle<Bird>();
}

void StarFly::Update() {
  Bird* b = bird.get();
  if (!b) return;
  const float birdY = b->transform().position().y;
  const float diff = birdY - static_cast<float>(minHeiht);
  if (diff <= 0) return;
  const eng::Vec3 p = transform().position();
  float x = p.x - 5 * diff * world().time().deltaTime;
  // High above its start the star slides several units a frame; a step that would carry it
  // from one side of the bird to the other stops where the bird is, so a fast bird still
  // touches it instead of seeing it jump past.
  const float birdX = b->transform().position().x;
  if (p.x > birdX && x < birdX) x = birdX;
  transform().setPosition({x, birdY, 0});
}

void StarFly::Describe(eng::TypeBuilder<StarFly>& t) {
  t.field("minHeiht", &StarFly::minHeiht);
  t.field("bird", &StarFly::bird);
}

void StarFly::CheckContent(std::vector<std::string>& problems) const {
  checks::RequireTag(object(), "Star", "the bird picks stars up by it", problems);
}

namespace {
const eng::TypeRegistration<StarFly> kReg("StarFly", [](auto& t) { StarFly::Describe(t); });
}  // namespace

}  // namespace skybird
