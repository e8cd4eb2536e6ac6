// Online service: the outbox, its retries, the session and the read calls, on one worker.
#include "platform/online/online_service.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "platform/common/serial_worker.h"
#include "platform/online/online_store.h"

namespace skybird::platform {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Keeps the game's writes in a stored outbox and sends them to the server one at a time, next to
// logins, direct calls and cached reads. Public methods hand their work to one SerialWorker, whose
// jobs own the session and outbox state, and results go back through MainThreadDispatcher. Pump
// takes the front item and Exchange sends it; the answer removes it, starts a new login, or sets
// nextTry and the Alarm, which pumps again later. The outbox waits until a first Login has
// succeeded.
constexpr double kFirstRetrySeconds = 1;
// The ceiling of the doubling in Backoff, before the random spread is applied.
constexpr double kMaxRetrySeconds = 60;

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Logs LINES on the main thread, as errors unless ERROR is false. An empty list posts nothing, so
// callers hand over their notes without looking whether a store call added any.
void PostLog(std::vector<std::string> lines, bool error = true) {
  if (lines.empty()) return;
  eng::MainThreadDispatcher::Get().Post([lines = std::move(lines), error] {
    for (const std::string& line : lines)
      error ? eng::Log::Error("online: " + line) : eng::Log::Info("online: " + line);
  });
}

// The error code and words of an error answer, for the log (never the request itself).
std::string Describe(const HttpResponse& r) {
  if (r.status == 0) return r.failure.empty() ? "no answer" : r.failure;
  std::string out = "HTTP " + std::to_string(r.status);
  // Parsed without exceptions: a body that is not JSON gives a discarded value, which is no
  // object, so a proxy's HTML page is logged as plain "HTTP 502".
  const Json doc = Json::parse(r.body, nullptr, false);
  if (doc.is_object() && doc.contains("error") && doc["error"].is_string())
    out += " " + doc["error"].get<std::string>();
  if (doc.is_object() && doc.contains("message") && doc["message"].is_string())
    out += ": " + doc["message"].get<std::string>().substr(0, 200);
  return out;
}

bool Ok(const HttpResponse& r) {
  return r.status >= 200 && r.status < 300;
}
// No answer, or one that says to come back later: the request is kept and sent again.
bool Transient(const HttpResponse& r) {
  // 401 is not among these, because waiting does not cure it: the answer handlers log in again
  // instead.
  return r.status == 0 || r.status == 429 || r.status >= 500;
}

// An entry of a board answer; false when it is not one.
bool ReadEntry(const Json& e, LeaderboardEntry& out) {
  if (!e.is_object()) return false;
  auto rank = e.find("rank");
  auto score = e.find("score");
  auto id = e.find("playerId");
  // The types are checked before get<>(), which would throw on a mismatch. The name is optional
  // and becomes empty when it is missing or not a string.
  if (rank == e.end() || !rank->is_number_integer() || score == e.end() ||
      !score->is_number_integer() || id == e.end() || !id->is_string())
    return false;
  out.rank = rank->get<int>();
  out.score = score->get<std::int64_t>();
  out.playerId = id->get<std::string>();
  auto name = e.find("name");
  out.name = name != e.end() && name->is_string() ? name->get<std::string>() : std::string();
  return true;
}

// Reads the "entries" array of DOC. Anything else, also a failed parse, gives an empty list, and a
// malformed entry is left out without losing its neighbours.
std::vector<LeaderboardEntry> ReadEntries(const Json& doc) {
  std::vector<LeaderboardEntry> out;
  auto list = doc.is_object() ? doc.find("entries") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) return out;
  for (const Json& e : *list) {
    LeaderboardEntry entry;
    if (ReadEntry(e, entry)) out.push_back(std::move(entry));
  }
  return out;
}

// The reverse of ReadEntries, used for the cached board: the keys must stay the ones ReadEntry
// looks for, or a saved board would read back empty.
Json EntriesJson(const std::vector<LeaderboardEntry>& entries) {
  Json out = Json::array();
  for (const LeaderboardEntry& e : entries)
    out.push_back({{"rank", e.rank}, {"playerId", e.playerId}, {"name", e.name}, {"score", e.score}});
  return out;
}

