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
    loaders_[typeid(T)] = [loader](const std::string& n,
                                   std::string& e) -> std::shared_ptr<const void> {
      return loader(n, e);
    };
  }
  bool HasLoader(std::type_index type) const { return loaders_.count(type) != 0; }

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
    cache_[{typeid(T), name}] = std::move(asset);
  }
  void Clear() { cache_.clear(); }

 private:
  std::map<std::type_index, RawLoader> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
};

}  // namespace eng
