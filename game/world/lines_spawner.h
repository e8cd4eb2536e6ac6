// Chains scrolling segments end to start, for ever, while its scene is loaded.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"

namespace skybird {

class Line;

/// Lays the first segment at its own place, then each next one, drawn at random from its list,
/// at the right end of the one before, whenever that one asks.
class LinesSpawner : public eng::Component {
 public:
  /// Templates whose root carries a Line.
  std::vector<eng::TemplateRef> lineTemplatesList;
  /// The last segment laid, or none.
  eng::Handle<Line> previousLine;
  /// Scroll speed handed to every segment.
  float speed = 3;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void Start() override;

  static void Describe(eng::TypeBuilder<LinesSpawner>& t);

 private:
  /// Lays the next segment; each new segment calls it back through its onNextSpawning.
  void SpawnNext();
};

}  // namespace skybird