// Identifiers that go into a path: the fixed names of the game's configuration.
bool IsPathName(const std::string& s) {
  // The id is put into the URL unescaped, so a slash, dot, question mark or percent sign must not
  // get through. Empty ids and those over 64 characters fail as well.
  if (s.empty() || s.size() > 64) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

// A board name the server takes: 1 to 32 characters (UTF-8), none of them a control character.
bool IsBoardName(const std::string& s) {
  std::size_t characters = 0;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return false;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "Zoë" takes 4
    // bytes but counts as 3 characters.
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return characters >= 1 && characters <= 32;
}

/// Wakes the service at a given time: a thread on desktop, a browser timer on the web.
class Alarm {
 public:
  explicit Alarm(std::function<void()> ring) : ring_(std::move(ring)) {}
  ~Alarm() { Stop(); }
  /// Rings once at AT (an earlier setting stays when it is sooner). Any thread.
  void Set(Clock::time_point at) {
#ifdef __EMSCRIPTEN__
    // A later time changes nothing. When the alarm then rings before nextTry, SendNext sets it
    // again for the time still left.
    if (armed_ && due_ <= at) return;
    armed_ = true;
    due_ = at;
    const double ms = std::max(
        0.0, std::chrono::duration<double, std::milli>(at - Clock::now()).count());
    emscripten_set_timeout(
        [](void* self) {
          auto* alarm = static_cast<Alarm*>(self);
          if (!alarm->armed_ || Clock::now() < alarm->due_) return;
          alarm->armed_ = false;
          alarm->ring_();
        },
        ms, this);
#else
    std::lock_guard<std::mutex> lock(mutex_);
    // Once Stop has begun, no new thread may start: jobs the worker still finishes at exit can
    // call Set, and nobody would join that thread.
    if (stopping_) return;
    if (armed_ && due_ <= at) return;
    armed_ = true;
    due_ = at;
    // The thread is made at the first setting, so a service that never has to wait never starts
    // one.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
#endif
  }
  void Stop() {
#ifdef __EMSCRIPTEN__
    armed_ = false;  // the page's timers live as long as the page; this one then does nothing
#else
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex, so that Run cannot miss it between testing the flag and going to
      // sleep.
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
#endif
  }

 private:
#ifndef __EMSCRIPTEN__
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      // The predicate keeps a spurious wake-up from ringing early. Stop also makes it true, hence
      // the second look at stopping_ before ringing.
      if (wake_.wait_until(lock, due_, [this] { return stopping_ || due_ <= Clock::now(); })) {
        if (stopping_) break;
        // Disarmed before the ring, so that a Set made in answer to it counts as a new setting and
        // is not wiped afterwards.
        armed_ = false;
        // ring_ runs unlocked: it posts to the worker, whose jobs may call Set and need this
        // mutex.
        lock.unlock();
        ring_();
        lock.lock();
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stopping_ = false;
#endif
  std::function<void()> ring_;
  bool armed_ = false;
  Clock::time_point due_;
};

}  // namespace

/// Everything the worker works on. Members below `worker` are touched only by its jobs.
struct OnlineService::Core : std::enable_shared_from_this<Core> {
  // The members are initialised in the order they are declared, so `config` has to stay above
  // `store`, which takes its path from config.dataDir.
  Core(Config c, std::unique_ptr<HttpTransport> t)
      : config(std::move(c)),
        transport(std::move(t)),
        store(OnlineStore::FilePath(config.dataDir)),
        worker("online services"),
        alarm([this] { PostPump(); }) {}
  // The store is closed by hand, so that problems found while closing can still be collected and
  // logged. The service's destructor has stopped the worker by then.
  ~Core() {
    store.Close();
    PostLog(store.TakeCloseProblems());
  }

  Config config;
  std::unique_ptr<HttpTransport> transport;
  OnlineStore store;
  SerialWorker worker;
  Alarm alarm;

  // --- Worker state. ---
  std::string token;  // a secret: never logged, never stored
  std::string playerId;
  // Set when a login succeeds, and used by Relogin. While it is empty the service cannot renew a
  // session by itself.
  std::optional<DeviceLoginRequest> lastLogin;
  std::string userName;
  bool sending = false;      // an outbox item is under way
  bool pumping = false;      // Pump is running (an inline answer asks it to go on instead)
  // Set by a Pump call that arrives while `pumping` is true; the outer loop then makes another
  // pass.
  bool pumpAgain = false;
  bool relogging = false;    // the service's own login after an expired session
  Clock::time_point nextTry;  // no outbox item goes before this
  double retrySeconds = kFirstRetrySeconds;
  bool offline = false;  // the last try could not reach the server (logged once per outage)
  struct DeletionWatcher {
    std::function<void(AccountDeletion)> progress;
    std::function<void(const BackendError&)> failure;
  };
  std::vector<DeletionWatcher> deletionWatchers;  // the callers of a kept deletion
  std::mt19937 jitter{std::random_device{}()};

  std::string Url(const std::string& path) const { return config.url.base + path; }

  // Called by the alarm, off the worker, so it only posts the job. The weak pointer keeps a queued
  // job from holding the Core that owns the worker.
  void PostPump() {
    std::weak_ptr<Core> weak = weak_from_this();
    worker.Post([weak] {
      if (auto self = weak.lock()) self->Pump();
    });
  }

  /// Sends REQUEST; HANDLER runs with the answer on the worker: inside this call on desktop
  /// (so what a job sends is answered within it, also while the worker finishes at exit), as
  /// the worker's next job in the browser.
  void Exchange(HttpRequest request, std::function<void(Core&, const HttpResponse&)> handler) {
    // Send returns after the answer was handled, so HANDLER can be captured by reference here. The
    // browser branch has to move it into the callback, which outlives this call.
    if (transport->AnswersInline()) {
      transport->Send(request,
                      [this, &handler](HttpResponse response) { handler(*this, response); });
      return;
    }
    std::weak_ptr<Core> weak = weak_from_this();
    // The answer may come after the service is gone; the weak pointer then fails to lock and the
    // answer is dropped.
    transport->Send(request, [weak, handler = std::move(handler)](HttpResponse response) {
      auto self = weak.lock();
      if (!self) return;
      Core* core = self.get();
      // The answer came on the page's thread: it is handled as the worker's next job.
      core->worker.Post([weak, handler, response = std::move(response)] {
        if (auto alive = weak.lock()) handler(*alive, response);
      });
    });
  }

  // The wait before the next try: retrySeconds times a random 0.5 to 1.5, so that many devices do
  // not return at the same moment. retrySeconds then doubles up to the ceiling: 1, 2, 4, 8, 16,
  // 32, 60. The first wait is thus 0.5 to 1.5 seconds and a late one 30 to 90.
  std::chrono::duration<double> Backoff() {
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    const double wait = retrySeconds * spread(jitter);
    retrySeconds = std::min(retrySeconds * 2, kMaxRetrySeconds);
    return std::chrono::duration<double>(wait);
  }

  // nextTry holds back outbox items alone; logins and reads do not look at it.
  void WaitThenPump(std::chrono::duration<double> wait) {
    nextTry = Clock::now() + std::chrono::duration_cast<Clock::duration>(wait);
    alarm.Set(nextTry);
  }

  // Logs an outage once, with the number of kept requests. Further failures stay silent until
  // BackOnline clears the flag.
  void WentOffline(const std::string& why) {
    if (offline) return;
    offline = true;
    std::vector<std::string> notes;
    const std::int64_t pending = store.Pending(notes);
    notes.push_back("the server cannot be reached (" + why + "); " + std::to_string(pending) +
                    " request(s) kept for later");
    PostLog(std::move(notes), false);
  }

  void BackOnline() {
    // Reset before the test of `offline`, because a 429 lengthens the backoff without marking the
    // service offline.
    retrySeconds = kFirstRetrySeconds;
    if (!offline) return;
    offline = false;
    PostLog({"the server answers again"}, false);
  }

  // --- The deletion of the account. ---

  void TellDeletion(AccountDeletion state) {
    // Works on a copy, since the callbacks are moved out of it while the watchers stay registered
    // for later states. Done is the last state, so it clears the list.
    std::vector<DeletionWatcher> told = deletionWatchers;
    if (state == AccountDeletion::Done) deletionWatchers.clear();
    for (DeletionWatcher& w : told)
      if (w.progress)
        eng::MainThreadDispatcher::Get().Post([f = std::move(w.progress), state] { f(state); });
  }

  // Tells the watchers that the deletion failed and forgets them: each gets at most one failure
  // and nothing after it.
  void FailDeletion(const BackendError& error) {
    std::vector<DeletionWatcher> told;
    told.swap(deletionWatchers);
    for (DeletionWatcher& w : told)
      if (w.failure)
        eng::MainThreadDispatcher::Get().Post([f = std::move(w.failure), error] { f(error); });
  }

  /// The account is gone: its session with it. The next write logs in again (lastLogin is
  /// kept), which makes a fresh account.
  void Deleted(const OutboxItem& item, std::vector<std::string>& notes) {
    // The item goes before the session is cleared, so the next Pump cannot find this deletion
    // again and apply it to a newer account.
    store.Remove(item.id, notes);
    token.clear();
    playerId.clear();
    notes.push_back("the account and everything the server kept of it are deleted");
    PostLog(std::move(notes), false);
    TellDeletion(AccountDeletion::Done);
  }

  /// Says Waiting while a kept deletion cannot go now (no session, a pause before a retry).
  void TellWaitingUnlessSending() {
    // While the request is under way its answer will report the state, so nothing is said here.
    // After Done or a failure the watcher list is empty, which ends this too.
    if (sending || deletionWatchers.empty()) return;
    std::vector<std::string> notes;
    const bool kept = store.Deletion(notes).has_value();
    PostLog(std::move(notes));
    if (kept) TellDeletion(AccountDeletion::Waiting);
  }

  /// Sends the kept deletion ITEM, unless the account it is for is gone already: a login that
  /// found no account for the device made a new one, so a session of another player means the
  /// deletion was done (its answer lost to a kill or the network).
  void SendDeletion(OutboxItem item) {
    std::vector<std::string> notes;
    Json body = Json::parse(item.body, nullptr, false);
    if (!body.is_object()) body = Json::object();
    // Read as Json, not as a string, so that a missing or mistyped owner gives null or another
    // type here and no exception.
    const Json owner = body.value("playerId", Json());
    if (!owner.is_string() || owner.get<std::string>().empty()) {
      // Asked for before any login: it is for the account this session belongs to.
      body["playerId"] = playerId;
      item.body = body.dump();
      // Stored before the request goes out. If "p1" is deleted but the answer is lost, the repeat
      // gets 401 and the new login yields "p2"; the kept "p1" then shows that the deletion is
      // done, and "p2" is left alone.
      store.SetBody(item.id, item.body, notes);
    } else if (owner.get<std::string>() != playerId) {
      Deleted(item, notes);
      Pump();
      return;
    }
    PostLog(std::move(notes));
    sending = true;
    // The kept body stays on the device, where it records the owner. The server gets an empty body
    // and knows the account by the session token.
    HttpRequest http{"DELETE", Url(item.path), token, ""};
    Exchange(std::move(http), [item](Core& core, const HttpResponse& r) {
      core.sending = false;
      core.AnsweredDeletion(item, r);
    });
  }

  void AnsweredDeletion(const OutboxItem& item, const HttpResponse& r) {
    std::vector<std::string> notes;
    // 404 counts as success: the account is already gone, which is what the deletion was for.
    if (Ok(r) || r.status == 404) {
      BackOnline();
      Deleted(item, notes);
      Pump();
      return;
    }
    // The item stays in the outbox. After the new login Pump comes back to SendDeletion, which
    // compares the player ids.
    if (r.status == 401) {
      // The session went with the account (a repeat after a lost answer), or it ran out: the
      // login that follows tells which (a new player id, or the same one to delete again).
      Relogin();
      return;
    }
    if (Transient(r)) {
      if (r.status != 429) WentOffline(Describe(r));
      TellDeletion(AccountDeletion::Waiting);
      WaitThenPump(r.retryAfterSeconds >= 0 ? std::chrono::duration<double>(r.retryAfterSeconds)
                                            : Backoff());
      return;
    }
    // Another refusal would only be repeated, so the item is removed and the watchers are told.
    // Without the removal the outbox would offer the same deletion again.
    notes.push_back("the server refused to delete the account (" + Describe(r) + ")");
    store.Remove(item.id, notes);
    PostLog(std::move(notes));
    FailDeletion({BackendErrorCode::InvalidRequest, "DeleteAccount", Describe(r)});
    Pump();
  }

  // --- Login. ---

  void SendLogin(const DeviceLoginRequest& request,
                 std::function<void(Core&, const LoginOutcome&)> done) {
    Json body = {{"deviceId", request.deviceId}, {"createAccount", request.createAccount}};
    // A name outside the allowed form is left out, so that it cannot make the server refuse the
    // whole login.
    if (IsBoardName(userName)) body["userName"] = userName;
    HttpRequest http{"POST", Url("/v1/login"), "", body.dump()};
    // REQUEST is captured by value: Relogin passes lastLogin itself, and a successful answer
    // assigns lastLogin.
    Exchange(std::move(http), [request, done = std::move(done)](Core& core,
                                                                 const HttpResponse& r) {
      LoginOutcome out;
      out.error.call = "LoginWithDeviceId";
      const Json doc = Ok(r) ? Json::parse(r.body, nullptr, false) : Json();
      // Both fields must be strings before anything is stored, so a malformed success answer
      // leaves the earlier session and lastLogin untouched.
      if (Ok(r) && doc.is_object() && doc.value("token", Json()).is_string() &&
          doc.value("playerId", Json()).is_string()) {
        core.token = doc["token"].get<std::string>();
        core.playerId = doc["playerId"].get<std::string>();
        core.lastLogin = request;
        out.ok = true;
        out.result.playerId = core.playerId;
        const Json created = doc.value("newlyCreated", Json(false));
        out.result.newlyCreated = created.is_boolean() && created.get<bool>();
        core.BackOnline();
      } else if (Ok(r)) {
        out.error.code = BackendErrorCode::ServiceUnavailable;
        out.error.message = "the server's login answer is malformed";
      } else if (r.status == 404) {
        out.error.code = BackendErrorCode::AccountNotFound;
        out.error.message = Describe(r);
      } else if (r.status == 400) {
        out.error.code = BackendErrorCode::InvalidRequest;
        out.error.message = Describe(r);
      } else {
        out.error.code = BackendErrorCode::ServiceUnavailable;
        out.error.message = Describe(r);
        core.WentOffline(Describe(r));
      }
      // DONE must run before Pump: for the service's own login it clears `relogging`, and SendNext
      // does nothing while that is set.
      done(core, out);
      if (out.ok) core.Pump();
    });
  }

  /// After the server refused the session: log in again with the last request, then go on.
  void Relogin() {
    // Cleared even when no login can follow, so that later reads and calls stop using the refused
    // session. With a login already under way this call ends here, and that login serves both.
    token.clear();
    if (!lastLogin || relogging) return;
    relogging = true;
    SendLogin(*lastLogin, [](Core& core, const LoginOutcome& out) {
      core.relogging = false;
      if (!out.ok) {
        PostLog({"logging in again failed: " + out.error.message}, false);
        core.WaitThenPump(core.Backoff());
      }
    });
  }

  // --- The outbox. ---

  /// Sends the outbox, oldest first, while the server takes it. An answer that comes inside
  /// the send asks for the next item through pumpAgain, so a long outbox is a loop, not a
  /// recursion.
  void Pump() {
    // Reached when an answer handled inside SendNext pumps again. On desktop three accepted items
    // take four passes of the loop below, the last one finding the outbox empty. In the browser
    // SendNext returns before the answer, so the loop ends and the answer's own Pump carries on.
    if (pumping) {
      pumpAgain = true;
      return;
    }
    pumping = true;
    do {
      pumpAgain = false;
      SendNext();
    } while (pumpAgain);
    pumping = false;
  }

  void SendNext() {
    // One request of the outbox at a time, and none during a renewed login. Both handlers pump
    // again or set the alarm, so returning here loses nothing.
    if (sending || relogging) return;
    if (token.empty()) {
      if (lastLogin) Relogin();
      return;  // before the first login the outbox waits for it
    }
    if (Clock::now() < nextTry) {
      // The alarm may have rung for an earlier setting, so it is set again for the time that
      // remains.
      alarm.Set(nextTry);
      return;
    }
    std::vector<std::string> notes;
    std::optional<OutboxItem> item = store.Front(notes);
    PostLog(std::move(notes));
    if (!item) return;
    if (item->kind == "delete") return SendDeletion(std::move(*item));
    // Set before Exchange: on desktop the answer clears it inside that call, and setting it
    // afterwards would leave it true and block the outbox.
    sending = true;
    HttpRequest http{"POST", Url(item->path), token, item->body};
    // The handler gets its own copy of the item, because in the browser it runs after this
    // function has returned.
    Exchange(std::move(http), [item = *item](Core& core, const HttpResponse& r) {
      core.sending = false;
      core.Answered(item, r);
    });
  }

  void Answered(const OutboxItem& item, const HttpResponse& r) {
    std::vector<std::string> notes;
    if (Ok(r)) {
      // Removed before Pump, which would otherwise find the same item at the front. Until this
      // point the item stays stored, so a kill during the exchange leads to a repeat and not to a
      // loss.
      store.Remove(item.id, notes);
      if (item.kind == "score") {
        // The server's replay may already have judged it; a refused record is worth a line.
        const Json doc = Json::parse(r.body, nullptr, false);
        if (doc.is_object() && doc.value("status", Json()) == "rejected")
          notes.push_back("the server's replay did not confirm a height record (" +
                          doc.value("reason", std::string("no reason given")).substr(0, 200) +
                          ")");
      }
      PostLog(std::move(notes));
      BackOnline();
      Pump();
      return;
    }
    if (r.status == 401) {
      // The item is kept and goes out again with the new token once the login has succeeded.
      Relogin();
      return;
    }
    if (Transient(r)) {
      // A 429 is an answer from a working server, so it delays the outbox without being logged as
      // an outage.
      if (r.status != 429) WentOffline(Describe(r));
      // The server's own wait is used as it is, without spread and without doubling the backoff:
      // "Retry-After: 5" means 5 seconds. A negative value means the header was absent.
      const auto wait = r.retryAfterSeconds >= 0
                            ? std::chrono::duration<double>(r.retryAfterSeconds)
                            : Backoff();
      WaitThenPump(wait);
      return;
    }
    // Refused for what it is: sending it again would be refused again.
    notes.push_back("the server refused a kept " + item.kind + " request (" + Describe(r) +
                    "); it is dropped");
    store.Remove(item.id, notes);
    PostLog(std::move(notes));
    Pump();
  }

  // --- Reads. ---

  LeaderboardView LastSeenBoard(const LeaderboardQuery& query) {
    std::vector<std::string> notes;
    LeaderboardView view;
    view.source = ViewSource::LastSeen;
    view.playerId = playerId;
    // The key must match the one in SaveBoard. Each board has its own entry, so one board never
    // shows another's rows.
    if (auto cached = store.LoadCache("board:" + query.leaderboardId, notes)) {
      const Json doc = Json::parse(cached->first, nullptr, false);
      view.fetchedAt = cached->second;
      if (doc.is_object()) {
        view.top = ReadEntries(doc.value("top", Json::object()));
        view.around = ReadEntries(doc.value("around", Json::object()));
        const Json rank = doc.value("rank", Json());
        const Json score = doc.value("score", Json());
        if (rank.is_number_integer()) view.playerRank = rank.get<int>();
        if (score.is_number_integer()) view.playerScore = score.get<std::int64_t>();
        // The saved id stands in when there is no session, so the player's own row can still be
        // told apart offline.
        if (view.playerId.empty()) view.playerId = doc.value("playerId", std::string());
      }
    }
    view.ownBest = store.Best(query.leaderboardId, notes);
    PostLog(std::move(notes));
    return view;
  }

  void SaveBoard(const LeaderboardQuery& query, const LeaderboardView& view) {
    Json doc = {{"top", {{"entries", EntriesJson(view.top)}}},
                {"around", {{"entries", EntriesJson(view.around)}}},
                {"playerId", view.playerId}};
    // A missing rank or score is saved as null. LastSeenBoard accepts integers only, so it reads
    // back as absent and not as 0.
    doc["rank"] = view.playerRank ? Json(*view.playerRank) : Json();
    doc["score"] = view.playerScore ? Json(*view.playerScore) : Json();
    std::vector<std::string> notes;
    store.SaveCache("board:" + query.leaderboardId, doc.dump(), view.fetchedAt, notes);
    PostLog(std::move(notes));
  }

  // Gives one state per entry of IDS, in that order, also for ids the server does not list. DOC
  // may be null or malformed; then the unlocks of this device decide alone.
  AchievementsView AchievementsFrom(const Json& doc, const std::vector<std::string>& ids,
                                    ViewSource source) {
    std::vector<std::string> notes;
    const std::map<std::string, std::int64_t> local = store.Unlocks(notes);
    PostLog(std::move(notes));
    AchievementsView view;
    view.source = source;
    for (const std::string& id : ids) {
      AchievementState state{id, false, 0};
      auto list = doc.is_object() ? doc.find("achievements") : doc.end();
      if (doc.is_object() && list != doc.end() && list->is_array())
        for (const Json& a : *list)
          if (a.is_object() && a.value("id", Json()) == id &&
              a.value("unlocked", Json(false)) == true) {
            state.unlocked = true;
            const Json at = a.value("unlockedAt", Json());
            state.unlockedAt = at.is_number_integer() ? at.get<std::int64_t>() : 0;
          }
      // An unlock made here and not yet sent counts, with its own time.
      if (auto it = local.find(id); !state.unlocked && it != local.end()) {
        state.unlocked = true;
        state.unlockedAt = it->second;
      }
      view.achievements.push_back(state);
    }
    return view;
  }
};

std::shared_ptr<OnlineService> OnlineService::Create(Config config,
                                                     std::unique_ptr<HttpTransport> transport) {
  return std::shared_ptr<OnlineService>(
      new OnlineService(std::move(config), std::move(transport)));
}

OnlineService::OnlineService(Config config, std::unique_ptr<HttpTransport> transport)
    : config_(config),
      core_(std::make_shared<Core>(std::move(config),
                                   transport ? std::move(transport) : HttpTransport::Create())) {}

OnlineService::~OnlineService() {
  // The alarm goes first, so that it posts no new pump while the worker stops. The worker must be
  // stopped before core_ is released, because the jobs hold a plain pointer to it.
  core_->alarm.Stop();
  core_->worker.Stop();
}

std::string OnlineService::NewIdempotencyKey() {
  std::random_device rd;
  static const char kHex[] = "0123456789abcdef";
  std::string key;
  // 4 words of 8 hex digits make 32 characters, 128 random bits. Each word is written lowest digit
  // first: 0x12345678 becomes "87654321".
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t v = rd();
    for (int j = 0; j < 8; ++j) key += kHex[(v >> (4 * j)) & 0xf];
  }
  return key;
}

