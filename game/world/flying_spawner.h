// Releases flying things into one band of altitude at random intervals of play time.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// One per band of a level. Each due moment of the play clock (Timer::GameTime, so nothing
/// happens while the game is stopped, and nothing is made up afterwards) creates one copy of a
/// randomly chosen template just past the right edge of play, at x 57 and a whole height in
/// [minHeight, maxHeight). A spawner can be silenced for each of the three birds.
class FlyingSpawner : public eng::Component {
 public:
  /// Flying templates, chosen with equal chance.
  std::vector<eng::TemplateRef> barierTemplates;
  /// Spawn height band, world units: [minHeight, maxHeight).
  int maxHeight = 0;
  int minHeight = 0;
  /// Mean interval between spawns, seconds of play time.
  float spawnTime = 4;
  /// Spread divisor: intervals lie in [spawnTime / spawnTimeFault, 2 spawnTime - that]; 1
  /// gives a fixed interval, below 1 the range would be reversed (the spawner stays silent).
  float spawnTimeFault = 25;
  /// Every other copy is turned upside down, the first one included.
  bool isYMirrored = false;
  /// Nothing is made while bird 0, 1 or 2 is selected.
  bool notSpawnFor1 = false;
  bool notSpawnFor2 = false;
  bool notSpawnFor3 = false;
  /// Play-clock time of the next spawn.
  float nextSpawnTime = 0;
  /// Shortest and longest interval, computed at start.
  float minTime = 0;
  float maxTime = 0;
  /// Scale sign of the next mirrored copy (false: upside down).
  bool isMirror = false;

  /// Spawn x of every copy: just past the right edge of play.
  static constexpr float kSpawnX = 57;

  /// The interval bounds; a faulty spawner says so once here.
  void Start() override;
  void Update() override;
  void CheckContent(std::vector<std::string>& problems) const override;

  static void Describe(eng::TypeBuilder<FlyingSpawner>& t);

 private:
  void CalculateNextSpawnTime();
  bool HasTemplates() const { return !barierTemplates.empty(); }
  /// A fault below 1 (or not a number) would put the shortest interval past the longest.
  bool HasOrderedRange() const { return spawnTimeFault >= 1; }
  /// A mean interval of 0 or less (or not a number) would make a copy every frame.
  bool HasInterval() const { return spawnTime > 0; }
  /// What keeps this spawner silent (no templates, a reversed interval range, no interval);
  /// empty if none.
  std::vector<std::string> Faults() const;
  /// What the check refuses but the run lives with: empty template entries (their draws make
  /// nothing) and a band upside down (every copy at minHeight).
  std::vector<std::string> Flaws() const;
  /// True while the selected bird is one this spawner is silenced for.
  bool IsSilencedForBird() const;
};

}  // namespace skybird
