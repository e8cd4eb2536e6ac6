// Shared set-up for the fuzz targets: a scratch copy of the shipped content and a quiet log.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace skybird_fuzz {

/// A private copy of the shipped content folder (made once per process, named by its id), so the
/// fuzzed files written into it never touch the source tree. libFuzzer ends without running exit
/// handlers, so copies left by processes that are gone are removed here.
inline const std::filesystem::path& ScratchContent() {
  static const std::filesystem::path dir = [] {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string prefix = "skybird-fuzz-";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        fs::remove_all(e.path(), ec);
    }
    const fs::path d = base / (prefix + std::to_string(::getpid()));
    fs::remove_all(d, ec);
    fs::copy(SKYBIRD_FUZZ_CONTENT_DIR, d, fs::copy_options::recursive);
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// Keeps the log from echoing every line and from growing over a long run.
inline void QuietLog() {
  eng::Log::SetSink(nullptr);
  eng::Log::Clear();
}

/// Stops the run: a property that must hold did not.
[[noreturn]] inline void Fail() {
  __builtin_trap();
}

}  // namespace skybird_fuzz
