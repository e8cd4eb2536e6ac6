// Profile transfer: save with a code, peek, agree, link, replace in one step, log in again.
#include "game/services/profile_transfer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <random>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device_id.h"
#include "engine/storage/prefs_store.h"
#include "game/profile/data.h"
#include "game/profile/profile_document.h"
#include "game/services/backend_manager.h"

namespace skybird {

namespace {

using Json = nlohmann::json;

const eng::TypeRegistration<ProfileTransfer> kReg("ProfileTransfer",
                                                  [](auto& t) { ProfileTransfer::Describe(t); });

/// Seconds between tries of a noted transfer while the server cannot answer it.
constexpr double kResumeRetrySeconds = 5;

// Wall-clock time in whole seconds. The deadlines codeExpiresAt_ and waitUntil_ are both measured
// on it, so changing the device's clock shifts the countdowns.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// The fault tests' kill points: SKYBIRD_TRANSFER_KILL_AT names one ("staged", "linked",
/// "replaced"), and the process dies there as a phone's would, with nothing cleaned up.
void KillPoint(const char* point) {
#ifndef __EMSCRIPTEN__
  // getenv gives null when the variable is not set, and then each kill point does nothing.
  const char* at = std::getenv("SKYBIRD_TRANSFER_KILL_AT");
  if (at && std::string(at) == point) {
    eng::Log::Info(std::string("profile transfer: killed at \"") + point + "\" (fault test)");
    std::raise(SIGKILL);
  }
#else
  (void)point;
#endif
}

// Makes the key that names one transfer to the server. Four random 32-bit draws give eight hex
// digits each, lowest four bits first, so 0x1234abcd is written "dcba4321"; the result is "link-"
// and 32 digits.
std::string NewKey() {
  std::random_device rd;
  static const char kHex[] = "0123456789abcdef";
  std::string key = "link-";
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t v = rd();
    for (int j = 0; j < 8; ++j) key += kHex[(v >> (4 * j)) & 0xf];
  }
  return key;
}

eng::PrefsStore& Store() { return Data::Store(); }

/// DOC with this device's own keys in place of any it carries.
Json WithDeviceKeys(Json doc) {
  // erase returns the next element, so the iterator moves on by itself only when nothing was
  // erased; otherwise an entry would be skipped.
  for (auto it = doc.begin(); it != doc.end();) {
    if (IsDeviceKey(it.key()))
      it = doc.erase(it);
    else
      ++it;
  }
  // Added after the erasing, so a device key that only the incoming document had is gone, and the
  // ones this device has keep their local values.
  const Json local = Store().ToJson();
  for (auto it = local.begin(); it != local.end(); ++it)
    if (IsDeviceKey(it.key())) doc[it.key()] = *it;
  return doc;
}

}  // namespace

void ProfileTransfer::Describe(eng::TypeBuilder<ProfileTransfer>& t) {
  t.field("state", &ProfileTransfer::state)
      .field("failure", &ProfileTransfer::failure)
      .field("code", &ProfileTransfer::code)
      .field("secondsLeft", &ProfileTransfer::secondsLeft)
      .field("waitSeconds", &ProfileTransfer::waitSeconds)
      .field("typed", &ProfileTransfer::typed)
      .field("localStars", &ProfileTransfer::localStars)
      .field("localCoins", &ProfileTransfer::localCoins)
      .field("localBirds", &ProfileTransfer::localBirds)
      .field("offerStars", &ProfileTransfer::offerStars)
      .field("offerCoins", &ProfileTransfer::offerCoins)
      .field("offerBirds", &ProfileTransfer::offerBirds)
      .op("SaveToAccount", &ProfileTransfer::SaveToAccount)
      .op("EnterCode", &ProfileTransfer::EnterCode)
      .op("TypeDigit", &ProfileTransfer::TypeDigit)
      .op("EraseDigit", &ProfileTransfer::EraseDigit)
      .op("SubmitTyped", &ProfileTransfer::SubmitTyped)
      .op("Confirm", &ProfileTransfer::Confirm)
      .op("Cancel", &ProfileTransfer::Cancel);
}

void ProfileTransfer::Awake() { world().DontDestroyOnLoad(&object()); }

