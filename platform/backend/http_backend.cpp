// HTTP backend: the login answered from the server, statistics through the outbox.
#include "platform/backend/http_backend.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/dispatcher.h"
#include "platform/online/online_service.h"

namespace skybird::platform {

namespace {

// Turns the backend client's calls into work for the online service, and the service's answers
// into results or BackendErrors. Login, statistics and the profile calls check their input first,
// and what they refuse goes to Fail without reaching the service. Statistics are enqueued, while
// the profile calls send HTTP requests through Call. Peek and link share OfferAnswer for their
// answers; saving a profile chains two requests, the second sent only once the first has
// succeeded.
constexpr std::size_t kMaxStatistics = 32;

// Accepts 1 to 64 bytes. The loop reads unsigned char because std::isalnum is undefined for
// negative values, which a plain char may hold for bytes above 127.
bool IsStatisticName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

void Fail(BackendClient::Failure onFailure, BackendErrorCode code, const char* call,
          std::string message) {
  // Posted even though the refusal is known at once: callers rely on no handler running before
  // their call has returned.
  eng::MainThreadDispatcher::Get().Post(
      [onFailure = std::move(onFailure), error = BackendError{code, call, std::move(message)}] {
        if (onFailure) onFailure(error);
      });
}

}  // namespace

HttpBackend::HttpBackend(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}

double HttpBackend::LoginRetryFactor() {
  // The factors average 1, so the usual pause is kept while devices spread out: a 10 second pause
  // becomes anything from 5 to 15 seconds.
  return std::uniform_real_distribution<double>(0.5, 1.5)(jitter_);
}

void HttpBackend::LoginWithDeviceId(const DeviceLoginRequest& request, LoginSuccess onSuccess,
                                    Failure onFailure) {
  constexpr const char* kCall = "LoginWithDeviceId";
  // Checked before the device identifier, so a request made with both empty reports TitleNotSet.
  if (titleId_.empty()) {
    Fail(std::move(onFailure), BackendErrorCode::TitleNotSet, kCall,
         "the title identifier setting is empty");
    return;
  }
  if (request.deviceId.empty()) {
    Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall, "no device identifier");
    return;
  }
  service_->Login(request, userName_, [onSuccess = std::move(onSuccess),
                            onFailure = std::move(onFailure)](const OnlineService::LoginOutcome& out) {
    // One outcome runs at most one handler; an empty handler drops its answer without falling over
    // to the other.
    if (out.ok) {
      if (onSuccess) onSuccess(out.result);
    } else if (onFailure) {
      onFailure(out.error);
    }
  });
}

void HttpBackend::UpdatePlayerStatistics(const StatisticsRequest& request,
                                         StatisticsSuccess onSuccess, Failure onFailure) {
  constexpr const char* kCall = "UpdatePlayerStatistics";
  // Both ends are refused here: an empty update, and one of 33 or more.
  if (request.statistics.empty() || request.statistics.size() > kMaxStatistics) {
    Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall,
         "an update holds 1 to 32 statistics");
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  for (const StatisticUpdate& s : request.statistics) {
    // One bad name refuses the whole update. Nothing has been enqueued at this point, so no part
    // of it can go out. Moving the handler inside the loop is fine because the return follows.
    if (!IsStatisticName(s.name)) {
      Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall,
           "a statistic name must be letters, digits and _");
      return;
    }
    list.push_back({{"name", s.name}, {"value", s.value}});
  }
  nlohmann::json body = {{"statistics", std::move(list)}, {"gameVersion", service_->gameVersion()}};
  // Success here means the update was kept on the device, not that the server has it. A failure is
  // therefore about storage, never about the connection.
  service_->Enqueue("statistics", "/v1/statistics", std::move(body),
                    [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](bool kept) {
                      if (kept) {
                        if (onSuccess) onSuccess({});
                      } else if (onFailure) {
                        onFailure({BackendErrorCode::StorageFailed, "UpdatePlayerStatistics",
                                   "the update could not be kept on the device"});
                      }
                    });
}

// The handlers are handed over unwrapped, so when and how often they run is up to the service.
void HttpBackend::DeleteAccount(const AccountDeletionRequest& request, DeletionProgress onProgress,
                                Failure onFailure) {
  // The server knows the account by the session; the device id only matters to a local store.
  service_->DeleteAccount(request.followOnly, std::move(onProgress), std::move(onFailure));
}

}  // namespace skybird::platform

