// Multicast hook: an ordered list of handlers, each bound to one object.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

/// Adding appends (duplicates allowed); removing takes out the last equal handler; invoking
/// runs a snapshot of the list in order, so handlers may add or remove handlers meanwhile.
/// A handler whose target has been removed from the game is skipped and dropped: a window
/// that went away can never be called back.
template <class... Args>
class Hook {
 public:
  /// Binds a member function of `target` (an Object or Component).
  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    handlers_.push_back(Make(target, method));
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...)) {
    const Handler probe = Make(target, method);
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->Same(probe)) {
        handlers_.erase(std::next(it).base());
        return;
      }
    }
  }
  /// Binds a callable to `owner`'s life under an explicit key; Remove(owner, key) takes it out.
  void Add(const Tracked* owner, std::string key, std::function<void(Args...)> fn) {
    handlers_.push_back({owner ? owner->handleId() : HandleId{}, owner != nullptr, owner,
                         std::type_index(typeid(void)), std::move(key), std::move(fn)});
  }
  void Remove(const Tracked* owner, const std::string& key) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->target == owner && it->key == key && it->methodType == typeid(void)) {
        handlers_.erase(std::next(it).base());
        return;
      }
    }
  }

  void Invoke(Args... args) {
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) {
      if (h.bound && !Liveness::Alive(h.targetId)) continue;
      h.fn(args...);
    }
    Prune();
  }

  std::size_t size() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }
  void Clear() { handlers_.clear(); }

 private:
  struct Handler {
    HandleId targetId;
    bool bound;
    const void* target;
    std::type_index methodType;
    std::string key;  // bytes of the member pointer, or the explicit key
    std::function<void(Args...)> fn;
    bool Same(const Handler& o) const {
      return target == o.target && methodType == o.methodType && key == o.key;
    }
  };

  template <class T>
  static Handler Make(T* target, void (T::*method)(Args...)) {
    std::string bytes(sizeof(method), '\0');
    std::memcpy(bytes.data(), &method, sizeof(method));
    return {target->handleId(),
            true,
            static_cast<const void*>(target),
            std::type_index(typeid(method)),
            std::move(bytes),
            [target, method](Args... a) { (target->*method)(a...); }};
  }

  void Prune() {
    std::erase_if(handlers_,
                  [](const Handler& h) { return h.bound && !Liveness::Alive(h.targetId); });
  }

  std::vector<Handler> handlers_;
};

}  // namespace eng
