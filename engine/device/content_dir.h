// Where the game's content (scenes, templates, sprites, sounds, fonts) is found at start-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

/// Finds the content folder of an installed game or of a developer's build. A folder counts as
/// content when it holds a scenes/ folder; the first that does, in this order, is the one:
///  1. <folder of the executable>/../share/<name>: an install under any prefix (/usr, /opt/x,
///     ~/.local), moved or not, finds its own content first;
///  2. the source tree's content/, only for an executable inside the build tree it was made in,
///     so a developer's build reads the files being edited and an installed copy never does;
///  3. $XDG_DATA_HOME/<name> ($HOME/.local/share/<name> without it);
///  4. <dir>/<name> for each dir of $XDG_DATA_DIRS (/usr/local/share:/usr/share without it).
/// Relative XDG entries are ignored, as the XDG rules ask. The --content flag, when given,
/// is used as it stands and none of this runs.
class ContentDir {
 public:
  struct Places {
    std::string name = "skybird";
    std::string executableDir;  ///< SDL's base path; "" when the system does not tell it
    std::string sourceContent;  ///< the source tree's content/ ("" in a build that ships)
    std::string buildTree;      ///< the build folder that source tree's executables are in
    const char* xdgDataHome = nullptr;
    const char* xdgDataDirs = nullptr;
    const char* home = nullptr;
  };
  struct Search {
    std::optional<std::string> found;  ///< absolute, normalised
    std::vector<std::string> looked;   ///< every candidate, in the order tried
  };

  /// The places of this process: SDL's base path and the environment, with the source tree
  /// and build folder given by the build.
  static Places ThisProcess(const std::string& sourceContent, const std::string& buildTree);
  static Search Locate(const Places& places);
  /// True when DIR holds a scenes/ folder.
  static bool Holds(const std::string& dir);
  /// The player-facing reason none was found, naming every place looked in.
  static std::string NotFoundMessage(const Search& search);
};

}  // namespace eng
