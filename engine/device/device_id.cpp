// Device id: generation from the system's random source, storage beside the profile.
#include "engine/device/device_id.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include "engine/core/log.h"
#include "engine/device/data_dir.h"
#include "engine/storage/durability.h"
#include "engine/storage/move_aside.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// An id file is 33 bytes at most; anything much larger is not one and is not read whole.
constexpr std::size_t kReadLimit = 256;

bool FillFromUrandom(std::array<std::uint8_t, 16>& bytes) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == bytes.size();
}

// The id text in the file, or nothing when the file cannot be read; WHY says what went wrong.
std::optional<std::string> ReadIdFile(const fs::path& file, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::string text(kReadLimit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    why = "read error";
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Reading a directory "succeeds" with nothing read; only a regular file can hold an id.
  if (!fs::is_regular_file(file)) {
    why = "it is not a file";
    return std::nullopt;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Writes the id next to its final name, then renames it in, so a cut-off write never leaves a
// half id behind; an id another copy of the game wrote meanwhile is kept.
bool WriteIdFile(const fs::path& file, const std::string& id, std::string& why) {
  const fs::path tmp = file.string() + ".new-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const std::string text = id + "\n";
  errno = 0;
  int err = 0;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    err = errno ? errno : EIO;
  else if (Durability::WaitForDisk() && ::fsync(fd) != 0)
    err = errno;
  ::close(fd);
  std::error_code ec;
  if (err != 0) {
    why = std::strerror(err);
    fs::remove(tmp, ec);
    return false;
  }
  if (!RenameNoReplace(tmp, file, ec)) {
    why = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

fs::path DeviceId::FilePath(const fs::path& dataDir) {
  return dataDir / "device_id";
}

bool DeviceId::IsValid(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string DeviceId::Generate() {
  std::array<std::uint8_t, 16> bytes{};
  bool filled = false;
  try {
    std::random_device rd;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      const std::uint32_t word = rd();
      std::memcpy(bytes.data() + i, &word, 4);
    }
    filled = true;
  } catch (const std::exception&) {
    filled = FillFromUrandom(bytes);
  }
  if (!filled) {
    // Only a broken system lands here; an id that is merely unlikely to repeat still lets the
    // game log in.
    Log::Warning("no system random source for the device id; using a clock-seeded one");
    std::seed_seq seed{
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
        static_cast<std::uint64_t>(::getpid())};
    std::mt19937_64 gen(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  }
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (std::uint8_t b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 0xf]);
  }
  return id;
}

std::string DeviceId::LoadOrCreate(const fs::path& dataDir) {
  const fs::path file = FilePath(dataDir);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    std::string why;
    if (std::optional<std::string> text = ReadIdFile(file, why)) {
      if (IsValid(*text)) return *text;
      why = "it does not hold an id";
    }
    std::string error;
    const fs::path moved = MoveAside(file, error);
    if (moved.empty()) {
      // The broken file stays; a fresh id serves this run and the next run tries again.
      Log::Error("device id file " + file.string() + " is unusable (" + why +
                 ") and could not be moved aside (" + error + "); using a new id for this run");
      return Generate();
    }
    Log::Error("device id file " + file.string() + " is unusable (" + why + "); moved it to " +
               moved.string() + " and made a new id");
  }

  const std::string id = Generate();
  std::string why;
  if (WriteIdFile(file, id, why)) return id;
  // Another copy of the game may have written its id first; both runs should agree on it.
  std::string readWhy;
  if (auto other = ReadIdFile(file, readWhy); other && IsValid(*other)) return *other;
  Log::Error("device id could not be stored in " + file.string() + " (" + why +
             "); it lasts for this run only");
  return id;
}

const std::string& DeviceId::Current() {
  static std::string dir;
  static std::string id;
  const std::string& now = DataDir::Current();
  if (id.empty() || dir != now) {
    dir = now;
    id = LoadOrCreate(dir);
  }
  return id;
}

}  // namespace eng
