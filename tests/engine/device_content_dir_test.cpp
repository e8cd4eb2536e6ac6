// The content folder: beside the executable, the source tree for a build folder's own
// executables only, then the XDG data folders; the first that holds scenes/ is the one.
#include <gtest/gtest.h>

#include <string>

#include "engine/device/content_dir.h"
#include "storage_scratch_dir.h"

namespace {

using eng::ContentDir;
using skybird_test::ScratchDir;
namespace fs = std::filesystem;

// Makes DIR a content folder (a scenes/ folder in it) and returns it.
std::string Content(const fs::path& dir) {
  fs::create_directories(dir / "scenes");
  return dir.string();
}

// Every case runs against one scratch tree that holds all the content folders at once, so a case
// passes only if the earlier places are ruled out by its own inputs and not by missing folders.
TEST(ContentDir, TakesTheFirstPlaceThatHoldsContent) {
  ScratchDir root;
  const fs::path r = root.path();
  // Results are compared as strings, so for an executable in prefix/bin the search has to give
  // prefix/share/skybird spelled just so, with no ".." or doubled slash left in it.
  const std::string prefix = Content(r / "prefix" / "share" / "skybird");
  const std::string tree = Content(r / "src" / "content");
  const std::string home = Content(r / "home" / ".local" / "share" / "skybird");
  const std::string xdgHome = Content(r / "xdghome" / "skybird");
  const std::string second = Content(r / "xdg2" / "skybird");
  fs::create_directories(r / "xdg1" / "skybird");  // a folder of that name, but no content
  fs::create_directories(r / "bare" / "bin");
  fs::create_directories(r / "src" / "build" / "tests");
  fs::create_directories(r / "prefix" / "bin");
  // Three entries, of which only the last can be the answer: xdg1/skybird has no scenes folder,
  // and the second entry is a relative path.
  const std::string dirs = (r / "xdg1").string() + ":relative/xdg:" + (r / "xdg2").string();
  const std::string bin = (r / "prefix" / "bin").string() + "/";  // SDL ends it with a slash
  const std::string buildTests = (r / "src" / "build" / "tests").string() + "/";
  const std::string build = (r / "src" / "build").string();
  const std::string xdg = (r / "xdghome").string();  // XDG_DATA_HOME
  // An empty xdgHome or home stands for a variable that is not set; the loop turns it into a null
  // pointer.
  struct Case {
    const char* name;
    std::string exe;
    std::string sourceContent;
    std::string xdgHome;
    std::string home;
    std::string found;
  };
  const Case cases[] = {
      {"installed beside the executable", bin, tree, xdg, "", prefix},
      {"a build folder's executable reads the tree", buildTests, tree, xdg, "", tree},
      {"a build that ships never reads the tree", buildTests, "", xdg, "", xdgHome},
      {"outside the build folder the tree is not read", (r / "bare" / "bin").string(), tree, xdg,
       "", xdgHome},
      {"no XDG_DATA_HOME: the home's data folder", (r / "bare" / "bin").string(), "", "",
       (r / "home").string(), home},
      {"then XDG_DATA_DIRS, skipping what holds no scenes", (r / "bare" / "bin").string(), "",
       (r / "nothing").string(), "", second},
      {"SDL could not tell the executable's folder", "", tree, "", "", second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentDir::Places p;
    p.executableDir = c.exe;
    p.sourceContent = c.sourceContent;
    p.buildTree = build;
    // Places takes plain pointers here, so the strings behind them must outlive the Locate call;
    // cases and dirs both do.
    p.xdgDataHome = c.xdgHome.empty() ? nullptr : c.xdgHome.c_str();
    p.home = c.home.empty() ? nullptr : c.home.c_str();
    p.xdgDataDirs = dirs.c_str();
    const ContentDir::Search s = ContentDir::Locate(p);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(*s.found, c.found);
    // The search stops at its first hit, so the last place looked in is the one found.
    EXPECT_EQ(s.looked.back(), c.found);
  }
}

TEST(ContentDir, NothingFoundNamesEveryPlaceLookedIn) {
  ScratchDir root;
  const fs::path r = root.path();
  fs::create_directories(r / "bin");
  ContentDir::Places p;
  p.executableDir = (r / "bin").string();
  const std::string home = (r / "home").string();
  p.home = home.c_str();
  // Without XDG_DATA_DIRS the usual system folders are looked in, last of all.
  const std::vector<std::string> usual = {(r / "share" / "skybird").string(),
                                          (r / "home" / ".local" / "share" / "skybird").string(),
                                          "/usr/local/share/skybird", "/usr/share/skybird"};
  const ContentDir::Search installed = ContentDir::Locate(p);
  // The last two usual folders are real system paths, and the machine running the test may have
  // content there. With nothing found, or a hit only in /usr/share/skybird, all four places were
  // visited and the lists must match; a hit in /usr/local/share/skybird ends the search after
  // three, so the comparison is skipped.
  if (!installed.found || *installed.found == usual.back()) {
    EXPECT_EQ(installed.looked, usual);
  }

  const std::string dirs = (r / "a").string() + ":" + (r / "b").string();
  // Setting the variable replaces the two system folders, which makes the rest independent of the
  // machine: only scratch paths are searched, and none exists.
  p.xdgDataDirs = dirs.c_str();
  const ContentDir::Search s = ContentDir::Locate(p);
  ASSERT_FALSE(s.found);
  const std::vector<std::string> expected = {usual[0], usual[1], (r / "a" / "skybird").string(),
                                             (r / "b" / "skybird").string()};
  EXPECT_EQ(s.looked, expected);
  const std::string m = ContentDir::NotFoundMessage(s);
  // The message lists each place on a line of its own, indented by two spaces.
  for (const std::string& d : expected) EXPECT_NE(m.find("\n  " + d), std::string::npos) << m;
  EXPECT_NE(m.find("--content DIR"), std::string::npos) << m;
}

}  // namespace
