// One segment of a chain of scrolling segments: asks once for its successor, then scrolls away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/hook.h"
#include "engine/core/type_registry.h"

namespace eng {
class Object;
}

namespace skybird {

/// Scrolls left at the game speed x xSpeed per second of game time. When its right end
/// (`finishX`) comes within x 45 it invokes onNextSpawning once, so the chain's spawner lays the
/// next segment at that end; it is removed once its right end has passed x -35.
class Line : public eng::Component {
 public:
  /// Removed when the right end is left of this x.
  int positionXToDestroy = -35;
  /// The successor is asked for when the right end is at or left of this x.
  int positionToSpawnNext = 45;
  /// The successor has been asked for.
  bool isNextSpawned = false;
  /// The segment's right-end marker, set on the template.
  eng::Handle<eng::Object> finishX;
  /// Whether this segment asks for a successor at all.
  bool isNeedSpawnNext = true;
  /// Scroll speed in units per second at game speed 1, set by the chain's spawner.
  float xSpeed = 0;
  /// Invoked once when the segment's end comes within reach.
  eng::Hook<> onNextSpawning;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Awake() override;
  void Update() override;

  static void Describe(eng::TypeBuilder<Line>& t);

 private:
  // Dumps show how many callbacks wait; content cannot add any.
  long long onNextSpawningCount() const { return static_cast<long long>(onNextSpawning.size()); }
  void ignoreOnNextSpawning(long long) {}
};

}  // namespace skybird
