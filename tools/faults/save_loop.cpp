// Saves the player's profile in a loop until the process is killed, and checks what a kill
// left behind. tools/faults/kill_test.sh runs it over and over, killing it with SIGKILL at
// random moments.
//
//   fault_save_loop --data-dir D [--content DIR] [--steps N]
//       Loads the profile of D as the game does (Data, StartGame) and saves changes to it for
//       ever (or N saves) through the profile's own Save calls. Prints "ready <step>" once
//       loaded; after each save that reached the file, appends its step number to
//       D/fault_saves.log.
//   fault_save_loop --check D [--dump FILE]
//       After a kill: the store must open and pass SQLite's integrity check, nothing may have
//       been moved aside, the texts must be JSON, and the profile must hold the last step
//       reported or the one after it (whose save may have reached the file just before the
//       kill). FILE is the output of `skybird --prefs-dump` for D; it must agree with the store.
//       Exit 0 when sound, 1 when a reported save is missing, 2 when the store is damaged.
//
// The steps are a fixed sequence, so any step's whole profile can be rebuilt from its number:
// step k adds a coin (k % 3 == 0), moves one level's stars (k % 3 == 1) or one bird's upgrade
// (k % 3 == 2), and each step changes what it touches.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/profile/birds_data_so.h"
#include "game/profile/data.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kLevels = skybird::kCampaignLevelCount;
constexpr int kBirds = 3;
constexpr int kFreshCoins = 10;
constexpr const char* kReportName = "fault_saves.log";

enum ExitCode { kSound = 0, kLost = 1, kDamaged = 2, kLoopFailed = 3, kUsage = 64 };

struct Bird {
  bool isOpened = false;
  std::array<int, 3> upgrades{};  // HpValue, shotsValue, powerValue
  bool operator==(const Bird&) const = default;
};

/// The part of the profile the loop changes.
struct Profile {
  int coins = kFreshCoins;
  std::array<int, kLevels> stars{};
  std::array<Bird, kBirds> birds{};
  bool operator==(const Profile&) const = default;
};

Profile Fresh() {
  Profile p;
  p.birds[0].isOpened = true;
  return p;
}

void Apply(Profile& p, long step) {
  const long round = step / 3;
  switch (step % 3) {
    case 0:
      ++p.coins;
      break;
    case 1:
      // Level round % kLevels gets the stars of its next visit; never the value it had.
      p.stars[round % kLevels] = static_cast<int>((round / kLevels + 1) % 4);
      break;
    default:
      // Bird round % 3, upgrade (round / 3) % 3, flipped between 0 and 1 (within every bird's
      // range, so a reader that clamps stored levels leaves them as they are).
      p.birds[round % kBirds].upgrades[(round / kBirds) % 3] = (round / 9) % 2 == 0 ? 1 : 0;
      break;
  }
}

/// The profile once steps 0..STEP are saved; STEP -1 is a fresh profile.
Profile At(long step) {
  Profile p = Fresh();
  for (long s = 0; s <= step; ++s) Apply(p, s);
  return p;
}

/// The last step saved in a profile, or nothing when no step leads to it.
std::optional<long> StepOf(const Profile& p) {
  const long coinSteps = p.coins - kFreshCoins;
  if (coinSteps < 0) return std::nullopt;
  if (coinSteps == 0) return p == Fresh() ? std::optional<long>(-1) : std::nullopt;
  const long first = 3 * (coinSteps - 1);
  Profile at = At(first);
  for (long s = first; s < first + 3; ++s) {
    if (s > first) Apply(at, s);
    if (at == p) return s;
  }
  return std::nullopt;
}

std::string Describe(const Profile& p) {
  std::string s = "coins " + std::to_string(p.coins) + ", stars ";
  for (int v : p.stars) s += std::to_string(v);
  s += ", birds";
  for (const Bird& b : p.birds) {
    s += std::string(" ") + (b.isOpened ? "o" : "c");
    for (int u : b.upgrades) s += std::to_string(u);
  }
  return s;
}

// --- The loop ---------------------------------------------------------------------------------

