// Floating pop-up that shows the ammunition a hit paid or cost.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

/// On the ammunition pop-up template. Like ScorePoints, but anything that is not a gain is
/// shown in pure red so a loss reads at a glance.
class ShotPoints : public eng::Component {
 public:
  eng::Handle<eng::Text> text;

  /// "+count" in the template's colour for a gain; the plain number in red otherwise.
  void Init(int count);

  void Start() override;

  static void Describe(eng::TypeBuilder<ShotPoints>& t);
};

}  // namespace skybird
