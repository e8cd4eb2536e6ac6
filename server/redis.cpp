// hiredis calls: connect on first use and after a drop, with a short timeout.
#include "server/redis.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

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
  shas_.clear();
}

namespace {

const timeval kConnectTimeout{1, 0};
const char kSentinel[] = "sentinel:";

// "host:port" into its parts (port 6379 when none is given).
void Split(const std::string& address, std::string& host, int& port) {
  const std::size_t colon = address.rfind(':');
  host = address.substr(0, colon);
  port = colon == std::string::npos ? 6379 : std::atoi(address.c_str() + colon + 1);
}

// One command on a context of its own; nullopt when it fails.
std::optional<RedisReply> Ask(redisContext* ctx, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* raw = static_cast<redisReply*>(
      redisCommandArgv(ctx, static_cast<int>(argv.size()), argv.data(), lens.data()));
  if (!raw) return std::nullopt;
  RedisReply r = Convert(raw);
  freeReplyObject(raw);
  return r;
}

// Replies that say the instance cannot take the command now (a demoted primary, one still
// loading its data after a restart): the connection is dropped and the primary looked up again.
bool NotServing(const RedisReply& r) {
  return r.kind == RedisReply::Kind::Error &&
         (r.text.rfind("READONLY", 0) == 0 || r.text.rfind("LOADING", 0) == 0 ||
          r.text.rfind("MASTERDOWN", 0) == 0);
}

// The password Redis and its Sentinels ask for (SKYBIRD_REDIS_PASSWORD; none when unset): from
// the environment, so it is on no command line and in no log.
const std::string& Password() {
  static const std::string password = [] {
    const char* p = std::getenv("SKYBIRD_REDIS_PASSWORD");
    return std::string(p ? p : "");
  }();
  return password;
}

// Logs in on CTX when a password is set; false when it is refused.
bool Authenticate(redisContext* ctx) {
  if (Password().empty()) return true;
  const auto r = Ask(ctx, {"AUTH", Password()});
  return r && r->kind == RedisReply::Kind::String && r->text == "OK";
}

}  // namespace

bool RedisConnection::AskSentinels(std::string& host, int& port) {
  const std::size_t slash = address_.rfind('/');
  const std::string name = address_.substr(slash + 1);
  std::stringstream list(address_.substr(sizeof kSentinel - 1, slash - (sizeof kSentinel - 1)));
  for (std::string sentinel; std::getline(list, sentinel, ',');) {
    std::string h;
    int p = 0;
    Split(sentinel, h, p);
    redisContext* ctx = redisConnectWithTimeout(h.c_str(), p, kConnectTimeout);
    if (!ctx || ctx->err) {
      if (ctx) redisFree(ctx);
      continue;
    }
    redisSetTimeout(ctx, kConnectTimeout);
    const auto r = Authenticate(ctx) ? Ask(ctx, {"SENTINEL", "get-master-addr-by-name", name})
                                     : std::nullopt;
    redisFree(ctx);
    if (r && r->kind == RedisReply::Kind::Array && r->items.size() == 2) {
      host = r->items[0].text;
      port = std::atoi(r->items[1].text.c_str());
      return true;
    }
  }
  return false;
}

void RedisConnection::ConnectTo(const std::string& host, int port) {
  ctx_ = redisConnectWithTimeout(host.c_str(), port, kConnectTimeout);
}

void RedisConnection::Connect() {
  if (ctx_) return;
  const bool sentinel = address_.rfind(kSentinel, 0) == 0;
  if (sentinel) {
    std::string host;
    int port = 0;
    if (!AskSentinels(host, port)) throw RedisUnavailable("no Sentinel names the Redis primary");
    ConnectTo(host, port);
  } else if (!address_.empty() && address_[0] == '/') {
    ctx_ = redisConnectUnixWithTimeout(address_.c_str(), kConnectTimeout);
  } else {
    std::string host;
    int port = 0;
    Split(address_, host, port);
    ConnectTo(host, port);
  }
  if (!ctx_ || ctx_->err) {
    Drop();
    throw RedisUnavailable("Redis cannot be reached");
  }
  redisSetTimeout(ctx_, timeval{2, 0});
  if (!Authenticate(ctx_)) {
    Drop();
    throw RedisUnavailable("Redis refused the password (SKYBIRD_REDIS_PASSWORD)");
  }
  // A Sentinel's answer may lag a failover: only a primary is kept.
  if (sentinel) {
    const auto role = Ask(ctx_, {"ROLE"});
    if (!role || role->kind != RedisReply::Kind::Array || role->items.empty() ||
        role->items[0].text != "master") {
      Drop();
      throw RedisUnavailable("the Redis instance Sentinel named is not a primary yet");
    }
  }
  const auto info = Ask(ctx_, {"INFO", "server"});
  runId_.clear();
  if (info && info->kind == RedisReply::Kind::String) {
    const std::size_t at = info->text.find("run_id:");
    if (at != std::string::npos)
      runId_ = info->text.substr(at + 7, info->text.find_first_of("\r\n", at) - at - 7);
  }
}

std::string RedisConnection::RunId() {
  Connect();
  return runId_;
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
    if (!failed && std::none_of(replies.begin(), replies.end(), NotServing)) return replies;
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

RedisReply RedisConnection::Script(const char* script, const std::vector<std::string>& keysThenArgs,
                                   int keys) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = shas_.find(script);
    if (it == shas_.end()) {
      const RedisReply sha = Command({"SCRIPT", "LOAD", script});
      if (sha.kind != RedisReply::Kind::String) return sha;
      it = shas_.emplace(script, sha.text).first;
    }
    std::vector<std::string> args = {"EVALSHA", it->second, std::to_string(keys)};
    args.insert(args.end(), keysThenArgs.begin(), keysThenArgs.end());
    RedisReply r = Command(args);
    // Another instance than the one it was loaded into (a reconnect, a failover, a restart).
    if (r.kind == RedisReply::Kind::Error && r.text.rfind("NOSCRIPT", 0) == 0) {
      shas_.erase(script);
      continue;
    }
    return r;
  }
  std::vector<std::string> args = {"EVAL", script, std::to_string(keys)};
  args.insert(args.end(), keysThenArgs.begin(), keysThenArgs.end());
  return Command(args);
}

bool RedisConnection::Ping() {
  try {
    return Command({"PING"}).text == "PONG";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace skybird::server
