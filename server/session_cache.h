// Sessions lately found in PostgreSQL, kept a short while so that a player's next requests on
// this instance are authenticated without a round trip to the database.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace skybird::server {

class SessionCache {
 public:
  /// Entries answer for TTL_MS after they were read (0: the cache is off); each of the shards
  /// holds at most CAPACITY / shards of them and starts again empty when full.
  SessionCache(int ttlMs, std::size_t capacity);

  /// The player of the session hashed TOKEN_HASH, when it was read less than the TTL ago and
  /// has not expired since.
  std::optional<long long> Find(const std::string& tokenHash);
  /// Where a database read starts: what it finds is kept only if no player was forgotten since.
  std::uint64_t Generation();
  void Keep(const std::string& tokenHash, long long player, long long expiresAt,
            std::uint64_t generation);
  /// Drops every session of PLAYER (its account was deleted).
  void ForgetPlayer(long long player);

 private:
  struct Entry {
    long long player;
    long long expiresAt;  ///< unix seconds
    std::chrono::steady_clock::time_point readAt;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
  };
  Shard& ShardOf(const std::string& tokenHash);

  std::chrono::milliseconds ttl_;
  std::size_t perShard_;
  std::array<Shard, 16> shards_;
  std::mutex generationMutex_;
  std::uint64_t generation_ = 0;
};

}  // namespace skybird::server