// DONE runs on the main thread, after a failure as well. A failed login is not repeated by itself;
// the caller has to ask again unless an earlier one succeeded.
void OnlineService::Login(const DeviceLoginRequest& request, const std::string& userName,
                          std::function<void(const LoginOutcome&)> done) {
  Core* core = core_.get();
  core->worker.Post([core, request, userName, done = std::move(done)] {
    // Kept for the service's own later logins too, which send the same name.
    core->userName = userName;
    core->SendLogin(request, [done](Core&, const LoginOutcome& out) {
      eng::MainThreadDispatcher::Get().Post([done, out] {
        if (done) done(out);
      });
    });
  });
}

void OnlineService::Enqueue(std::string kind, std::string path, Json body,
                            std::function<void(bool)> done) {
  // Made once and stored with the body, so each repeat of this request carries the same key and
  // the server can tell a repeat from a new write.
  body["idempotencyKey"] = NewIdempotencyKey();
  Core* core = core_.get();
  core->worker.Post([core, kind = std::move(kind), path = std::move(path), text = body.dump(),
                     done = std::move(done)] {
    std::vector<std::string> notes;
    const bool kept = core->store.Enqueue(kind, path, text, notes);
    if (!kept) notes.push_back("a " + kind + " request could not be kept; it is lost");
    PostLog(std::move(notes));
    // Reports whether the request was stored, not whether the server took it. It is posted before
    // the send starts, so the caller does not wait for the network.
    if (done) eng::MainThreadDispatcher::Get().Post([done, kept] { done(kept); });
    core->Pump();
  });
}

