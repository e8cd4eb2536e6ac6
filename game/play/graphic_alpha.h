// Lets an animation fade a UI graphic without touching the colour code chose for it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_graphic.h"

namespace skybird {

/// A colour track would overwrite red, green and blue too (and so undo the red of a lost
/// ammunition pop-up); an animation that drives `alpha` instead changes only the alpha.
class GraphicAlpha : public eng::Component {
 public:
  /// The faded graphic; the first image or label on this object when not set.
  eng::Handle<eng::UiGraphic> graphic;

  float alpha() const { return alpha_; }
  /// Writes the alpha of the graphic's colour at once.
  void setAlpha(float a);

  void Awake() override;

  static void Describe(eng::TypeBuilder<GraphicAlpha>& t);

 private:
  float alpha_ = 1;
};

}  // namespace skybird
