// Asset cache.
#include "engine/core/asset.h"

namespace eng {

std::shared_ptr<const void> AssetLibrary::GetRaw(std::type_index type, const std::string& name,
                                                 std::string& error) {
  auto key = std::make_pair(type, name);
  if (auto it = state_->cache.find(key); it != state_->cache.end()) return it->second;
  auto loader = state_->loaders.find(type);
  if (loader == state_->loaders.end()) {
    error = "no loader for this kind of asset";
    return nullptr;
  }
  auto asset = loader->second(name, error);
  // Failures are not cached: a fixed file is picked up on the next request.
  if (asset) state_->cache[key] = asset;
  return asset;
}

}  // namespace eng
