// Shared set-up for the fuzz targets: a scratch copy of the shipped content and a quiet log.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace skybird_fuzz {

/// A private copy of the shipped content folder (made once per process), so the fuzzed files
/// written into it never touch the source tree.
inline const std::filesystem::path& ScratchContent() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "skybird-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path d(pattern);
    std::filesystem::copy(SKYBIRD_FUZZ_CONTENT_DIR, d, std::filesystem::copy_options::recursive);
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
[[noreturn]] inline void Fail() { __builtin_trap(); }

}  // namespace skybird_fuzz
