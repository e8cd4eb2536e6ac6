// Named assets (sprites, clips, curves, fonts) loaded once by type-specific loaders.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace eng {

/// A reference to a loaded asset, as a component field holds it: the name it was asked by and
/// the shared asset. An empty Asset names nothing.
template <class T>
struct Asset {
  std::string name;
  std::shared_ptr<const T> ptr;
  explicit operator bool() const { return ptr != nullptr; }
  const T* operator->() const { return ptr.get(); }
  const T& operator*() const { return *ptr; }
  const T* get() const { return ptr.get(); }
};

/// Loads each asset the first time it is asked for and keeps it. Modules register a loader per
/// asset type; a name is what content files write (e.g. "sprites/bird.svg" or "bird").
class AssetLibrary {
 public:
  using RawLoader =
      std::function<std::shared_ptr<const void>(const std::string& name, std::string& error)>;

  template <class T>
  void SetLoader(std::function<std::shared_ptr<const T>(const std::string&, std::string&)> loader) {
    state_->loaders[typeid(T)] = [loader](const std::string& n,
                                   std::string& e) -> std::shared_ptr<const void> {
      return loader(n, e);
    };
  }
  bool HasLoader(std::type_index type) const { return state_->loaders.count(type) != 0; }

  /// The asset, or nullptr with `error` set (no loader, missing file, bad data).
  std::shared_ptr<const void> GetRaw(std::type_index type, const std::string& name,
                                     std::string& error);
  template <class T>
  Asset<T> Get(const std::string& name, std::string& error) {
    return {name, std::static_pointer_cast<const T>(GetRaw(typeid(T), name, error))};
  }
  /// Offers an already made asset under a name (tests, generated assets).
  template <class T>
  void Put(const std::string& name, std::shared_ptr<const T> asset) {
    state_->cache[{typeid(T), name}] = std::move(asset);
  }
  void Clear() { state_->cache.clear(); }
  /// From now on this library uses OTHER's loaders and assets, and both see what either loads:
  /// one process replaying many runs, each in a world of its own, loads every asset once.
  /// Assets are immutable once loaded, so what one world loaded plays the same in the next.
  void ShareWith(const AssetLibrary& other) { state_ = other.state_; }

 private:
  struct State {
    std::map<std::type_index, RawLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace eng
