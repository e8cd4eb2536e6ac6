// One HTTP exchange with the backend server: libcurl on desktop, the browser's fetch on the web.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace skybird::platform {

struct HttpRequest {
  /// "GET", "POST" or "DELETE".
  std::string method = "GET";
  std::string url;
  /// Sent as "Authorization: Bearer <token>" when not empty. A secret: never logged.
  std::string token;
  /// JSON, sent with "Content-Type: application/json" when not empty.
  std::string body;
};

struct HttpResponse {
  /// The HTTP status; 0 when no answer came (no connection, time-out, answer too large).
  int status = 0;
  std::string body;
  /// Why no answer came, in words (status 0).
  std::string failure;
  /// The seconds of a Retry-After header; negative without one.
  double retryAfterSeconds = -1;
};

/// Sends requests one at a time; the caller never has two under way.
class HttpTransport {
 public:
  using Done = std::function<void(HttpResponse)>;
  virtual ~HttpTransport() = default;
  /// Sends REQUEST. DONE runs exactly once with the answer: inside the call on desktop (which
  /// blocks, so it belongs on a worker thread), later on the frame-loop thread in the browser.
  virtual void Send(const HttpRequest& request, Done done) = 0;
  /// True when DONE runs inside Send (desktop), false when it comes later (the browser).
  virtual bool AnswersInline() const = 0;

  /// The platform's transport.
  static std::unique_ptr<HttpTransport> Create();
};

/// Longest answer body taken; a larger one is treated as no answer.
inline constexpr std::size_t kMaxAnswerBytes = 1 << 20;
/// Seconds to wait for a connection, and for a whole exchange.
inline constexpr long kConnectTimeoutSeconds = 3;
inline constexpr long kExchangeTimeoutSeconds = 10;

}  // namespace skybird::platform