void OnlineService::EnqueueUnlock(const std::string& achievementId) {
  Core* core = core_.get();
  // Taken at the call and not in the job, so a busy worker does not shift the unlock time.
  const std::int64_t at = NowSeconds();
  const std::string key = NewIdempotencyKey();
  core->worker.Post([core, achievementId, at, key] {
    std::vector<std::string> notes;
    // Each bonus caught unlocks again; only the first unlock on this device is sent.
    const Json body = {{"idempotencyKey", key}};
    const bool added = core->store.AddUnlock(
        achievementId, at, "/v1/achievements/" + achievementId + "/unlock", body.dump(), notes);
    PostLog(std::move(notes));
    // A repeated unlock adds nothing to the outbox, so there is nothing new to send.
    if (added) core->Pump();
  });
}

// Asks for the account's deletion, or with FOLLOWONLY just reports on one already kept, for
// example after a restart. PROGRESS and FAILURE run on the main thread. When nothing is kept to
// follow, PROGRESS gets None and no watcher is registered.
void OnlineService::DeleteAccount(bool followOnly, std::function<void(AccountDeletion)> progress,
                                  std::function<void(const BackendError&)> failure) {
  Core* core = core_.get();
  core->worker.Post([core, followOnly, progress = std::move(progress),
                     failure = std::move(failure)] {
    std::vector<std::string> notes;
    if (followOnly) {
      const bool kept = core->store.Deletion(notes).has_value();
      PostLog(std::move(notes));
      if (!kept) {
        if (progress)
          eng::MainThreadDispatcher::Get().Post([progress] { progress(AccountDeletion::None); });
        return;
      }
    } else if (!core->store.KeepDeletion("/v1/account", Json::object().dump(), notes)) {
      notes.push_back("the deletion of the account could not be kept; nothing was deleted");
      PostLog(std::move(notes));
      if (failure)
        eng::MainThreadDispatcher::Get().Post([failure] {
          failure({BackendErrorCode::StorageFailed, "DeleteAccount",
                   "the request could not be kept on the device"});
        });
      return;
    } else {
      notes.push_back("the deletion of the account is kept; nothing else kept is sent");
      PostLog(std::move(notes), false);
    }
    // Registered before Pump, because on desktop the answer arrives inside Pump and would
    // otherwise find nobody to tell.
    core->deletionWatchers.push_back({progress, failure});
    core->Pump();
    // Answered inline (desktop), the exchange is over here: a deletion still kept waits.
    core->TellWaitingUnlessSending();
  });
}

