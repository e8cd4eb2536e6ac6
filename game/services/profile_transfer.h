// A profile that moves between devices: saved to the account with a one-time code on one, the
// code typed on the other, which asks before its own progress is replaced.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/type_registry.h"
#include "platform/backend/backend_client.h"

namespace skybird {

/// Process-wide: lives in the start-up scene and survives every scene load. The windows call its
/// operations and show its state; it does the work through the backend client.
///
/// On the receiving device nothing changes until the player agrees: the code's profile is
/// fetched and checked first (a peek), and only then is the link asked for. Before that request
/// the store notes it (a pending replacement, in the same file as the profile), and the profile
/// the link answers with replaces the local one in one transaction that also drops the note. A
/// kill before the answer leaves the note: the next start, once logged in, asks again with the
/// same idempotency key and finishes, or learns that the link never happened and keeps the old
/// profile. Then the device logs in again, as the account it joined.
class ProfileTransfer : public eng::Component, public eng::Singleton<ProfileTransfer> {
 public:
  /// Where the transfer stands: "idle"; on the saving device "saving", then "code" while the
  /// code is shown; on the receiving one "checking" (the code's profile fetched), "confirm"
  /// (the player asked), "linking", then "done"; "failed" with `failure` saying why.
  std::string state = "idle";
  /// Why the last step failed: "no-server" (the game plays without one), "offline",
  /// "wrong-code", "too-many" (wait `waitSeconds`), "bad-profile", "storage", "refused".
  std::string failure;
  /// The code to type on the other device, and the whole seconds it still works.
  std::string code;
  int secondsLeft = 0;
  /// Seconds until a code may be tried again after too many wrong ones.
  int waitSeconds = 0;
  /// The digits typed so far on the keypad.
  std::string typed;
  /// What each side has, for the question before a replacement.
  int localStars = 0, localCoins = 0, localBirds = 0;
  int offerStars = 0, offerCoins = 0, offerBirds = 0;

  static constexpr std::size_t kCodeDigits = 8;

  void Awake() override;
  void Update() override;

  /// Saves the profile to the account and shows a code for it.
  void SaveToAccount();
  /// Fetches what CODE (8 digits; spaces are ignored) brings and asks the player.
  void EnterCode(const std::string& code);
  /// The keypad: a digit more, one less, and the typed code entered.
  void TypeDigit(int digit);
  void EraseDigit();
  void SubmitTyped();
  /// The player agrees: the link is asked for and the profile replaced.
  void Confirm();
  /// Back to "idle" (the code shown is forgotten here; it still works until it expires).
  void Cancel();

  /// True while a request is under way.
  bool busy() const { return state == "saving" || state == "checking" || state == "linking"; }

  static void Describe(eng::TypeBuilder<ProfileTransfer>& t);

 private:
  void Fail(const std::string& why, const platform::BackendError* error = nullptr);
  void OnOffer(const platform::ProfileOffer& offer);
  void Link(const std::string& code, const std::string& key);
  void OnLinked(const platform::ProfileOffer& offer);
  void OnLinkFailed(const platform::BackendError& error);
  /// A transfer noted before a kill: asks the server again with its key.
  void Resume();
  eng::Routine ResumeLater(double seconds);

  std::string offerCode_;
  std::string linkKey_;
  std::int64_t codeExpiresAt_ = 0;
  std::int64_t waitUntil_ = 0;
  bool resumeChecked_ = false;
  bool resuming_ = false;
};

}  // namespace skybird