namespace skybird::platform {

namespace {

/// A failed profile call's error from the server's answer.
BackendError ProfileError(const char* call, const HttpResponse& r) {
  // ServiceUnavailable is the starting code, so the branches for status 0 and for unlisted
  // statuses set only the message. A 500 whose body says "down" becomes ServiceUnavailable with
  // "HTTP 500: down".
  BackendError e{BackendErrorCode::ServiceUnavailable, call, {}};
  // With exceptions off, a body that is not JSON parses to a discarded value. That is no object,
  // so the words stay empty and the fixed texts below are used.
  const nlohmann::json doc = nlohmann::json::parse(r.body, nullptr, false);
  const std::string words = doc.is_object() && doc.value("message", nlohmann::json()).is_string()
                                ? doc["message"].get<std::string>().substr(0, 200)
                                : std::string();
  if (r.status == 0) {
    e.message = r.failure.empty() ? "the server cannot be reached" : r.failure;
  } else if (r.status == 429) {
    e.code = BackendErrorCode::TooManyTries;
    e.message = words.empty() ? "too many tries" : words;
    // Only this branch passes on a wait; elsewhere the field keeps its negative "not told" value.
    e.retryAfterSeconds = r.retryAfterSeconds;
  } else if (r.status == 404 && std::string(call) != "SaveProfileWithCode") {
    // For a peek or a link, 404 speaks of the code. A save sends no code, so its 404 falls to the
    // next branch and becomes InvalidRequest. The call is compared as a std::string so that the
    // text counts, not the pointer.
    e.code = BackendErrorCode::CodeRefused;
    e.message = words.empty() ? "the code is wrong, used or expired" : words;
  } else if (r.status == 400 || r.status == 413 || r.status == 404) {
    e.code = BackendErrorCode::InvalidRequest;
    e.message = "HTTP " + std::to_string(r.status) + (words.empty() ? "" : ": " + words);
  } else if (r.status == 401) {
    e.code = BackendErrorCode::NotLoggedIn;
    e.message = "the session was refused; logging in again";
  } else {
    e.message = "HTTP " + std::to_string(r.status) + (words.empty() ? "" : ": " + words);
  }
  return e;
}

/// The profile of a peek or link answer; false when the answer is not one.
bool ReadOffer(const std::string& body, ProfileOffer& out) {
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_object()) return false;
  const auto profile = doc.find("profile");
  const auto player = doc.find("playerId");
  const auto version = doc.find("version");
  // All required members are checked before OUT is written, so a false return leaves it untouched.
  if (profile == doc.end() || !profile->is_object() || player == doc.end() ||
      !player->is_string() || version == doc.end() || !version->is_number_integer())
    return false;
  out.playerId = player->get<std::string>();
  out.document = profile->dump();
  out.version = version->get<std::int64_t>();
  // The save time is optional: falling back to a JSON null and testing the type turns a missing or
  // wrongly typed value into 0 instead of an exception.
  const nlohmann::json saved = doc.value("savedAt", nlohmann::json());
  out.savedAt = saved.is_number_integer() ? saved.get<std::int64_t>() : 0;
  return true;
}

bool IsCode(const std::string& code) {
  // Codes stay text because leading zeros count: "00123456" passes, "123456" does not.
  return code.size() == 8 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a peek and a link do with the server's answer: both bring a profile offer back.
std::function<void(const HttpResponse&)> OfferAnswer(const char* call,
                                                     BackendClient::ProfileOfferSuccess onSuccess,
                                                     BackendClient::Failure onFailure) {
  // CALL is kept as a pointer until the answer arrives; the callers pass string literals, which
  // last.
  return [call, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](
             const HttpResponse& r) {
    ProfileOffer offer;
    if (r.status == 200 && ReadOffer(r.body, offer)) {
      if (onSuccess) onSuccess(offer);
      return;
    }
    BackendError e = ProfileError(call, r);
    // A 200 without a readable profile still counts as a failure. ProfileError gives it
    // ServiceUnavailable with the message "HTTP 200", which would mislead, so the message is
    // replaced.
    if (r.status == 200) e.message = "the server's answer holds no profile";
    if (onFailure) onFailure(e);
  };
}

}  // namespace

void HttpBackend::SaveProfileWithCode(const std::string& document, ProfileCodeSuccess onSuccess,
                                      Failure onFailure) {
  constexpr const char* kCall = "SaveProfileWithCode";
  nlohmann::json profile = nlohmann::json::parse(document, nullptr, false);
  // Covers text that does not parse as well as valid JSON of another kind, such as "[1]".
  if (!profile.is_object()) {
    Fail(std::move(onFailure), BackendErrorCode::InvalidRequest, kCall,
         "the profile is not a JSON object");
    return;
  }
  // The key is requested on each call, so saving the same document twice makes two separate
  // requests, not a repeat of one.
  const nlohmann::json body = {{"profile", std::move(profile)},
                               {"idempotencyKey", OnlineService::NewIdempotencyKey()}};
  // The callback holds the service weakly: a strong pointer inside a callback the service itself
  // stores would keep it alive through its own pending work.
  std::weak_ptr<OnlineService> weak = service_;
  service_->Call("PUT", "/v1/profile", body.dump(),
                 [weak, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](
                     const HttpResponse& saved) {
    auto service = weak.lock();
    // A service that has gone away ends the call here too, even if the save succeeded, since
    // nothing is left to ask for the code.
    if (!service || saved.status != 200) {
      if (onFailure) onFailure(ProfileError(kCall, saved));
      return;
    }
    // The handlers are copied, not moved: the enclosing lambda is not mutable, so its captures are
    // const.
    service->Call("POST", "/v1/profile/code", "", [onSuccess, onFailure](const HttpResponse& r) {
      // Any status but 200 gives a JSON null, which fails the object test below, so refused and
      // malformed answers share one failure path.
      const nlohmann::json doc = r.status == 200 ? nlohmann::json::parse(r.body, nullptr, false)
                                                 : nlohmann::json();
      if (!doc.is_object() || !doc.value("code", nlohmann::json()).is_string() ||
          !IsCode(doc["code"].get<std::string>())) {
        // The profile is already saved by now; only the code is lacking. A 429 here still carries
        // its wait to the caller.
        BackendError e = ProfileError(kCall, r);
        if (r.status == 200) e.message = "the server's code answer is malformed";
        if (onFailure) onFailure(e);
        return;
      }
      ProfileCode code;
      code.code = doc["code"].get<std::string>();
      // Only the code is required. Each of these three becomes 0 when missing or not an integer,
      // so an expiresIn of "600" sent as text reads as 0.
      const nlohmann::json at = doc.value("expiresAt", nlohmann::json());
      const nlohmann::json in = doc.value("expiresIn", nlohmann::json());
      const nlohmann::json version = doc.value("version", nlohmann::json());
      code.expiresAt = at.is_number_integer() ? at.get<std::int64_t>() : 0;
      code.expiresIn = in.is_number_integer() ? in.get<int>() : 0;
      code.version = version.is_number_integer() ? version.get<std::int64_t>() : 0;
      if (onSuccess) onSuccess(code);
    });
  });
}

void HttpBackend::PeekProfileCode(const std::string& code, ProfileOfferSuccess onSuccess,
                                  Failure onFailure) {
  constexpr const char* kCall = "PeekProfileCode";
  // Uses the same error code as the server's 404, so a mistyped code and a wrong one look alike to
  // the caller, but this one costs no request.
  if (!IsCode(code)) {
    Fail(std::move(onFailure), BackendErrorCode::CodeRefused, kCall, "a code is 8 digits");
    return;
  }
  const nlohmann::json body = {{"code", code}};
  service_->Call("POST", "/v1/profile/peek", body.dump(),
                 OfferAnswer(kCall, std::move(onSuccess), std::move(onFailure)));
}

void HttpBackend::LinkWithProfileCode(const std::string& code, const std::string& key,
                                      ProfileOfferSuccess onSuccess, Failure onFailure) {
  constexpr const char* kCall = "LinkWithProfileCode";
  // An empty code is let through, unlike in a peek, because a repeat is recognised by its key.
  if (!code.empty() && !IsCode(code)) {
    Fail(std::move(onFailure), BackendErrorCode::CodeRefused, kCall, "a code is 8 digits");
    return;
  }
  nlohmann::json body = {{"idempotencyKey", key}};
  // A repeat without a code omits the member altogether instead of sending an empty string.
  if (!code.empty()) body["code"] = code;
  service_->Call("POST", "/v1/profile/link", body.dump(),
                 OfferAnswer(kCall, std::move(onSuccess), std::move(onFailure)));
}

}  // namespace skybird::platform