/// Writes a whole line with one system call, unbuffered: a line written is in the file (or the
/// pipe) even if the process is killed the moment after.
bool WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  ssize_t n;
  do {
    n = ::write(fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(text.size());
}

Profile ProfileOf(skybird::Data& data) {
  Profile p;
  p.coins = data.coins;
  const auto& levels = data.GetLevels();
  for (int i = 0; i < kLevels && i < static_cast<int>(levels.size()); ++i)
    p.stars[i] = levels[i].starsCount;
  const auto& birds = data.birdsData.birds;
  for (int b = 0; b < kBirds && b < static_cast<int>(birds.size()); ++b)
    p.birds[b] = {birds[b].isOpened, {birds[b].HpValue, birds[b].shotsValue, birds[b].powerValue}};
  return p;
}

// One step through the profile's own calls, as the menus and windows make them.
void Save(skybird::Data& data, long step) {
  Profile next = ProfileOf(data);
  Apply(next, step);
  const long round = step / 3;
  switch (step % 3) {
    case 0:
      data.AddCoins(1);
      break;
    case 1:
      data.GetLevels()[round % kLevels].starsCount = next.stars[round % kLevels];
      data.SaveLevels();
      break;
    default: {
      const Bird& b = next.birds[round % kBirds];
      skybird::BirdDynamicData& d = data.birdsData.birds[round % kBirds];
      d.HpValue = b.upgrades[0];
      d.shotsValue = b.upgrades[1];
      d.powerValue = b.upgrades[2];
      data.SaveBirds();
      break;
    }
  }
}

/// The highest step reported saved, if any.
std::optional<long> LastReported(const fs::path& dir) {
  std::ifstream in(dir / kReportName);
  std::optional<long> last;
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    const long v = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() && *end == '\0' && (!last || v > *last)) last = v;
  }
  return last;
}

int RunLoop(const fs::path& dir, const std::string& contentDir, long steps) {
  eng::Log::SetSink(stderr);
  const std::string reportPath = (dir / kReportName).string();
  const int report = ::open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (report < 0) {
    std::cerr << "fault_save_loop: cannot open " << reportPath << ": " << std::strerror(errno)
              << "\n";
    return kLoopFailed;
  }
  eng::DataDir::SetCurrent(dir.string());
  eng::World world;
  skybird::InstallProfileLoaders(world, contentDir);
  skybird::Data* data = world.CreateObject("Data")->AddComponent<skybird::Data>();
  // Loads the profile (and asks for the menu, which is never loaded: no frame runs).
  data->StartGame();
  if (!data->started() || eng::PrefsStore::Shared().HasUnflushedChanges()) {
    std::cerr << "fault_save_loop: the profile did not load and save\n";
    return kLoopFailed;
  }
  const Profile loaded = ProfileOf(*data);
  const std::optional<long> at = StepOf(loaded);
  if (!at) {
    std::cerr << "fault_save_loop: the stored profile is no step of this loop: " << Describe(loaded)
              << "\n";
    return kLoopFailed;
  }
  // A save that reached the file just before the last kill, too late to be reported, is known
  // stored now; reporting it keeps "the store holds the last step reported or the next one" true.
  const std::optional<long> reported = LastReported(dir);
  if (*at >= 0 && (!reported || *at > *reported) && !WriteLine(report, std::to_string(*at))) {
    std::cerr << "fault_save_loop: cannot write " << reportPath << "\n";
    return kLoopFailed;
  }
  WriteLine(STDOUT_FILENO, "ready " + std::to_string(*at));
  Profile expected = loaded;
  for (long step = *at + 1; steps < 0 || step <= *at + steps; ++step) {
    Save(*data, step);
    Apply(expected, step);
    // The profile's saves keep a failed write in memory; this loop reports only what is stored.
    if (eng::PrefsStore::Shared().HasUnflushedChanges()) {
      std::cerr << "fault_save_loop: the save of step " << step << " did not reach the file\n";
      return kLoopFailed;
    }
    if (ProfileOf(*data) != expected) {
      std::cerr << "fault_save_loop: step " << step << " did not change the profile as meant\n";
      return kLoopFailed;
    }
    if (!WriteLine(report, std::to_string(step))) {
      std::cerr << "fault_save_loop: cannot write " << reportPath << "\n";
      return kLoopFailed;
    }
  }
  ::close(report);
  return kSound;
}