// Records the score on the device alone, nothing is sent: it feeds the ownBest of the board views.
void OnlineService::NoteScore(const std::string& leaderboardId, std::int64_t score) {
  Core* core = core_.get();
  core->worker.Post([core, leaderboardId, score] {
    std::vector<std::string> notes;
    core->store.NoteScore(leaderboardId, score, notes);
    PostLog(std::move(notes));
  });
}

// Sends one request straight away, outside the outbox: it is neither stored nor repeated, and the
// caller gets the answer even when it is a failure.
void OnlineService::Call(std::string method, std::string path, std::string body,
                         std::function<void(const HttpResponse&)> done) {
  auto answer = [done = std::move(done)](HttpResponse r) {
    eng::MainThreadDispatcher::Get().Post([done, r = std::move(r)] {
      if (done) done(r);
    });
  };
  Core* core = core_.get();
  core->worker.Post([core, method = std::move(method), path = std::move(path),
                     body = std::move(body), answer] {
    if (core->token.empty()) {
      HttpResponse none;
      none.failure = "not logged in to the server";
      // Starts a new login for the benefit of later calls. This one is still answered with status
      // 0 and is not held back for the login.
      if (core->lastLogin && !core->relogging) core->Relogin();
      answer(std::move(none));
      return;
    }
    HttpRequest http{method, core->Url(path), core->token, body};
    core->Exchange(std::move(http), [answer](Core& core, const HttpResponse& r) {
      // The session is renewed but the 401 is still handed to the caller, who decides whether to
      // call again.
      if (r.status == 401) core.Relogin();
      else if (Transient(r) && r.status != 429) core.WentOffline(Describe(r));
      else if (Ok(r)) core.BackOnline();
      answer(r);
    });
  });
}

