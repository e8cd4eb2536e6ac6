// Cost of one profile save through the preferences store against the least any SQLite save of
// the same change can cost: one commit of the same rows with prepared statements on a connection
// kept open, in the same journal and sync mode. Both write real files (with their syncs) in a
// fresh directory under the temporary folder, so run them on the disk the game's data lives on.
//
// A sync's latency swings with whatever else uses the disk, and one slow sync moves a mean a
// lot; so each benchmark also reports "save_p50_us", the median of its single saves, and
// BM_StoreAndBareInTurn makes the two kinds of save by turns and reports the ratio of their
// medians, which drifting disk load cannot tilt toward either (the figure to quote).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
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

// Single save times, for a median a burst of slow syncs cannot move.
class SaveTimes {
 public:
  using Clock = std::chrono::steady_clock;
  void Add(Clock::time_point start) {
    times_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  double Median() {
    if (times_.empty()) return 0;
    auto mid = times_.begin() + static_cast<std::ptrdiff_t>(times_.size() / 2);
    std::nth_element(times_.begin(), mid, times_.end());
    return *mid;
  }

 private:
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

// The save as the game makes it: the store's setters, then one flush.
class StoreSaver {
 public:
  StoreSaver() {
    SeedProfile(file_);
    store_.Open(file_);
  }
  bool Save(const Change& c) {
    store_.SetInt("Coins", c.coins);
    store_.SetString("LevelsData", c.levels);
    store_.SetString("BirdsData", c.birds);
    return store_.Flush();
  }
  std::string error() const { return "flush failed"; }

 private:
  ScratchDir dir_;
  fs::path file_ = eng::PrefsStore::DefaultPath(dir_.path());
  eng::PrefsStore store_;
};

// The same rows in one transaction of prepared statements on a connection kept open.
class BareSaver {
 public:
  BareSaver() {
    SeedProfile(file_);
    sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT OR REPLACE INTO prefs (key, kind, ivalue, svalue) "
                       "VALUES (?1, ?2, ?3, ?4)",
                       -1, &put_, nullptr);
    sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr);
  }
  ~BareSaver() {
    for (sqlite3_stmt* s : {begin_, put_, commit_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  BareSaver(const BareSaver&) = delete;
  BareSaver& operator=(const BareSaver&) = delete;

  bool Save(const Change& c) {
    return Run(begin_) && PutInt("Coins", c.coins) && PutText("LevelsData", c.levels) &&
           PutText("BirdsData", c.birds) && Run(commit_);
  }
  std::string error() const { return sqlite3_errmsg(db_); }
  // The store sets neither mode, so both run on SQLite's defaults; the label shows them.
  std::string Modes() const {
    return "journal=" + PragmaText(db_, "PRAGMA journal_mode") +
           " synchronous=" + PragmaText(db_, "PRAGMA synchronous");
  }

 private:
  static bool Run(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  }
  bool PutInt(const char* key, int v) {
    sqlite3_bind_text(put_, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(put_, 2, 0);
    sqlite3_bind_int64(put_, 3, v);
    sqlite3_bind_null(put_, 4);
    return Run(put_);
  }
  bool PutText(const char* key, const std::string& v) {
    sqlite3_bind_text(put_, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(put_, 2, 1);
    sqlite3_bind_null(put_, 3);
    sqlite3_bind_text(put_, 4, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return Run(put_);
  }

  ScratchDir dir_;
  fs::path file_ = eng::PrefsStore::DefaultPath(dir_.path());
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
};

template <class Saver>
void BM_Save(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  const std::vector<Change> changes = Changes();
  Saver saver;
  if constexpr (std::is_same_v<Saver, BareSaver>) state.SetLabel(saver.Modes());
  SaveTimes times;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto start = SaveTimes::Clock::now();
    const bool ok = saver.Save(changes[i++ % changes.size()]);
    times.Add(start);
    if (!ok) {
      state.SkipWithError(saver.error().c_str());
      break;
    }
  }
  state.counters["save_p50_us"] = times.Median();
}
void BM_PrefsStoreSave(benchmark::State& state) {
  BM_Save<StoreSaver>(state);
}
void BM_BareSqliteCommit(benchmark::State& state) {
  BM_Save<BareSaver>(state);
}
BENCHMARK(BM_PrefsStoreSave)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareSqliteCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both in turn, one save each per iteration (the order swapped every time), so the two meet
// the same disk from moment to moment: "store_over_bare" is the ratio of their median saves.
void BM_StoreAndBareInTurn(benchmark::State& state) {
  eng::Log::SetSink(nullptr);
  const std::vector<Change> changes = Changes();
  StoreSaver store;
  BareSaver bare;
  state.SetLabel(bare.Modes());
  SaveTimes storeTimes, bareTimes;
  std::size_t i = 0;
  for (auto _ : state) {
    const Change& c = changes[i % changes.size()];
    bool ok = true;
    for (int turn = 0; turn < 2 && ok; ++turn) {
      const bool storeTurn = (turn == 0) == (i % 2 == 0);
      const auto start = SaveTimes::Clock::now();
      ok = storeTurn ? store.Save(c) : bare.Save(c);
      (storeTurn ? storeTimes : bareTimes).Add(start);
    }
    ++i;
    if (!ok) {
      state.SkipWithError("a save failed");
      break;
    }
  }
  const double s = storeTimes.Median(), b = bareTimes.Median();
  state.counters["store_p50_us"] = s;
  state.counters["bare_p50_us"] = b;
  state.counters["store_over_bare"] = b > 0 ? s / b : 0;
}
BENCHMARK(BM_StoreAndBareInTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
