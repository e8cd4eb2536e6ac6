// Floating pop-up that shows the points a hit paid.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

/// On the points pop-up template. The template's animation makes it rise and fade; the code
/// only writes the text and removes the pop-up 1.5 s after it starts.
class ScorePoints : public eng::Component {
 public:
  eng::Handle<eng::Text> text;

  /// "+count" for a gain, the plain number otherwise; the template's colour is kept.
  void Init(int count);

  void Start() override;

  static void Describe(eng::TypeBuilder<ScorePoints>& t);
};

}  // namespace skybird
