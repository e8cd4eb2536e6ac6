// Data directory: the flag, then the XDG rules, created when missing, and a temporary fallback
// when it cannot be made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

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

// Runs BODY in a child process, which then exits normally; what BODY wrote to the pipe.
std::string InChild(const std::function<void(int out)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::close(fds[1]);
    std::exit(0);  // the way the game ends: exit handlers run
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "<child failed>";
  return text;
}

void Put(int out, const std::string& text) {
  if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
}

TEST(DataDir, TheTemporaryFallbackIsRemovedWhenTheRunEnds) {
  ScratchDir root;
  skybird_test::WriteFile(root / "file", "a file, not a directory");
  const std::string blocked = (root / "file").string();
  // A run that fell back to a temporary folder and stored its profile there; a process it
  // started ends before it and leaves the folder alone.
  const std::string report = InChild([&](int out) {
    const std::string dir = DataDir::ResolveFrom(blocked, nullptr, nullptr);
    skybird_test::WriteFile(fs::path(dir) / "prefs.sqlite", "the run's profile");
    const pid_t helper = ::fork();
    if (helper == 0) std::exit(0);
    ::waitpid(helper, nullptr, 0);
    Put(out, dir + "\n" + (fs::exists(fs::path(dir) / "prefs.sqlite") ? "kept" : "gone"));
  });
  const std::string dir = report.substr(0, report.find('\n'));
  ASSERT_NE(dir.find(fs::temp_directory_path().string()), std::string::npos) << report;
  EXPECT_EQ(report.substr(report.find('\n') + 1), "kept") << "a child process removed it";
  EXPECT_FALSE(fs::exists(dir)) << dir << " was left behind";
  EXPECT_EQ(skybird_test::ReadFile(root / "file"), "a file, not a directory");

  // A data directory that could be made is the player's: it stays.
  const std::string own = (root / "data").string();
  EXPECT_EQ(InChild([&](int out) { Put(out, DataDir::ResolveFrom(own, nullptr, nullptr)); }), own);
  EXPECT_TRUE(fs::is_directory(own));
}

TEST(DataDir, CurrentIsWhatTheDriverSet) {
  ScratchDir root;
  DataDir::SetCurrent(root.path().string());
  EXPECT_EQ(DataDir::Current(), root.path().string());
}

}  // namespace
