// Fuzzes the preferences import (--prefs-import): the bytes are read as the import file is and
// written into a store kept in memory. An import either changes nothing or sets every member to
// the value it names.
#include <cstdint>
#include <string>

#include "engine/core/json_file.h"
#include "engine/storage/prefs_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skybird_fuzz::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  std::string error;
  if (!eng::ParseJsonText(text, "import", doc, error)) return 0;
  eng::PrefsStore store;  // never opened: memory only
  store.SetString("Kept", "before");
  if (!store.ImportJson(doc, error)) {
    if (error.empty() || store.size() != 1 || store.GetString("Kept") != "before")
      skybird_fuzz::Fail();
    return 0;
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string() ? store.FindString(key) != value.get<std::string>()
                          : store.FindInt(key) != value.get<std::int32_t>())
      skybird_fuzz::Fail();
  }
  store.ToJson();  // what --prefs-dump prints
  return 0;
}
