// Moving broken files aside under a dated name that never replaces an earlier one.
#include "engine/storage/move_aside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <ctime>

namespace eng {

namespace fs = std::filesystem;

bool RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) {
    ec.assign(err, std::generic_category());
    return false;
  }
#endif
  // Some file systems (and the browser's, which has no renameat2) cannot refuse atomically;
  // checking first is the best left to us there.
  // A missing target is what we hope for; some C++ libraries (the browser's) report it in EC too.
  const fs::file_status target = fs::symlink_status(to, ec);
  if (target.type() != fs::file_type::not_found) {
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  ec.clear();
  fs::rename(from, to, ec);
  return !ec;
}

fs::path MoveAside(const fs::path& file, std::string& error) {
  return MoveAside(file, std::chrono::system_clock::now(), error);
}

fs::path MoveAside(const fs::path& file, std::chrono::system_clock::time_point now,
                   std::string& error) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  const std::string base = file.string() + ".corrupt-" + stamp;

  // A bound keeps a directory full of leftovers from turning this into an endless loop.
  for (int n = 0; n < 10000; ++n) {
    const fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    std::error_code ec;
    if (RenameNoReplace(file, target, ec)) {
      error.clear();
      return target;
    }
    if (ec != std::errc::file_exists) {
      error = ec.message();
      return {};
    }
  }
  error = "every name for the moved file is taken";
  return {};
}

}  // namespace eng
