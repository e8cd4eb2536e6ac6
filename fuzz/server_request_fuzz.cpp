// Fuzzes the server's request parser: the first byte picks the call, the rest is its body (or,
// for the routing, its method and target). A body is either refused with a reason or read into
// a request whose every member is within the API's ranges.
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz/fuzz_support.h"
#include "server/request.h"

namespace {

using namespace skybird::server;

void Check(bool ok) {
  if (!ok) skybird_fuzz::Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 8;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Refusal why;
  if (which == 6) {
    // Method and target: "<METHOD> <target>".
    const std::size_t space = text.find(' ');
    const Target t = RouteOf(text.substr(0, space), space == std::string::npos ? "" : text.substr(space + 1));
    Check(BodyLimit(t.route) <= kMaxScoreBody);
    if (t.route == Route::Top || t.route == Route::Around) {
      const auto n = CountParam(t.query, 0, 25, 2, why);
      Check(n ? *n >= 0 && *n <= 25 : !why.message.empty());
    }
    if (t.route == Route::Submission) {
      const auto id = SubmissionId(t.id);
      Check(!id || *id > 0);
    }
    return 0;
  }
  if (which == 7) {
    const auto token = TokenFromHeader(text);
    Check(!token || (token->size() == 32 && text.size() == 71));
    return 0;
  }
  const auto body = ParseBody(text, why);
  if (!body) {
    Check(why.status == 400 && !why.message.empty());
    return 0;
  }
  Check(body->is_object());
  switch (which) {
    case 0: {
      const auto r = ReadLogin(*body, why);
      Check(r ? r->deviceId.size() >= 8 && r->deviceId.size() <= 128 &&
                    (!r->userName || ValidUtf8(*r->userName))
              : !why.message.empty());
      break;
    }
    case 1: {
      const auto r = ReadStatistics(*body, why);
      if (!r) {
        Check(!why.message.empty());
        break;
      }
      Check(!r->names.empty() && r->names.size() <= 32 && r->names.size() == r->values.size());
      for (const std::string& n : r->names) Check(IsStatisticName(n));
      Check(ValidIdempotencyKey(r->idempotencyKey));
      break;
    }
    case 2:
    case 3: {
      const auto r = ReadScore(*body, why);
      Check(r ? r->score >= 0 && r->score <= kMaxScore && ValidIdempotencyKey(r->idempotencyKey)
              : !why.message.empty());
      break;
    }
    case 4: {
      const auto r = ReadUnlock(*body, why);
      Check(r ? ValidIdempotencyKey(r->idempotencyKey) : !why.message.empty());
      break;
    }
    default: {
      Check(ValidUtf8(body->dump()));
      // The profile calls: a save within its limits, a code of its own format.
      const auto save = ReadProfileSave(*body, why);
      Check(save ? save->document.size() <= kMaxProfile && ValidIdempotencyKey(save->idempotencyKey)
                 : !why.message.empty());
      for (bool link : {false, true}) {
        const auto code = ReadCode(*body, link, why);
        Check(code ? (code->code.empty() ? link : ValidCode(code->code)) &&
                         (link == ValidIdempotencyKey(code->idempotencyKey))
                   : !why.message.empty());
      }
      break;
    }
  }
  return 0;
}
