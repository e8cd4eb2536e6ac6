// A sharded map of token hashes: many request threads look up at once, each in one shard.
#include "server/session_cache.h"

#include <algorithm>
#include <ctime>
#include <functional>

namespace skybird::server {

SessionCache::SessionCache(int ttlMs, std::size_t capacity)
    : ttl_(ttlMs > 0 ? ttlMs : 0), perShard_(std::max<std::size_t>(1, capacity / 16)) {}

SessionCache::Shard& SessionCache::ShardOf(const std::string& tokenHash) {
  return shards_[std::hash<std::string>{}(tokenHash) % shards_.size()];
}

std::optional<long long> SessionCache::Find(const std::string& tokenHash) {
  if (ttl_.count() == 0) return std::nullopt;
  Shard& s = ShardOf(tokenHash);
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.entries.find(tokenHash);
  if (it == s.entries.end()) return std::nullopt;
  if (std::chrono::steady_clock::now() - it->second.readAt > ttl_ ||
      static_cast<long long>(std::time(nullptr)) >= it->second.expiresAt) {
    s.entries.erase(it);
    return std::nullopt;
  }
  return it->second.player;
}

std::uint64_t SessionCache::Generation() {
  std::lock_guard<std::mutex> lock(generationMutex_);
  return generation_;
}

void SessionCache::Keep(const std::string& tokenHash, long long player, long long expiresAt,
                        std::uint64_t generation) {
  if (ttl_.count() == 0) return;
  Shard& s = ShardOf(tokenHash);
  // The generation is checked under the shard's lock, which ForgetPlayer takes after counting
  // up: a read that began before a deletion is never kept after it.
  std::lock_guard<std::mutex> lock(s.mutex);
  if (Generation() != generation) return;
  if (s.entries.size() >= perShard_) s.entries.clear();
  s.entries[tokenHash] = Entry{player, expiresAt, std::chrono::steady_clock::now()};
}

void SessionCache::ForgetPlayer(long long player) {
  {
    std::lock_guard<std::mutex> lock(generationMutex_);
    ++generation_;
  }
  for (Shard& s : shards_) {
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.entries, [&](const auto& e) { return e.second.player == player; });
  }
}

}  // namespace skybird::server
