// hiredis calls: connect on first use and after a drop, with a short timeout.
#include "server/redis.h"

#include <sys/time.h>

namespace skybird::server {

namespace {

RedisReply Convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::String;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      for (size_t i = 0; i < r->elements; ++i) out.items.push_back(Convert(r->element[i]));
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

RedisConnection::~RedisConnection() { Drop(); }

void RedisConnection::Drop() {
  if (ctx_) redisFree(ctx_);
  ctx_ = nullptr;
}

void RedisConnection::Connect() {
  if (ctx_) return;
  const timeval timeout{1, 0};
  if (!address_.empty() && address_[0] == '/') {
    ctx_ = redisConnectUnixWithTimeout(address_.c_str(), timeout);
  } else {
    const std::size_t colon = address_.rfind(':');
    const std::string host = address_.substr(0, colon);
    const int port = colon == std::string::npos ? 6379 : std::atoi(address_.c_str() + colon + 1);
    ctx_ = redisConnectWithTimeout(host.c_str(), port, timeout);
  }
  if (!ctx_ || ctx_->err) {
    Drop();
    throw RedisUnavailable("Redis cannot be reached");
  }
  redisSetTimeout(ctx_, timeval{2, 0});
}

std::vector<RedisReply> RedisConnection::Pipeline(
    const std::vector<std::vector<std::string>>& commands) {
  for (int attempt = 0;; ++attempt) {
    Connect();
    for (const auto& args : commands) {
      std::vector<const char*> argv;
      std::vector<size_t> lens;
      for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
      }
      redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    std::vector<RedisReply> replies;
    bool failed = false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      void* raw = nullptr;
      if (redisGetReply(ctx_, &raw) != REDIS_OK || !raw) {
        failed = true;
        break;
      }
      replies.push_back(Convert(static_cast<redisReply*>(raw)));
      freeReplyObject(raw);
    }
    if (!failed) return replies;
    Drop();
    // The commands sent here are reads and writes that can be repeated (ZADD GT, SET, INCR
    // of a rate window at worst counts a request twice).
    if (attempt == 0) continue;
    throw RedisUnavailable("Redis dropped the connection");
  }
}

RedisReply RedisConnection::Command(const std::vector<std::string>& args) {
  return Pipeline({args}).front();
}

bool RedisConnection::Ping() {
  try {
    return Command({"PING"}).text == "PONG";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace skybird::server
