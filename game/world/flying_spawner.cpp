// A spawner's interval draws and its one copy per due moment.
#include "game/world/flying_spawner.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/game_controller.h"
#include "game/play/timer.h"

namespace skybird {

// Makes copies of randomly drawn templates at a fixed x, a random height and random intervals of
// game time. Start turns spawnTime and spawnTimeFault into the interval bounds minTime and
// maxTime, so it must run before Update draws from them. Each due Update sets the next moment and
// makes at most one copy. Content problems come in two grades: Faults stop the spawning
// altogether, while Flaws are only reported, and both lists serve the content check and the
// warning at start.
std::vector<std::string> FlyingSpawner::Faults() const {
  std::vector<std::string> faults;
  if (!HasTemplates()) faults.push_back("field 'barierTemplates': no template to spawn");
  if (!HasOrderedRange())
    faults.push_back("field 'spawnTimeFault': " + std::to_string(spawnTimeFault) +
                     " is below 1, so the shortest interval would pass the longest");
  if (!HasInterval())
    faults.push_back("field 'spawnTime': " + std::to_string(spawnTime) +
                     " is not above 0, so a copy would be made every frame");
  return faults;
}

std::vector<std::string> FlyingSpawner::Flaws() const {
  std::vector<std::string> flaws;
  for (std::size_t i = 0; i < barierTemplates.size(); ++i)
    if (!barierTemplates[i])
      flaws.push_back("field 'barierTemplates': entry " + std::to_string(i) +
                      " is empty, so its draws make nothing");
  if (minHeight > maxHeight)
    flaws.push_back("field 'minHeight': " + std::to_string(minHeight) + " is above maxHeight " +
                    std::to_string(maxHeight) + ", so every copy is made at minHeight");
  return flaws;
}

void FlyingSpawner::CheckContent(std::vector<std::string>& problems) const {
  for (std::string& f : Faults()) problems.push_back(std::move(f));
  for (std::string& f : Flaws()) problems.push_back(std::move(f));
}

void FlyingSpawner::Start() {
  // The bounds lie evenly about spawnTime: with 12 and a spawnTimeFault of 4, d is 12 - 3 = 9,
  // giving 3 to 21. A spawnTimeFault of 1 makes d 0 and the interval constant; below 1, d turns
  // negative and the bounds would swap, which Faults reports.
  const float d = spawnTime - spawnTime / spawnTimeFault;
  minTime = spawnTime - d;
  maxTime = spawnTime + d;
  // One line for everything wrong, said once: a faulty spawner stays silent, a flawed one runs.
  const std::vector<std::string> faults = Faults();
  const std::vector<std::string> flaws = Flaws();
  if (faults.empty() && flaws.empty()) return;
  std::string line = "FlyingSpawner '" + object().path() + "'" +
                     (faults.empty() ? std::string(":") : " spawns nothing:");
  std::size_t n = 0;
  // Faults come before flaws in the line, and n counts across both lists, so only the very first
  // entry gets a plain space and the others follow a semicolon.
  for (const auto* list : {&faults, &flaws})
    for (const std::string& f : *list) line += (n++ ? "; " : " ") + f;
  eng::Log::Warning(line);
}

bool FlyingSpawner::IsSilencedForBird() const {
  // The bird index counts from 0 and the field names from 1. An index outside 0 to 2 silences
  // nothing.
  switch (GameController::SelectedBirdIndex()) {
    case 0:
      return notSpawnFor1;
    case 1:
      return notSpawnFor2;
    case 2:
      return notSpawnFor3;
    default:
      return false;
  }
}

void FlyingSpawner::CalculateNextSpawnTime() {
  // Counted from now and not from the moment that was due, so a late frame does not lead to a
  // burst of copies to catch up.
  nextSpawnTime = Timer::GameNow() + world().random().Range(minTime, maxTime);
}

void FlyingSpawner::Update() {
  if (IsSilencedForBird()) return;
  if (Timer::GameNow() < nextSpawnTime) return;
  // Must come before the draws: with no templates there would be no valid index to take from the
  // list.
  if (!HasTemplates() || !HasOrderedRange() || !HasInterval()) return;
  // Set before the template is looked at, so drawing an empty entry uses up this turn instead of
  // trying again on the next frame.
  CalculateNextSpawnTime();
  eng::Random& random = world().random();
  const int index = random.Range(0, static_cast<int>(barierTemplates.size()));
  const int y = random.Range(minHeight, maxHeight);
  const eng::TemplateRef& chosen = barierTemplates[static_cast<std::size_t>(index)];
  if (!chosen) return;  // said at start
  eng::Object* copy =
      world().Instantiate(chosen, {kSpawnX, static_cast<float>(y), 0}, eng::Quat(1, 0, 0, 0));
  if (!copy || !isYMirrored) return;
  // Copies alternate: isMirror false gives the upside-down scale and the next copy is upright. The
  // flag flips only after a copy was really made, so a failed one does not break the alternation.
  // The scale set here replaces the one the copy came with.
  copy->transform().setLocalScale(isMirror ? eng::Vec3(1, 1, 1) : eng::Vec3(1, -1, 1));
  isMirror = !isMirror;
}

void FlyingSpawner::Describe(eng::TypeBuilder<FlyingSpawner>& t) {
  t.field("barierTemplates", &FlyingSpawner::barierTemplates);
  t.field("maxHeight", &FlyingSpawner::maxHeight);
  t.field("minHeight", &FlyingSpawner::minHeight);
  t.field("spawnTime", &FlyingSpawner::spawnTime);
  t.field("spawnTimeFault", &FlyingSpawner::spawnTimeFault);
  t.field("isYMirrored", &FlyingSpawner::isYMirrored);
  t.field("notSpawnFor1", &FlyingSpawner::notSpawnFor1);
  t.field("notSpawnFor2", &FlyingSpawner::notSpawnFor2);
  t.field("notSpawnFor3", &FlyingSpawner::notSpawnFor3);
  t.field("nextSpawnTime", &FlyingSpawner::nextSpawnTime);
  // Start overwrites minTime and maxTime, so values given to them by content do not last.
  t.field("minTime", &FlyingSpawner::minTime);
  t.field("maxTime", &FlyingSpawner::maxTime);
  t.field("isMirror", &FlyingSpawner::isMirror);
}

namespace {
const eng::TypeRegistration<FlyingSpawner> kReg("FlyingSpawner",
                                                [](auto& t) { FlyingSpawner::Describe(t); });
}  // namespace

}  // namespace skybird
