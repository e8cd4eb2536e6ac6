// A marker that keeps its object alive across scene loads.
#pragma once

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace skybird {

/// At its start the object (with its root and all its children) is marked to survive scene loads.
class DontDestroy : public eng::Component {
 public:
  void Start() override;
};

}  // namespace skybird
