// Data directory: the flag, then the XDG rules, created when missing, and a temporary fallback
// when it cannot be made.
#include <gtest/gtest.h>

#include "engine/device/data_dir.h"
#include "storage_scratch_dir.h"

namespace {

using eng::DataDir;
using skybird_test::ScratchDir;
namespace fs = std::filesystem;

TEST(DataDir, ChoosesAndCreatesTheDirectory) {
  ScratchDir root;
  const std::string xdg = (root / "xdg").string();
  const std::string home = (root / "home").string();
  struct Case {
    const char* name;
    std::string explicitPath;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"flag wins", (root / "flag" / "deep").string(), xdg.c_str(), home.c_str(),
       root / "flag" / "deep"},
      {"XDG data home", "", xdg.c_str(), home.c_str(), root / "xdg" / "skybird"},
      {"empty XDG ignored", "", "", home.c_str(), root / "home" / ".local" / "share" / "skybird"},
      {"relative XDG ignored", "", "relative/xdg", home.c_str(),
       root / "home" / ".local" / "share" / "skybird"},
      {"no XDG", "", nullptr, home.c_str(), root / "home" / ".local" / "share" / "skybird"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = DataDir::ResolveFrom(c.explicitPath, c.xdg, c.home);
    EXPECT_EQ(fs::path(dir), c.expected);
    EXPECT_TRUE(fs::is_directory(dir));
    // A second run finds it as it is.
    EXPECT_EQ(DataDir::ResolveFrom(c.explicitPath, c.xdg, c.home), dir);
  }
}

TEST(DataDir, UncreatableDirectoryFallsBackToATemporaryOne) {
  ScratchDir root;
  skybird_test::WriteFile(root / "file", "a file, not a directory");
  struct Case {
    const char* name;
    std::string explicitPath;
    const char* home;
    const char* logPart;
  };
  const Case cases[] = {
      {"file in the way", (root / "file").string(), nullptr, "cannot be created"},
      {"beneath a file", (root / "file" / "sub").string(), nullptr, "cannot be created"},
      {"no home at all", "", nullptr, "neither XDG_DATA_HOME nor HOME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Log::Clear();
    const std::string dir = DataDir::ResolveFrom(c.explicitPath, nullptr, c.home);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_NE(dir.find(fs::temp_directory_path().string()), std::string::npos) << dir;
    EXPECT_TRUE(skybird_test::LogHas({"error: ", c.logPart, dir}));
    EXPECT_EQ(skybird_test::ReadFile(root / "file"), "a file, not a directory");
    fs::remove_all(dir);
  }
}

TEST(DataDir, CurrentIsWhatTheDriverSet) {
  ScratchDir root;
  DataDir::SetCurrent(root.path().string());
  EXPECT_EQ(DataDir::Current(), root.path().string());
}

}  // namespace