// Each frame refreshes the countdowns from their deadlines rather than subtracting frame time, so
// a slow or suspended game still shows the right remainder. It then waits for the moment a noted
// transfer can be resumed.
void ProfileTransfer::Update() {
  // Held at zero once the deadline has passed; the state stays "code" until another operation
  // changes it.
  if (state == "code") secondsLeft = static_cast<int>(std::max<std::int64_t>(0, codeExpiresAt_ - NowSeconds()));
  if (state == "failed" && failure == "too-many" && waitSeconds > 0)
    waitSeconds = static_cast<int>(std::max<std::int64_t>(0, waitUntil_ - NowSeconds()));
  // A transfer noted before the last run ended is finished (or dropped) once the profile is
  // loaded and the device logged in.
  if (resumeChecked_) return;
  const BackendManager* backend = BackendManager::Instance();
  const Data* data = Data::Instance();
  // Returning before the flag is set makes the next frame look again, for as long as the profile
  // or the login is not ready.
  if (!backend || !data || !data->started() || !backend->isLoggedIn()) return;
  // Set before Resume, so this check starts at most one resume per component; further tries come
  // from ResumeLater.
  resumeChecked_ = true;
  if (Store().PendingReplacement()) Resume();
}

// The error is null when the problem was found on the device rather than reported by the backend;
// such callers write their own log line where one is needed.
void ProfileTransfer::Fail(const std::string& why, const platform::BackendError* error) {
  state = "failed";
  failure = why;
  if (error) eng::Log::Warning("profile transfer: " + error->Report());
}

namespace {

/// The window's word for a failed call.
std::string FailureOf(const platform::BackendError& e) {
  // These words are also read by code: Update counts the wait down only under "too-many". Codes
  // not listed here count as "offline".
  switch (e.code) {
    case platform::BackendErrorCode::NotAvailable: return "no-server";
    case platform::BackendErrorCode::CodeRefused: return "wrong-code";
    case platform::BackendErrorCode::TooManyTries: return "too-many";
    case platform::BackendErrorCode::InvalidRequest: return "refused";
    default: return "offline";
  }
}

}  // namespace

// Sends the whole profile document and gets back a code to type on another device. The document is
// turned into text at the call, so progress made while the request is under way is not part of
// what is saved.
void ProfileTransfer::SaveToAccount() {
  if (busy()) return;
  const Data* data = Data::Instance();
  if (!data || !data->started()) {
    Fail("storage");
    eng::Log::Warning("profile transfer: the profile is not loaded yet; nothing to save");
    return;
  }
  state = "saving";
  failure.clear();
  code.clear();
  // The answer can arrive after this component is destroyed, so the callbacks hold a handle and
  // look it up again instead of capturing the raw pointer.
  const eng::Handle<ProfileTransfer> self(this);
  platform::BackendClient::Shared().SaveProfileWithCode(
      ProfileDocument(Store()).dump(),
      [self](const platform::ProfileCode& c) {
        ProfileTransfer* t = self.get();
        if (!t) return;
        t->code = c.code;
        // The device's own clock counts the minutes down: the server's may differ from it.
        t->codeExpiresAt_ = NowSeconds() + (c.expiresIn > 0 ? c.expiresIn : 600);
        // Computed from the deadline just set, so the first number shown agrees with what Update
        // works out later. An answer without a positive lifetime counts as 600 seconds.
        t->secondsLeft = static_cast<int>(t->codeExpiresAt_ - NowSeconds());
        t->state = "code";
        eng::Log::Info("profile transfer: the profile is saved to the account (version " +
                       std::to_string(c.version) + "); its code works for " +
                       std::to_string(t->secondsLeft) + " s");
      },
      [self](const platform::BackendError& e) {
        if (ProfileTransfer* t = self.get()) t->Fail(FailureOf(e), &e);
      });
}

// Looks up what a code offers without changing the profile. Spaces are dropped first, so "12 34"
// is read as "1234"; other separators make the code wrong.
void ProfileTransfer::EnterCode(const std::string& entered) {
  if (busy()) return;
  std::string digits;
  for (char c : entered)
    if (c != ' ') digits += c;
  failure.clear();
  // A code of the wrong length or with anything but digits fails here, without a call to the
  // backend.
  if (digits.size() != kCodeDigits ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    Fail("wrong-code");
    return;
  }
  state = "checking";
  // Kept for Confirm, which must link with the code whose offer the player saw, even if the typed
  // digits have changed since.
  offerCode_ = digits;
  const eng::Handle<ProfileTransfer> self(this);
  platform::BackendClient::Shared().PeekProfileCode(
      digits,
      [self](const platform::ProfileOffer& offer) {
        if (ProfileTransfer* t = self.get()) t->OnOffer(offer);
      },
      [self](const platform::BackendError& e) {
        ProfileTransfer* t = self.get();
        if (!t) return;
        t->Fail(FailureOf(e), &e);
        if (e.code == platform::BackendErrorCode::TooManyTries) {
          // Without a positive wait from the server, 600 seconds are assumed. The deadline is
          // stored beside the number because Update recomputes the seconds from it.
          t->waitSeconds = e.retryAfterSeconds > 0 ? static_cast<int>(e.retryAfterSeconds) : 600;
          t->waitUntil_ = NowSeconds() + t->waitSeconds;
        }
      });
}

