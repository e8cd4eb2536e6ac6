// The desktop transport: one libcurl easy handle, reused so the connection stays open.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/online/http_transport.h"

namespace skybird::platform {

namespace {

// Carries out one blocking HTTP exchange per Send on a single libcurl easy handle. Send resets the
// handle, sets its options anew and points both callbacks at an Answer on its own stack. libcurl
// feeds OnHeader and OnBody during the transfer, and Send turns what they gathered into the
// HttpResponse for DONE. The handle is shared without a lock, so calls to Send must not overlap.
struct Answer {
  std::string body;
  bool tooLarge = false;
  double retryAfter = -1;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t n = size * count;
  // Checked before the append, so the body never grows past the limit of 1048576 bytes: with
  // 1048000 held, a chunk of 576 still fits and one of 577 ends the transfer.
  if (answer->body.size() + n > kMaxAnswerBytes) {
    answer->tooLarge = true;
    return 0;  // stops the transfer
  }
  answer->body.append(data, n);
  return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t n = size * count;
  static constexpr char kName[] = "retry-after:";
  // 12 characters, without the terminating zero.
  constexpr std::size_t kLen = sizeof(kName) - 1;
  if (n > kLen) {
    bool match = true;
    for (std::size_t i = 0; i < kLen && match; ++i)
      match = std::tolower(static_cast<unsigned char>(data[i])) == kName[i];
    if (match) {
      // Only the delta-seconds form; a date is left to the caller's own backoff.
      const std::string value(data + kLen, n - kLen);
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // strtod skips the space after the colon, so "Retry-After: 120" gives 120. A date starts
      // with no number: `end` stays at the start and retryAfter keeps its -1, as it does for a day
      // or more.
      if (end != value.c_str() && seconds >= 0 && seconds < 86400) answer->retryAfter = seconds;
    }
  }
  return n;
}

class CurlTransport : public HttpTransport {
 public:
  CurlTransport() {
    static std::once_flag once;
    // The global setup must come before the first easy handle and run once, however many
    // transports are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }
  ~CurlTransport() override {
    if (curl_) curl_easy_cleanup(curl_);
  }

  bool AnswersInline() const override { return true; }

  void Send(const HttpRequest& request, Done done) override {
    HttpResponse response;
    if (!curl_) curl_ = curl_easy_init();
    if (!curl_) {
      response.failure = "libcurl could not start";
      done(std::move(response));
      return;
    }
    CURL* c = curl_;
    // Drops the last request's method, body and pointers to its dead Answer, but keeps the open
    // connections.
    curl_easy_reset(c);
    Answer answer;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Nothing but the server's own address: no redirects, no other protocols.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which do not mix with worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kExchangeTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer);
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    std::string auth;
    if (!request.token.empty()) {
      auth = "Authorization: Bearer " + request.token;
      headers = curl_slist_append(headers, auth.c_str());
    }
    if (request.method == "POST" || request.method == "PUT") {
      headers = curl_slist_append(headers, "Content-Type: application/json");
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      if (request.method == "PUT") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      // libcurl does not copy this body; REQUEST outlives the blocking perform below, so the
      // pointer holds.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
    } else if (request.method == "DELETE") {
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    // The header text (with the token) is gone from our memory; the handle keeps no copy
    // after the next reset.
    auth.assign(auth.size(), '\0');
    // An HTTP error such as 404 still gives CURLE_OK and is passed on as an answer with its
    // status.
    if (rc != CURLE_OK) {
      response.failure = answer.tooLarge ? "the answer was larger than 1 MiB"
                         : *error        ? std::string(error)
                                         : std::string(curl_easy_strerror(rc));
    } else {
      long status = 0;
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      response.body = std::move(answer.body);
      response.retryAfterSeconds = answer.retryAfter;
    }
    done(std::move(response));
  }

 private:
  CURL* curl_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create() {
  return std::make_unique<CurlTransport>();
}

}  // namespace skybird::platform
#endif
