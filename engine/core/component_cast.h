// Finding a component by class, with each class's answer worked out once.
#pragma once

#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"

namespace eng {

/// dynamic_cast<T*>(c), remembering for each class of component met whether it is a T. Looking
/// components up by class is done every frame by many components, and a dynamic_cast that
/// misses walks the class graph comparing type names: most of what such a lookup cost. The
/// answers are kept per thread, so lookups on a loading thread need no lock.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    struct Known {
      const std::type_info* type;
      bool is;
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(*c);
    for (const Known& k : known)
      if (k.type == type) return k.is ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    known.push_back({type, t != nullptr});
    return t;
  }
}

}  // namespace eng
