// Device id: made once and kept across runs; a broken id file is kept aside and replaced.
#include <gtest/gtest.h>

#include <set>

#include "engine/device/data_dir.h"
#include "engine/device/device_id.h"
#include "storage_scratch_dir.h"

namespace {

using eng::DeviceId;
using skybird_test::ReadFile;
using skybird_test::ScratchDir;
using skybird_test::WriteFile;
namespace fs = std::filesystem;

// Runs DeviceId against real scratch directories and checks both the id it returns and the files
// it leaves behind. LoadOrCreate is given its directory, while Current takes it from the
// process-wide DataDir, so that must be set before Current is asked. The recovery and failure
// tests also read the shared log, which they clear first so that a match can't come from an
// earlier case.
TEST(DeviceId, MadeOnceThenStableAcrossRuns) {
  ScratchDir dir;
  const std::string first = DeviceId::LoadOrCreate(dir.path());
  EXPECT_TRUE(DeviceId::IsValid(first)) << first;
  EXPECT_EQ(ReadFile(dir / "device_id"), first + "\n");
  EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), first);
  // The whole listing is compared, so a leftover temporary file fails here too.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"device_id"});

  ScratchDir other;
  EXPECT_NE(DeviceId::LoadOrCreate(other.path()), first);

  // Current must agree with the id already stored in that directory, and must follow a later
  // SetCurrent instead of holding on to its first answer.
  eng::DataDir::SetCurrent(dir.path().string());
  EXPECT_EQ(DeviceId::Current(), first);
  eng::DataDir::SetCurrent(other.path().string());
  EXPECT_NE(DeviceId::Current(), first) << "a new data directory has its own id";
}

TEST(DeviceId, GeneratedIdsAreWellFormedAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string id = DeviceId::Generate();
    EXPECT_TRUE(DeviceId::IsValid(id)) << id;
    seen.insert(id);
  }
  // A set drops duplicates, so 64 entries after 64 inserts means no id came up twice.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(DeviceId, ValidityTable) {
  // An id is exactly 32 lower-case hex digits; the rows with 31 digits, 33 digits and a final g
  // each break one part of that.
  const std::pair<const char*, bool> cases[] = {
      {"0123456789abcdef0123456789abcdef", true},  {"0123456789ABCDEF0123456789ABCDEF", false},
      {"0123456789abcdef0123456789abcde", false},  {"0123456789abcdef0123456789abcdef0", false},
      {"0123456789abcdef0123456789abcdeg", false}, {"", false},
  };
  for (const auto& [id, valid] : cases) EXPECT_EQ(DeviceId::IsValid(id), valid) << id;
}

TEST(DeviceId, BrokenFileIsKeptAsideAndReplaced) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& f) { WriteFile(f, "not an id at all"); }},
      {"empty", [](const fs::path& f) { WriteFile(f, ""); }},
      {"too short", [](const fs::path& f) { WriteFile(f, "0123456789abcdef\n"); }},
      {"binary", [](const fs::path& f) { WriteFile(f, std::string(32, '\0')); }},
      {"a directory", [](const fs::path& f) { fs::create_directory(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path file = dir / "device_id";
    c.make(file);
    // Taken before the call, because LoadOrCreate moves whatever stands at this path.
    const bool wasDir = fs::is_directory(file);
    const std::string before = wasDir ? "" : ReadFile(file);

    eng::Log::Clear();
    const std::string id = DeviceId::LoadOrCreate(dir.path());
    EXPECT_TRUE(DeviceId::IsValid(id));
    EXPECT_TRUE(skybird_test::LogHas({"error: device id file", "moved it to"}));
    const auto names = dir.List();
    // Stops the test on a wrong count, since names[1] would otherwise be read out of range.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "device_id");
    // With position 0, rfind can match only at the start, so this is a prefix test and the rest of
    // the name is left open.
    EXPECT_EQ(names[1].rfind("device_id.corrupt-", 0), 0u) << names[1];
    if (wasDir) {
      EXPECT_TRUE(fs::is_directory(dir / names[1]));
    } else {
      EXPECT_EQ(ReadFile(dir / names[1]), before);
    }
    EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), id) << "the new id is kept";
  }
}

TEST(DeviceId, AcceptsAnIdWithoutTrailingNewline) {
  ScratchDir dir;
  WriteFile(dir / "device_id", "00112233445566778899aabbccddeeff");
  EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"device_id"});
}

TEST(DeviceId, UnwritableDirectoryStillGivesAnId) {
  ScratchDir dir;
  // A missing parent stops the write even for root.
  eng::Log::Clear();
  const std::string id = DeviceId::LoadOrCreate(dir / "missing");
  EXPECT_TRUE(DeviceId::IsValid(id));
  EXPECT_TRUE(skybird_test::LogHas({"error: device id could not be stored"}));
}

}  // namespace
