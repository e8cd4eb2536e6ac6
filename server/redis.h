// A Redis connection through hiredis: commands sent as argument vectors, never as built text.
#pragma once

#include <hiredis/hiredis.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skybird::server {

struct RedisUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// One reply: nil, an integer, a string (status and bulk alike), an error, or an array.
struct RedisReply {
  enum class Kind { Nil, Integer, String, Error, Array } kind = Kind::Nil;
  long long integer = 0;
  std::string text;
  std::vector<RedisReply> items;
};

class RedisConnection {
 public:
  /// ADDRESS: "host:port" or a unix socket path (starting with '/').
  explicit RedisConnection(std::string address) : address_(std::move(address)) {}
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  RedisReply Command(const std::vector<std::string>& args);
  /// Sends every command, then reads every reply (one round trip).
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);
  bool Ping();

 private:
  void Connect();
  void Drop();
  std::string address_;
  redisContext* ctx_ = nullptr;
};

}  // namespace skybird::server
