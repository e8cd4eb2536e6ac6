// Generation-checked identities and weak handles for objects and components.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

/// Identity of a live engine thing: a slot index and the generation that slot had when the
/// thing was made. Once the thing goes, the slot's generation moves on and the id reads dead.
struct HandleId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< 0 never names a live thing.
  bool operator==(const HandleId&) const = default;
};

/// The slot table behind every HandleId. Main thread only.
class Liveness {
 public:
  static HandleId Acquire();
  static void Release(HandleId id);
  /// Inline: every use of a handle asks this, many times a frame. It reads a view of the table
  /// that is plain data (no guard of a function's static on each call), kept by Acquire.
  static bool Alive(HandleId id) {
    return id.index != 0 && id.index < view_.size && view_.live[id.index] &&
           view_.generation[id.index] == id.generation;
  }

 private:
  struct Slots {
    std::vector<std::uint32_t> generation{0};  // slot 0 is never handed out
    std::vector<std::uint32_t> live{0};
    std::vector<std::uint32_t> freeList;
  };
  // Made on first use, so things made while other files' statics start up find it ready.
  static Slots& Table() {
    static Slots s;
    return s;
  }
  struct View {
    const std::uint32_t* generation;
    const std::uint32_t* live;
    std::uint32_t size;
  };
  static inline constinit View view_{nullptr, nullptr, 0};
};

/// Base of everything a weak handle can name: it owns one HandleId for its whole life.
class Tracked {
 public:
  Tracked() : id_(Liveness::Acquire()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { Liveness::Release(id_); }
  HandleId handleId() const { return id_; }

 private:
  HandleId id_;
};

/// Weak reference to an Object or Component that can tell when its target is gone.
/// A removed target stays alive until the end of the frame in which its removal was asked.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : ptr_(target), id_(target ? target->handleId() : HandleId{}) {}
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  bool alive() const { return ptr_ && Liveness::Alive(id_); }
  T* get() const { return alive() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return alive(); }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Handle(); }

 private:
  T* ptr_ = nullptr;
  HandleId id_;
};

}  // namespace eng
