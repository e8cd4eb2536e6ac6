// Data directory resolution with a temporary fallback that keeps the game running and is
// removed when the process exits.
#include "engine/device/data_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool Set(const char* v) {
  return v && *v;
}

// True when DIR is (now) a directory; otherwise WHY says what stood in the way.
bool MakeDirectory(const fs::path& dir, std::string& why) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (fs::is_directory(dir)) return true;
  why = ec ? ec.message() : "something that is not a directory is in the way";
  return false;
}

// The temporary folders made for a profile, each with the process that made it. They hold
// nothing that outlives the run, so they go when that process exits.
struct Temporary {
  pid_t maker;
  fs::path dir;
};

struct Temporaries {
  std::vector<Temporary> made;
  bool removalRegistered = false;
};

Temporaries& MadeTemporaries() {
  static Temporaries temporaries;
  return temporaries;
}

void RemoveTemporaries() {
  // A child made by fork inherits the list, not the folders: each goes with its maker only.
  const pid_t self = ::getpid();
  for (const Temporary& t : MadeTemporaries().made) {
    if (t.maker != self) continue;
    std::error_code ec;
    // Only the folder mkdtemp made: if something else (a link, a file) stands there now, it is
    // not ours. remove_all never follows links inside it.
    if (fs::symlink_status(t.dir, ec).type() == fs::file_type::directory) fs::remove_all(t.dir, ec);
  }
}

std::string TemporaryFallback() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "skybird-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) {
    Temporaries& temporaries = MadeTemporaries();
    // Registered after the list exists, so the list is still there when the exit runs it.
    if (!temporaries.removalRegistered)
      temporaries.removalRegistered = std::atexit(RemoveTemporaries) == 0;
    temporaries.made.push_back({::getpid(), buf.data()});
    return buf.data();
  }
  Log::Error("no temporary directory could be made in " + base.string() + "; using " +
             base.string() + " itself");
  return base.string();
}

std::optional<std::string>& CurrentSlot() {
  static std::optional<std::string> current;
  return current;
}

}  // namespace

std::string DataDir::Resolve(const std::string& explicitPath) {
  return ResolveFrom(explicitPath, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string DataDir::ResolveFrom(const std::string& explicitPath, const char* xdgDataHome,
                                 const char* home) {
  fs::path dir;
  if (!explicitPath.empty()) {
    dir = explicitPath;
  } else if (Set(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) {
    dir = fs::path(xdgDataHome) / "skybird";
  } else if (Set(home)) {
    dir = fs::path(home) / ".local" / "share" / "skybird";
  } else {
    const std::string tmp = TemporaryFallback();
    Log::Error("neither XDG_DATA_HOME nor HOME is set; the profile is kept in " + tmp +
               " for this run only");
    return tmp;
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(dir, ec);
  if (!ec) dir = absolute;

  std::string why;
  if (MakeDirectory(dir, why)) return dir.string();
  const std::string tmp = TemporaryFallback();
  Log::Error("data directory " + dir.string() + " cannot be created (" + why +
             "); the profile is kept in " + tmp + " for this run only");
  return tmp;
}

bool DataDir::IsTemporary(const std::string& dir) {
  const pid_t self = ::getpid();
  for (const Temporary& t : MadeTemporaries().made)
    if (t.maker == self && t.dir == dir) return true;
  return false;
}

void DataDir::SetCurrent(const std::string& dir) {
  CurrentSlot() = dir;
}

const std::string& DataDir::Current() {
  auto& slot = CurrentSlot();
  if (!slot) slot = Resolve();
  return *slot;
}

}  // namespace eng
