// Fuzzes the profile records as the profile reads them from the store's "LevelsData" and
// "BirdsData" texts: any text is read or refused without a fault, and whatever is read is
// written back to a text that reads back to the same records.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/profile/birds.h"
#include "game/profile/levels_data.h"

namespace {

template <class Records>
void CheckRoundTrip(const std::string& text) {
  Records first;
  std::string error;
  if (!skybird::ParseStoredJson(text, first, error)) {
    if (error.empty()) skybird_fuzz::Fail();  // a refusal always says why
    return;
  }
  const std::string stored = skybird::ToStoredJson(first);
  Records again;
  if (!skybird::ParseStoredJson(stored, again, error)) skybird_fuzz::Fail();
  if (skybird::ToStoredJson(again) != stored) skybird_fuzz::Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skybird_fuzz::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip<skybird::LevelsData>(text);
  CheckRoundTrip<skybird::Birds>(text);
  return 0;
}
