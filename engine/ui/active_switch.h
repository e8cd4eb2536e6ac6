// Shows or hides an object from a button: the close control of a simple window.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {

class Object;

/// Operations for buttons: Show and Hide act on `target`, or on this object when it is not set.
class ActiveSwitch : public Component {
 public:
  Handle<Object> target;

  void Show();
  void Hide();

 private:
  Object& Target() const;
};

}  // namespace eng
