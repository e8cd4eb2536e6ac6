// The second press area: while held, free climb boosts every 0.1 s.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace skybird {

/// On the second press area (its object's name contains "LeftClick").
class LeftClick : public eng::Component {
 public:
  /// The area is held.
  bool isPressed = false;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void OnPress() override;
  void OnRelease() override;

 private:
  eng::Routine Hold();
  eng::RoutineHandle hold_;
};

}  // namespace skybird