// Makes up to two reads: the top rows, which need no session, then the rows around the player. If
// the first fails the last seen board is the answer; if the second fails the fresh top rows are
// still shown. DONE runs on the main thread.
void OnlineService::LoadLeaderboard(const LeaderboardQuery& query,
                                    std::function<void(const LeaderboardView&)> done) {
  auto answer = [done](LeaderboardView view) {
    eng::MainThreadDispatcher::Get().Post([done, view = std::move(view)] {
      if (done) done(view);
    });
  };
  if (!IsPathName(query.leaderboardId)) {
    eng::Log::Warning("online: a board read for a malformed leaderboard id is answered empty");
    LeaderboardView empty;
    empty.source = ViewSource::LastSeen;
    answer(std::move(empty));
    return;
  }
  Core* core = core_.get();
  core->worker.Post([core, query, answer] {
    const std::string board = "/v1/leaderboards/" + query.leaderboardId;
    // Brings the count into 1 to 100: 0 asks for 1 row and 500 for 100.
    const int top = std::clamp(query.topCount, 1, 100);
    HttpRequest http{"GET", core->Url(board + "/top?count=" + std::to_string(top)), "", ""};
    core->Exchange(std::move(http), [query, answer, board](Core& core, const HttpResponse& r) {
      if (!Ok(r)) {
        if (Transient(r)) core.WentOffline(Describe(r));
        answer(core.LastSeenBoard(query));
        return;
      }
      LeaderboardView view;
      view.source = ViewSource::Service;
      view.fetchedAt = NowSeconds();
      view.playerId = core.playerId;
      view.top = ReadEntries(Json::parse(r.body, nullptr, false));
      std::vector<std::string> notes;
      view.ownBest = core.store.Best(query.leaderboardId, notes);
      PostLog(std::move(notes));
      // Without a session the server cannot know the player, so the rows around them are not asked
      // for.
      if (core.token.empty()) {
        core.SaveBoard(query, view);
        answer(std::move(view));
        return;
      }
      const int around = std::clamp(query.aroundCount, 0, 25);
      HttpRequest next{"GET", core.Url(board + "/around?count=" + std::to_string(around)),
                       core.token, ""};
      // `mutable`, because the handler completes its own copy of the view with the player's rows,
      // rank and score.
      core.Exchange(std::move(next), [query, answer, view](Core& core,
                                                           const HttpResponse& r2) mutable {
        if (Ok(r2)) {
          const Json doc = Json::parse(r2.body, nullptr, false);
          view.around = ReadEntries(doc);
          if (doc.is_object() && doc.value("rank", Json()).is_number_integer())
            view.playerRank = doc["rank"].get<int>();
          if (doc.is_object() && doc.value("score", Json()).is_number_integer())
            view.playerScore = doc["score"].get<std::int64_t>();
        } else if (r2.status == 401) {
          core.Relogin();
        }
        core.SaveBoard(query, view);
        answer(std::move(view));
      });
    });
  });
}

