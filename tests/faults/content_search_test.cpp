// Where an installed game finds its content, as a player's machine runs it: the skybird
// executable is placed in a folder of its own outside the build tree (a prefix with bin/, and
// share/skybird/ beside it or not), with XDG folders of the row's own, and run once.
#include <unistd.h>

#include "tests/game/driver_test_env.h"

namespace {

struct Row {
  const char* name;
  bool besideExecutable;  ///< the content at <prefix>/share/skybird
  bool inXdgDataDirs;     ///< the content at the second of two XDG_DATA_DIRS
  bool flag;              ///< --content names a third copy
  int code;
  std::string contentUsed;  ///< relative to the row's folder; "" when the run must fail
  std::string message;      ///< a part of standard error
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class ContentSearch : public DriverTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ContentSearch, FindsTheInstalledContent) {
  const Row& row = GetParam();
  // The executable itself, not a link: the system tells a program the folder of its file.
  fs::create_directories(dir / "prefix" / "bin");
  const fs::path exe = dir / "prefix" / "bin" / "skybird";
  std::error_code ec;
  fs::create_hard_link(SKYBIRD_BINARY, exe, ec);
  if (ec) fs::copy_file(SKYBIRD_BINARY, exe);
  // Each copy of the content is a link to the source tree's: the game reads it through any.
  auto place = [&](const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_directory_symlink(content, at);
  };
  if (row.besideExecutable) place(dir / "prefix" / "share" / "skybird");
  fs::create_directories(dir / "xdg1" / "skybird");  // a folder of the name with no content
  if (row.inXdgDataDirs) place(dir / "xdg2" / "skybird");
  if (row.flag) place(dir / "elsewhere" / "content");

  const std::string env = "cd " + Q(dir) + " && env XDG_DATA_HOME=" + Q(dir / "home") +
                          " XDG_DATA_DIRS=" + Q(dir / "xdg1") + ":" + Q(dir / "xdg2");
  const std::string args = "--headless --seed 3 --frames 90 --dump " + Q(dir / "dump.json") +
                           (row.flag ? " --content " + Q(dir / "elsewhere" / "content") : "");
  const std::string cmd = env + " timeout 120 " + Q(exe) + " " + args + " >" +
                          Q(dir / "out.txt") + " 2>" + Q(dir / "err.txt") + " </dev/null";
  const int status = std::system(cmd.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::string err = Read(dir / "err.txt");
  ASSERT_EQ(code, row.code) << err;
  EXPECT_NE(err.find(row.message), std::string::npos) << err;
  if (row.contentUsed.empty()) {
    // Every place it looked in is named, the two XDG folders among them.
    for (const fs::path& p : {dir / "prefix" / "share" / "skybird", dir / "home" / "skybird",
                              dir / "xdg1" / "skybird", dir / "xdg2" / "skybird"})
      EXPECT_NE(err.find("\n  " + p.lexically_normal().string() + "\n"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "dump.json"));
    return;
  }
  EXPECT_NE(err.find("content " + (dir / row.contentUsed).string()), std::string::npos) << err;
  EXPECT_EQ(ReadJson(dir / "dump.json")["scene"], "Menu");
  // The profile is the player's, in their data folder, wherever the content came from.
  EXPECT_TRUE(fs::exists(dir / "home" / "skybird" / "prefs.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(
    Installed, ContentSearch,
    ::testing::Values(
        Row{"beside_the_executable", true, true, false, 0, "prefix/share/skybird", ""},
        Row{"in_the_xdg_data_dirs", false, true, false, 0, "xdg2/skybird", ""},
        Row{"the_flag_overrides_both", true, true, true, 0, "elsewhere/content", "(--content)"},
        Row{"moved_away", false, false, false, 1, "",
            "skybird: the game's content (a folder with scenes/ in it) is in none of the places"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
