// A Redis connection through hiredis: commands sent as argument vectors, never as built text.
#pragma once

#include <hiredis/hiredis.h>

#include <map>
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
  /// ADDRESS: "host:port", a unix socket path (starting with '/'), or
  /// "sentinel:HOST:PORT,HOST:PORT,.../NAME": the primary that those Sentinels name NAME,
  /// asked again whenever the connection drops or the instance reached stops being a primary
  /// (after a failover), so the connection follows the promoted replica. With
  /// SKYBIRD_REDIS_PASSWORD set, every connection (to Redis and to a Sentinel) logs in with it.
  explicit RedisConnection(std::string address) : address_(std::move(address)) {}
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  RedisReply Command(const std::vector<std::string>& args);
  /// Sends every command, then reads every reply (one round trip).
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);
  /// Runs the Lua SCRIPT (a string that lives as long as the program) by its SHA-1, loading it
  /// once per instance reached: its text is not sent and parsed with every call.
  RedisReply Script(const char* script, const std::vector<std::string>& keysThenArgs, int keys);
  bool Ping();
  /// The run id of the instance reached: another one after a restart or a failover, when what
  /// the instance holds may have lost the last writes made before.
  std::string RunId();

 private:
  void Connect();
  void ConnectTo(const std::string& host, int port);
  void Drop();
  /// The primary's address as the first Sentinel that answers names it.
  bool AskSentinels(std::string& host, int& port);
  std::string address_;
  redisContext* ctx_ = nullptr;
  std::string runId_;
  std::map<const char*, std::string> shas_;  ///< scripts loaded into the instance reached
};

}  // namespace skybird::server