void ProfileTransfer::TypeDigit(int digit) {
  // The digit comes from outside through the registered operation, so its range is checked before
  // the character arithmetic: 7 becomes '7', while 10 would give ':'.
  if (busy() || digit < 0 || digit > 9 || typed.size() >= kCodeDigits) return;
  typed += static_cast<char>('0' + digit);
}

void ProfileTransfer::EraseDigit() {
  if (!busy() && !typed.empty()) typed.pop_back();
}

void ProfileTransfer::SubmitTyped() { EnterCode(typed); }

// Shows both profiles side by side for the player to choose; nothing is stored until Confirm.
// Parsing with exceptions off turns broken text into a discarded value, so the document has to
// pass the check before it is summarized.
void ProfileTransfer::OnOffer(const platform::ProfileOffer& offer) {
  const Json doc = Json::parse(offer.document, nullptr, false);
  std::string why;
  if (!CheckProfileDocument(doc, why)) {
    eng::Log::Error("profile transfer: the account's profile is refused: " + why +
                    "; nothing was changed");
    Fail("bad-profile");
    return;
  }
  // Both sides go through the same Summarize, so the numbers in the window can be compared. The
  // local one is read from the store at this moment.
  const ProfileSummary mine = Summarize(ProfileDocument(Store()));
  const ProfileSummary theirs = Summarize(doc);
  localStars = mine.stars;
  localCoins = mine.coins;
  localBirds = mine.birds;
  offerStars = theirs.stars;
  offerCoins = theirs.coins;
  offerBirds = theirs.birds;
  state = "confirm";
}

// Writes the note, then sends the link request; the profile itself is replaced later, in OnLinked.
// It acts only on a shown offer or on a failed transfer that still has its key.
void ProfileTransfer::Confirm() {
  // Also after a link the server could not answer: the same key and code again.
  const bool again = state == "failed" && !linkKey_.empty();
  if (state != "confirm" && !again) return;
  // A repeat keeps its key, so the server can tell it is the same transfer and not a second one.
  if (!again) {
    linkKey_ = NewKey();
    // Noted before the request goes out, so a kill from here on is finished by the next start.
    if (!Store().SetPendingReplacement(Json{{"key", linkKey_}}.dump())) {
      // The key must go too: "failed" with a key left would make the next Confirm look like a
      // repeat and send a link that was never noted.
      linkKey_.clear();
      Fail("storage");
      eng::Log::Error("profile transfer: the transfer could not be noted on the device; nothing "
                      "was changed");
      return;
    }
  }
  KillPoint("staged");
  Link(offerCode_, linkKey_);
}

// Shared by Confirm and Resume. The key is passed along with the code so that a request sent
// twice, even across two runs, names the same transfer.
void ProfileTransfer::Link(const std::string& withCode, const std::string& key) {
  state = "linking";
  failure.clear();
  const eng::Handle<ProfileTransfer> self(this);
  platform::BackendClient::Shared().LinkWithProfileCode(
      withCode, key,
      [self](const platform::ProfileOffer& offer) {
        if (ProfileTransfer* t = self.get()) t->OnLinked(offer);
      },
      [self](const platform::BackendError& e) {
        if (ProfileTransfer* t = self.get()) t->OnLinkFailed(e);
      });
}

void ProfileTransfer::OnLinkFailed(const platform::BackendError& error) {
  // Separates a clear no from an unknown outcome. After any other error the link may have been
  // made with only the answer lost, so the note and the key are kept for another try.
  const bool refused = error.code == platform::BackendErrorCode::CodeRefused ||
                       error.code == platform::BackendErrorCode::InvalidRequest ||
                       error.code == platform::BackendErrorCode::TooManyTries;
  if (refused) {
    // The server made no link: the note goes, and the profile stays as it is.
    Store().SetPendingReplacement(std::nullopt);
    // With the key gone, a Confirm in the "failed" state does nothing, and the player has to enter
    // a code again.
    linkKey_.clear();
    if (resuming_)
      eng::Log::Info("profile transfer: the transfer noted before was not made (" +
                     error.message + "); the profile stays as it is");
  }
  // Copied before the reset, because the choice below still needs to know whether this attempt
  // came from a note.
  const bool wasResuming = resuming_;
  resuming_ = false;
  // Logs the error in both cases. For a resumed transfer that is over or has no server, the state
  // is then set back to "idle", as the player did not ask for anything in this run.
  Fail(FailureOf(error), &error);
  if (wasResuming) {
    // Tried again while the server cannot answer; a game without one keeps the note for a
    // start that has one.
    if (!refused && error.code != platform::BackendErrorCode::NotAvailable)
      StartRoutine(ResumeLater(kResumeRetrySeconds));
    else
      state = "idle";
  }
}

