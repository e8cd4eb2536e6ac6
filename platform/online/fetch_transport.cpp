// The browser transport: emscripten_fetch, answered on the page's main thread.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/online/http_transport.h"

namespace skybird::platform {

namespace {

// What one fetch needs until it ends: its strings must outlive the call that started it.
struct Pending {
  HttpTransport::Done done;
  std::string method, url, body, auth;
  // Name, value, name, value and a closing null, the layout emscripten_fetch expects. The pointers
  // lead to literals and to `auth`, so `auth` must not change while the fetch runs.
  std::vector<const char*> headers;
};

// Copies status, body and retry time out of FETCH, releases it and its Pending, then runs DONE. It
// must run once for each fetch, since it deletes the Pending.
void Finish(emscripten_fetch_t* fetch, bool reached) {
  auto* pending = static_cast<Pending*>(fetch->userData);
  HttpResponse response;
  if (reached && fetch->status != 0) {
    response.status = fetch->status;
    if (fetch->numBytes > kMaxAnswerBytes) {
      // Back to 0, so that callers take an oversized answer for no answer, whatever status the
      // server gave.
      response.status = 0;
      response.failure = "the answer was larger than 1 MiB";
    } else {
      // Copied, because emscripten_fetch_close below frees the fetch's data.
      response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    char value[32] = {0};
    if (emscripten_fetch_get_response_headers_length(fetch) > 0) {
      // The browser lets a page read Retry-After only when the server exposes it; without it
      // the caller's own backoff applies.
      std::vector<char> all(emscripten_fetch_get_response_headers_length(fetch) + 1);
      emscripten_fetch_get_response_headers(fetch, all.data(), all.size());
      char** pairs = emscripten_fetch_unpack_response_headers(all.data());
      for (char** p = pairs; p && p[0] && p[1]; p += 2)
        if (strcasecmp(p[0], "retry-after") == 0) std::strncpy(value, p[1], sizeof value - 1);
      emscripten_fetch_free_unpacked_response_headers(pairs);
      if (*value) response.retryAfterSeconds = std::atof(value);
    }
  } else {
    response.failure = fetch->statusText[0] ? fetch->statusText : "the server could not be reached";
  }
  emscripten_fetch_close(fetch);
  pending->auth.assign(pending->auth.size(), '\0');
  // DONE is taken out first and runs last, when the fetch and its Pending are gone, so it may
  // start another request at once.
  HttpTransport::Done done = std::move(pending->done);
  delete pending;
  done(std::move(response));
}

class FetchTransport : public HttpTransport {
 public:
  bool AnswersInline() const override { return false; }
  void Send(const HttpRequest& request, Done done) override {
    // From here the fetch carries it as userData, and Finish deletes it.
    auto* pending = new Pending;
    pending->done = std::move(done);
    pending->method = request.method;
    pending->url = request.url;
    pending->body = request.body;
    pending->headers = {"Accept", "application/json"};
    if (!request.token.empty()) {
      pending->auth = "Bearer " + request.token;
      pending->headers.push_back("Authorization");
      pending->headers.push_back(pending->auth.c_str());
    }
    if (!request.body.empty()) {
      pending->headers.push_back("Content-Type");
      pending->headers.push_back("application/json");
    }
    pending->headers.push_back(nullptr);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // The init call zeroed the struct, so copying at most one byte less than the array leaves a
    // terminating zero.
    std::strncpy(attr.requestMethod, pending->method.c_str(), sizeof attr.requestMethod - 1);
    // Has the whole body collected in fetch->data, where Finish reads it.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = pending->headers.data();
    if (!pending->body.empty()) {
      attr.requestData = pending->body.data();
      attr.requestDataSize = pending->body.size();
    }
    // Emscripten counts in milliseconds: 10 seconds become 10000.
    attr.timeoutMSecs = static_cast<unsigned>(kExchangeTimeoutSeconds * 1000);
    attr.userData = pending;
    attr.onsuccess = [](emscripten_fetch_t* f) { Finish(f, true); };
    // An HTTP error status is an answer too; only status 0 means the server was not reached.
    attr.onerror = [](emscripten_fetch_t* f) { Finish(f, true); };
    emscripten_fetch(&attr, pending->url.c_str());
  }
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create() {
  return std::make_unique<FetchTransport>();
}

}  // namespace skybird::platform
#endif
