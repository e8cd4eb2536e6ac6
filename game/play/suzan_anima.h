// The skater's deck, shown by her animation when she steps onto it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"

namespace eng {
class Object;
}

namespace skybird {

/// Beside the Character of the skater; her animation's event calls Action() to show the deck.
class SuzanAnima : public eng::Component {
 public:
  /// An inactive child object: the deck.
  eng::Handle<eng::Object> deck;

  /// Switches the deck on.
  void Action();

  static void Describe(eng::TypeBuilder<SuzanAnima>& t);
};

}  // namespace skybird
