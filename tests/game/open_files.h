// Which files this process holds open, read from /proc: a connection that was never closed
// keeps its file open long after the code let go of it.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace skybird_test {

/// Paths of the files this process has open whose names contain PART.
inline std::vector<std::string> OpenFilesNamed(const std::string& part) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(fd.path(), linkError).string();
    if (!linkError && target.find(part) != std::string::npos) out.push_back(target);
  }
  return out;
}

}  // namespace skybird_test