void OnlineService::LoadAchievements(const std::vector<std::string>& ids,
                                     std::function<void(const AchievementsView&)> done) {
  auto answer = [done](AchievementsView view) {
    eng::MainThreadDispatcher::Get().Post([done, view = std::move(view)] {
      if (done) done(view);
    });
  };
  Core* core = core_.get();
  core->worker.Post([core, ids, answer] {
    // The fallback for a missing session and for a failed read. With no cached answer DOC is null,
    // and AchievementsFrom then reports just the unlocks of this device.
    auto lastSeen = [ids](Core& core) {
      std::vector<std::string> notes;
      auto cached = core.store.LoadCache("achievements", notes);
      PostLog(std::move(notes));
      const Json doc = cached ? Json::parse(cached->first, nullptr, false) : Json();
      return core.AchievementsFrom(doc, ids, ViewSource::LastSeen);
    };
    if (core->token.empty()) {
      answer(lastSeen(*core));
      return;
    }
    HttpRequest http{"GET", core->Url("/v1/achievements"), core->token, ""};
    core->Exchange(std::move(http), [ids, answer, lastSeen](Core& core, const HttpResponse& r) {
      const Json doc = Ok(r) ? Json::parse(r.body, nullptr, false) : Json();
      // A success whose body is not a JSON object counts as a failed read, so it cannot overwrite
      // the cached answer.
      if (!Ok(r) || !doc.is_object()) {
        if (Transient(r)) core.WentOffline(Describe(r));
        if (r.status == 401) core.Relogin();
        answer(lastSeen(core));
        return;
      }
      std::vector<std::string> notes;
      // The server's answer is saved as it came. Local unlocks are merged again at each read, so
      // the cache never holds an unlock the server did not report.
      core.store.SaveCache("achievements", r.body, NowSeconds(), notes);
      PostLog(std::move(notes));
      answer(core.AchievementsFrom(doc, ids, ViewSource::Service));
    });
  });
}

void OnlineService::WaitIdle() {
  // An answer posts a follow-up job: wait until a pass finds nothing left.
  for (int i = 0; i < 64 && core_->worker.pending() > 0; ++i) core_->worker.WaitIdle();
  core_->worker.WaitIdle();
}

std::int64_t OnlineService::PendingWrites() {
  Core* core = core_.get();
  // Asked on the worker, which owns the store; the caller blocks until the count is there.
  return core->worker.Ask([core] {
    std::vector<std::string> notes;
    const std::int64_t n = core->store.Pending(notes);
    PostLog(std::move(notes));
    return n;
  });
}

bool OnlineService::LoggedIn() {
  Core* core = core_.get();
  return core->worker.Ask([core] { return !core->token.empty(); });
}

void OnlineService::RetryNow() {
  Core* core = core_.get();
  core->worker.Post([core] {
    // The zero time point lies in the past, so SendNext does not wait. retrySeconds stays as it
    // is: if this try fails too, the backoff goes on from where it was.
    core->nextTry = {};
    core->Pump();
  });
}

}  // namespace skybird::platform