// Finishes a transfer, whether just confirmed or resumed: checks the document, replaces the stored
// profile, reloads it and logs in again. The store is written only after the check has passed.
void ProfileTransfer::OnLinked(const platform::ProfileOffer& offer) {
  KillPoint("linked");
  resuming_ = false;
  const Json doc = Json::parse(offer.document, nullptr, false);
  std::string why;
  if (!CheckProfileDocument(doc, why)) {
    // Changed on the account since the player saw it, into something this game cannot read:
    // the device's own profile stays.
    eng::Log::Error("profile transfer: the account's profile is refused: " + why +
                    "; the profile on this device stays as it is");
    // Dropped because the transfer is over: a note left here would make the next start resume a
    // transfer that has already been refused.
    Store().SetPendingReplacement(std::nullopt);
    linkKey_.clear();
    Fail("bad-profile");
    return;
  }
  // The device's own keys are put back into the document before it is stored, so they survive the
  // replacement. On failure the note and the key stay, which lets Confirm or the next start try
  // again.
  if (!Store().ReplaceAll(WithDeviceKeys(doc), why)) {
    eng::Log::Error("profile transfer: the profile could not be replaced (" + why +
                    "); it stays as it was, and the next start tries again");
    Fail("storage");
    return;
  }
  linkKey_.clear();
  KillPoint("replaced");
  eng::Log::Info("profile transfer: the profile of account " + offer.playerId + " (version " +
                 std::to_string(offer.version) + ") replaced the one on this device");
  Data* data = Data::Instance();
  // Reloaded before BoardName is asked below, so the login carries the name of the new profile and
  // not of the replaced one.
  if (data) data->ReloadProfile();
  // From now on this device is the account's: a fresh session says so to the server.
  platform::BackendClient& client = platform::BackendClient::Shared();
  if (client.WantsUserName() && data) client.SetUserName(data->BoardName());
  platform::DeviceLoginRequest request;
  request.deviceId = eng::DeviceId::Current();
  request.createAccount = true;
  // These callbacks only log and touch no member, so they need no handle to the component.
  client.LoginWithDeviceId(
      request,
      [](const platform::LoginResult& r) {
        eng::Log::Info("profile transfer: logged in again, as account " + r.playerId);
      },
      [](const platform::BackendError& e) {
        eng::Log::Warning("profile transfer: logging in again failed (" + e.Report() +
                          "); the next start logs in as the joined account");
      });
  // Set without waiting for the login's answer: the profile is already replaced, and a failed
  // login does not undo that.
  state = "done";
  failure.clear();
  code.clear();
  typed.clear();
}

// Picks up a transfer from the note on the device. It is called by Update after the first login
// and by ResumeLater after a pause.
void ProfileTransfer::Resume() {
  const Json note = Json::parse(Store().PendingReplacement().value_or(""), nullptr, false);
  // is_object comes first because value() throws on anything but an object. A missing key gives
  // null, which is not a string, so it is handled like unreadable text.
  if (!note.is_object() || !note.value("key", Json()).is_string()) {
    eng::Log::Error("profile transfer: a noted transfer cannot be read; it is dropped and the "
                    "profile stays as it is");
    Store().SetPendingReplacement(std::nullopt);
    return;
  }
  // The note holds the key but not the code, so a transfer from an earlier run is continued by its
  // key.
  linkKey_ = note["key"].get<std::string>();
  // Set before Link, because OnLinkFailed reads it to choose between a later retry and showing the
  // failure to the player.
  resuming_ = true;
  eng::Log::Info("profile transfer: finishing the transfer begun before the last run ended");
  Link("", linkKey_);
}

eng::Routine ProfileTransfer::ResumeLater(double seconds) {
  co_await eng::WaitRealSeconds(seconds);
  // Checked again after the pause: the player may have started something else meanwhile, or the
  // note may be gone.
  if (!busy() && Store().PendingReplacement()) Resume();
}

// Ignored while a request is under way, so an answer cannot arrive into a window that was already
// reset. Back in "idle", Confirm does nothing until a new offer is shown.
void ProfileTransfer::Cancel() {
  if (busy()) return;
  state = "idle";
  failure.clear();
  code.clear();
  typed.clear();
  offerCode_.clear();
  // A link the server could not answer stays noted: the next start finishes or drops it.
}

}  // namespace skybird
