// Cost of one profile save through the preferences store against the least any SQLite save of
// the same change can cost: one commit of the same rows with prepared statements on a connection
// kept open, in the same journal and sync mode. Both write real files (with their syncs) in a
// fresh directory under the temporary folder, so run them on the disk the game's data lives on.
//
// A sync's latency swings with whatever else uses the disk, and one slow sync moves a mean a
// lot; so each benchmark also reports "save_p50_us", the median of its single saves, and
// --benchmark_enable_random_interleaving=true spreads the repetitions of the two over the run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/prefs_store.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each benchmark, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "skybird-bench-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    path_ = ::mkdtemp(buf.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The texts a profile stores: 31 levels and three birds, with the stars of level I%31 and the
// upgrades of bird I%3 moved on so every save really changes them.
std::string LevelsText(int i) {
  std::string text = "{\"levelsData\":[";
  for (int n = 1; n <= 31; ++n) {
    if (n > 1) text += ",";
    const int stars = (n - 1 == i % 31) ? 1 + i % 3 : (n < 10 ? 3 : 0);
    text +=
        "{\"levelNumber\":" + std::to_string(n) + ",\"starsCount\":" + std::to_string(stars) + "}";
  }
  return text + "]}";
}

std::string BirdsText(int i) {
  std::string text = "{\"birds\":[";
  for (int b = 0; b < 3; ++b) {
    if (b > 0) text += ",";
    const int hp = b == i % 3 ? i % 7 : 2;
    text += "{\"isOpened\":" + std::string(b == 0 ? "true" : "false") +
            ",\"HpValue\":" + std::to_string(hp) + ",\"shotsValue\":1,\"powerValue\":0}";
  }
  return text + "]}";
}

// One save of the result window: the balance, the stars and the birds.
struct Change {
  int coins;
  std::string levels, birds;
};

std::vector<Change> Changes() {
  std::vector<Change> out;
  for (int i = 0; i < 64; ++i) out.push_back({100 + i, LevelsText(i), BirdsText(i)});
  return out;
}

// A whole profile as a player who has played a while leaves it.
void SeedProfile(const fs::path& file) {
  eng::PrefsStore store;
  store.Open(file);
  store.SetInt("Entries", 12);
  store.SetInt("Music", 1);
  store.SetInt("Sound", 1);
  store.SetInt("Coins", 99);
  store.SetInt("Record", 5400);
  store.SetInt("HeightRecordKM", 130);
  store.SetInt("SelectedBirdIndex", 0);
  store.SetString("LevelsData", LevelsText(0));
  store.SetString("BirdsData", BirdsText(0));
  store.SetString("UserName", "CoolFox417");
  if (!store.Flush()) std::fprintf(stderr, "could not seed %s\n", file.c_str());
}

// Times single saves, for the median a burst of slow syncs cannot move.
class SaveTimes {
 public:
  void Start() { start_ = Clock::now(); }
  void Stop() {
    times_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start_).count());
  }
  void Report(benchmark::State& state) {
    if (times_.empty()) return;
    auto mid = times_.begin() + static_cast<std::ptrdiff_t>(times_.size() / 2);
    std::nth_element(times_.begin(), mid, times_.end());
    state.counters["save_p50_us"] = *mid;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  std::vector<double> times_;
};

std::string PragmaText(sqlite3* db, const char* pragma) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

void BM_PrefsStoreSave(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  ScratchDir dir;
  const fs::path file = eng::PrefsStore::DefaultPath(dir.path());
  SeedProfile(file);
  const std::vector<Change> changes = Changes();
  eng::PrefsStore store;
  store.Open(file);
  SaveTimes times;
  std::size_t i = 0;
  for (auto _ : state) {
    const Change& c = changes[i++ % changes.size()];
    times.Start();
    store.SetInt("Coins", c.coins);
    store.SetString("LevelsData", c.levels);
    store.SetString("BirdsData", c.birds);
    const bool ok = store.Flush();
    times.Stop();
    if (!ok) {
      state.SkipWithError("flush failed");
      break;
    }
  }
  times.Report(state);
}
BENCHMARK(BM_PrefsStoreSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareSqliteCommit(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  ScratchDir dir;
  const fs::path file = eng::PrefsStore::DefaultPath(dir.path());
  SeedProfile(file);
  const std::vector<Change> changes = Changes();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.SkipWithError("open failed");
    sqlite3_close(db);
    return;
  }
  // The store sets neither mode, so both run on SQLite's defaults; the label shows them.
  state.SetLabel("journal=" + PragmaText(db, "PRAGMA journal_mode") +
                 " synchronous=" + PragmaText(db, "PRAGMA synchronous"));
  sqlite3_stmt *begin = nullptr, *put = nullptr, *commit = nullptr;
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT OR REPLACE INTO prefs (key, kind, ivalue, svalue) "
                     "VALUES (?1, ?2, ?3, ?4)",
                     -1, &put, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  auto run = [](sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  };
  auto putInt = [&](const char* key, int v) {
    sqlite3_bind_text(put, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(put, 2, 0);
    sqlite3_bind_int64(put, 3, v);
    sqlite3_bind_null(put, 4);
    return run(put);
  };
  auto putText = [&](const char* key, const std::string& v) {
    sqlite3_bind_text(put, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(put, 2, 1);
    sqlite3_bind_null(put, 3);
    sqlite3_bind_text(put, 4, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return run(put);
  };
  SaveTimes times;
  std::size_t i = 0;
  for (auto _ : state) {
    const Change& c = changes[i++ % changes.size()];
    times.Start();
    const bool ok = run(begin) && putInt("Coins", c.coins) && putText("LevelsData", c.levels) &&
                    putText("BirdsData", c.birds) && run(commit);
    times.Stop();
    if (!ok) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  times.Report(state);
  sqlite3_finalize(begin);
  sqlite3_finalize(put);
  sqlite3_finalize(commit);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