// --- The check --------------------------------------------------------------------------------

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    verdict = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory");
  } else {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
      verdict = sqlite3_errmsg(db);
    } else {
      while (sqlite3_step(st) == SQLITE_ROW) {
        if (!verdict.empty()) verdict += "; ";
        verdict += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return verdict;
}

/// Reads the loop's part of a stored profile; ERROR says what is missing or unreadable.
std::optional<Profile> ReadProfile(const Json& coins, const Json& levelsText, const Json& birdsText,
                                   std::string& error) {
  try {
    Profile p;
    p.coins = coins.get<int>();
    const Json levels = Json::parse(levelsText.get<std::string>()).at("levelsData");
    const Json birds = Json::parse(birdsText.get<std::string>()).at("birds");
    if (levels.size() != kLevels || birds.size() != kBirds) {
      error = "the level or bird list has the wrong length";
      return std::nullopt;
    }
    for (int i = 0; i < kLevels; ++i) {
      if (levels[i].at("levelNumber").get<int>() != i + 1) {
        error = "the level list is out of order";
        return std::nullopt;
      }
      p.stars[i] = levels[i].at("starsCount").get<int>();
    }
    for (int b = 0; b < kBirds; ++b)
      p.birds[b] = {birds[b].at("isOpened").get<bool>(),
                    {birds[b].at("HpValue").get<int>(), birds[b].at("shotsValue").get<int>(),
                     birds[b].at("powerValue").get<int>()}};
    return p;
  } catch (const Json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

int RunCheck(const fs::path& dir, const std::string& dumpPath) {
  eng::Log::SetSink(stderr);
  auto damaged = [](const std::string& why) {
    std::cout << "DAMAGED: " << why << "\n";
    return kDamaged;
  };
  auto lost = [](const std::string& why) {
    std::cout << "LOST: " << why << "\n";
    return kLost;
  };
  const fs::path file = eng::PrefsStore::DefaultPath(dir);
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0)
      return damaged("moved aside as corrupt: " + e.path().string());
  const std::optional<long> reported = LastReported(dir);
  if (!fs::exists(file)) {
    if (reported) return lost("no store, yet step " + std::to_string(*reported) + " was reported");
    std::cout << "sound: nothing saved yet\n";
    return kSound;
  }
  const std::string verdict = IntegrityCheck(file);
  if (verdict != "ok") return damaged("integrity check: " + verdict);

  eng::PrefsStore store;
  if (!store.Open(file)) return damaged("the store does not open (see the log)");
  const Json stored = store.ToJson();
  if (!dumpPath.empty()) {
    std::ifstream in(dumpPath);
    Json dump;
    try {
      dump = Json::parse(in);
    } catch (const Json::exception& e) {
      return damaged("the prefs dump is not JSON: " + std::string(e.what()));
    }
    if (dump != stored) return damaged("the prefs dump differs from the store");
  }
  const bool complete =
      stored.contains("Coins") && stored.contains("LevelsData") && stored.contains("BirdsData");
  if (!complete) {
    // A kill during the very first load leaves part of a fresh profile; nothing was promised.
    if (reported)
      return lost("a key is missing, yet step " + std::to_string(*reported) + " was reported");
    std::cout << "sound: fresh profile cut short, no step reported\n";
    return kSound;
  }
  std::string error;
  const std::optional<Profile> p =
      ReadProfile(stored["Coins"], stored["LevelsData"], stored["BirdsData"], error);
  if (!p) return damaged("a stored value is unreadable: " + error);
  const long last = reported.value_or(-1);
  // The save after the last one reported may have reached the file just before the kill.
  if (*p == At(last) || *p == At(last + 1)) {
    std::cout << "sound: reported " << last << ", stored " << (*p == At(last) ? last : last + 1)
              << "\n";
    return kSound;
  }
  const std::optional<long> step = StepOf(*p);
  return lost("step " + std::to_string(last) + " was reported saved, the store holds " +
              (step ? "step " + std::to_string(*step) : "no step") + " (" + Describe(*p) +
              "; step " + std::to_string(last) + " is " + Describe(At(last)) + ")");
}

int Usage() {
  std::cerr << "usage: fault_save_loop --data-dir DIR [--content DIR] [--steps N]\n"
               "       fault_save_loop --check DIR [--dump FILE]\n";
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, checkDir, dump, content = SKYBIRD_CONTENT_DIR;
  long steps = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--data-dir") {
      dataDir = v;
    } else if (a == "--check") {
      checkDir = v;
    } else if (a == "--dump") {
      dump = v;
    } else if (a == "--content") {
      content = v;
    } else if (a == "--steps") {
      char* end = nullptr;
      steps = std::strtol(v.c_str(), &end, 10);
      if (*end != '\0' || steps < 0) return Usage();
    } else {
      return Usage();
    }
  }
  if (dataDir.empty() == checkDir.empty()) return Usage();
  std::error_code ec;
  const fs::path dir = fs::absolute(dataDir.empty() ? checkDir : dataDir, ec);
  if (ec || !fs::is_directory(dir)) {
    std::cerr << "fault_save_loop: not a directory: " << dir << "\n";
    return kUsage;
  }
  return dataDir.empty() ? RunCheck(dir, dump) : RunLoop(dir, content, steps);
}
