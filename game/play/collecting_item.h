// A pickup that pays points and ammunition once, when the bird flies into it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"

namespace skybird {

/// Only the bird (tag exactly "Player") picks it up; droppings pass through.
class CollectingItem : public eng::Component {
 public:
  int points = 1;
  int bullets = 1;

  /// --check-content: what this component's rules need of the content.
  void CheckContent(std::vector<std::string>& problems) const override;
  void OnTriggerEnter(eng::Collider& other) override;

  static void Describe(eng::TypeBuilder<CollectingItem>& t);
};

}  // namespace skybird
