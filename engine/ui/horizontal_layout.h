// A row of UI objects kept centred in their parent, whichever of them are shown.
#pragma once

#include "engine/core/component.h"

namespace eng {

/// Places the shown children (active, with a UiRect) side by side, `spacing` canvas units
/// apart, the row centred on this object's rectangle; hidden children take no room. Only each
/// child's anchoredPosition.x is written, from its drawn width (sizeDelta.x times its scale),
/// so a button hidden at run time leaves no gap and a lone one sits in the middle.
class HorizontalLayout : public Component {
 public:
  float spacing = 0;

  void OnEnable() override { Arrange(); }
  void Update() override { Arrange(); }
  /// Lays the row out now (it is also done every frame while enabled).
  void Arrange();
};

}  // namespace eng
