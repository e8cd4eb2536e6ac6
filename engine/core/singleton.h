// Singleton accessor for process-wide and per-scene components.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace eng {

/// Gives T a static Instance(): the cached component while it still exists, otherwise the one
/// of type T found among the loaded scenes (then cached). nullptr when there is none.
///   class Data : public eng::Component, public eng::Singleton<Data> { ... };
template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (T* t = Cache().get()) return t;
    World* w = World::Current();
    if (!w) return nullptr;
    T* found = w->FindObjectOfType<T>(false);
    Cache() = Handle<T>(found);
    return found;
  }

 private:
  static Handle<T>& Cache() {
    static Handle<T> cached;
    return cached;
  }
};

}  // namespace eng
