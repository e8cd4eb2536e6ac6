// The content folder: beside the executable, the source tree of a developer's build, the XDG
// data folders.
#include "engine/device/content_dir.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

// An environment variable that is empty counts the same as one that is missing.
bool Set(const char* v) {
  return v && *v;
}

// Works on the text of the path, so the folder need not exist: "/opt/x/bin/../share/skybird"
// becomes "/opt/x/share/skybird". If no absolute path can be formed, the path is tidied as given.
fs::path Normal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return (ec ? p : abs).lexically_normal();
}

// True when PATH is FOLDER or lies beneath it, links resolved where they exist.
bool Inside(const fs::path& path, const fs::path& folder) {
  // The closing slash makes the prefix test respect folder names: "/src/build2/" does not start
  // with "/src/build/".
  auto text = [](const fs::path& p) {
    std::error_code ec;
    std::string s = fs::weakly_canonical(p, ec).string();
    if (ec) s = Normal(p).string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s + "/";
  };
  return text(path).rfind(text(folder), 0) == 0;
}

}  // namespace

bool ContentDir::Holds(const std::string& dir) {
  std::error_code ec;
  // An empty name would otherwise test "scenes" in the working directory. The error code turns an
  // unreadable folder into false instead of an exception.
  return !dir.empty() && fs::is_directory(fs::path(dir) / "scenes", ec);
}

ContentDir::Places ContentDir::ThisProcess(const std::string& sourceContent,
                                           const std::string& buildTree) {
  Places p;
  p.sourceContent = sourceContent;
  p.buildTree = buildTree;
  // SDL reads it from /proc/self/exe here: the executable's own folder with links resolved,
  // wherever it was started from. It needs no SDL_Init.
  if (char* base = SDL_GetBasePath()) {
    // SDL hands over ownership of the buffer, so it is copied and then freed.
    p.executableDir = base;
    SDL_free(base);
  }
  // These pointers belong to the environment and may be null. Places must be used before the
  // variables are changed.
  p.xdgDataHome = std::getenv("XDG_DATA_HOME");
  p.xdgDataDirs = std::getenv("XDG_DATA_DIRS");
  p.home = std::getenv("HOME");
  return p;
}

ContentDir::Search ContentDir::Locate(const Places& places) {
  std::vector<fs::path> candidates;
  if (!places.executableDir.empty())
    candidates.push_back(fs::path(places.executableDir) / ".." / "share" / places.name);
  if (!places.sourceContent.empty() && !places.buildTree.empty() &&
      !places.executableDir.empty() && Inside(places.executableDir, places.buildTree))
    candidates.push_back(places.sourceContent);
  // A relative XDG_DATA_HOME is treated as unset, so the search falls back to the home folder.
  if (Set(places.xdgDataHome) && fs::path(places.xdgDataHome).is_absolute())
    candidates.push_back(fs::path(places.xdgDataHome) / places.name);
  else if (Set(places.home))
    candidates.push_back(fs::path(places.home) / ".local" / "share" / places.name);
  const std::string dirs =
      Set(places.xdgDataDirs) ? places.xdgDataDirs : "/usr/local/share/:/usr/share/";
  std::stringstream list(dirs);
  for (std::string d; std::getline(list, d, ':');)
    if (!d.empty() && fs::path(d).is_absolute()) candidates.push_back(fs::path(d) / places.name);

  Search s;
  for (const fs::path& c : candidates) {
    const std::string dir = Normal(c).string();
    // Recorded before the test, so a failed search can name each place and a successful one ends
    // with the folder found.
    s.looked.push_back(dir);
    if (Holds(dir)) {
      s.found = dir;
      break;
    }
  }
  return s;
}

std::string ContentDir::NotFoundMessage(const Search& search) {
  std::string m = "the game's content (a folder with scenes/ in it) is in none of the places looked in:";
  for (const std::string& d : search.looked) m += "\n  " + d;
  m += "\nreinstall the game, or name the content folder with --content DIR";
  return m;
}

}  // namespace eng
