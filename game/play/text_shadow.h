// A drop shadow for a text label whose words code writes: the shadow repeats the label's text.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

/// On a dark Text drawn just under and behind `source`; keeps showing what `source` says, so
/// the pop-ups stay readable against a bright sky whatever number they show.
class TextShadow : public eng::Component {
 public:
  eng::Handle<eng::Text> source;

  void Awake() override { Copy(); }
  void Update() override { Copy(); }

  /// Takes the source's words now (they are also taken at every frame step).
  void Copy();

  static void Describe(eng::TypeBuilder<TextShadow>& t);
};

}  // namespace skybird
