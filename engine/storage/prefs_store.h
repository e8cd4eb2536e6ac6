// The game's persistent preferences: 32-bit integers and strings by key, kept in SQLite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace eng {

using Json = nlohmann::json;

/// A key-value store of integers and strings, like a phone's player preferences. Every value
/// lives in memory from Open on; reads never touch the disk. Flush writes the keys changed (and
/// deleted) since the last successful flush in one transaction, so a key changed in the file by
/// someone else is left alone unless this store changed it too. Each key holds one kind: setting
/// the other kind replaces it, and reading it as the other kind gives the default.
///
/// Broken files never stop the game: a file that is not a store of ours is moved aside to
/// "<file>.corrupt-<UTC stamp>" (kept, never overwritten) and a fresh store starts; a failing
/// flush keeps every change in memory for the next one. Main thread only.
///
/// Between flushes the connection to the file stays open (it holds no lock then, so another copy
/// of the game can still write). Each flush first makes sure it still writes where a reopen
/// would: a file deleted, renamed away or replaced under the game is reopened (a new file gets
/// everything held), and a file someone else changed has its layout checked again.
class PrefsStore {
 public:
  PrefsStore();
  /// Does not flush: what was not flushed is gone, as on a phone killed before saving.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The process's store. The driver opens it on the data directory at start-up; until then it
  /// lives in memory only (tests of game code use it so).
  static PrefsStore& Shared();
  /// "prefs.sqlite" inside the data directory.
  static std::filesystem::path DefaultPath(const std::filesystem::path& dataDir);

  /// Reads the store at PATH into memory, dropping whatever this store held. A missing file gives
  /// an empty store (the file is made by the first flush that has something to write). False when
  /// the file could not be used: it was moved aside (corrupt) or could not be read, in which case
  /// flushes are refused so its contents are not mixed with a fresh profile. Always leaves a
  /// usable store.
  bool Open(const std::filesystem::path& path);
  /// The file flushes go to; empty for a store that was never opened (memory only).
  const std::filesystem::path& path() const { return path_; }

  /// The integer under KEY, or defaultValue when it is absent or holds a string.
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  /// The string under KEY, or defaultValue when it is absent or holds an integer.
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  /// The integer under KEY, if it holds one.
  std::optional<int32_t> FindInt(const std::string& key) const;
  /// The string under KEY, if it holds one ("absent reads as no value").
  std::optional<std::string> FindString(const std::string& key) const;
  /// True when KEY holds a value of either kind.
  bool HasKey(const std::string& key) const;
  /// Number of keys held.
  std::size_t size() const { return values_.size(); }

  void SetInt(const std::string& key, int32_t value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  /// Removes every key, those in the file that this store never saw included (at the next flush).
  void DeleteAll();

  /// Writes the changes since the last successful flush. False (logged) when the write failed:
  /// the values and the set of changes stay in memory and the next flush tries again. A store
  /// never opened keeps its values in memory and returns true.
  bool Flush();
  /// Called after every flush that wrote the file (any store), e.g. to copy the file on to a
  /// platform's persistent storage (the browser's). An empty function stops it.
  static void SetWrittenListener(std::function<void()> listener);
  /// Closes the connection to the file; values and unflushed changes stay in memory, and the
  /// next flush opens it again. For a process about to end without running destructors.
  void CloseFile();
  /// True when some change has not reached the file yet.
  bool HasUnflushedChanges() const { return clearAll_ || !dirty_.empty() || pendingDirty_; }

  /// Every key to its value (numbers for integers, strings for strings), keys sorted. Strings that
  /// are not valid UTF-8 have the broken bytes replaced (logged) so the result can be printed.
  Json ToJson() const;
  /// Writes the members of a JSON object into the store: integers within the 32-bit range become
  /// integers, strings strings. Keys not named are kept. Any other member (a fraction, a number
  /// out of range, a boolean, null, an array, an object) fails the whole import with ERROR naming
  /// the key, and nothing changes. The caller flushes.
  bool ImportJson(const Json& doc, std::string& error);

  // --- Replacing the whole store (e.g. with values brought from elsewhere) -------------------
  /// The caller's note of a replacement agreed on and not yet made (what brings the new
  /// values), kept in the same file as the values; nullopt when there is none.
  const std::optional<std::string>& PendingReplacement() const { return pending_; }
  /// Keeps NOTE as the pending replacement (nullopt: none) and flushes; false when the flush
  /// failed (the note stays in memory for the next one).
  bool SetPendingReplacement(std::optional<std::string> note);
  /// Replaces every key with those of DOC (the rules of ImportJson) and drops the pending note,
  /// all in one transaction, so a kill leaves the file with the old values and the note, or
  /// with the new values and no note. False, with ERROR, when DOC is refused or the write
  /// failed; the store then holds what it held before.
  bool ReplaceAll(const Json& doc, std::string& error);

 private:
  using Value = std::variant<int32_t, std::string>;
  /// The open connection and its prepared statements (prefs_store.cpp).
  struct Connection;

  static std::function<void()>& WrittenListener();
  void Set(const std::string& key, Value value);
  void Reset(const std::filesystem::path& path);
  /// Moves a broken store file (and its journal) aside; false when it stays where it was.
  bool Quarantine(const std::string& why);
  /// One attempt at writing the changes. Sets corrupt when it moved a broken file aside, after
  /// which a second attempt writes everything held into a new file.
  bool WriteChanges(bool& corrupt);
  /// The open connection to path_, opened now when there is none or the file it has open is no
  /// longer the one at path_; nullptr (with why set) when the file cannot be opened.
  Connection* Connect(std::string& why);

  std::filesystem::path path_;
  std::map<std::string, Value, std::less<>> values_;
  /// Keys set or deleted since the last successful flush.
  std::set<std::string, std::less<>> dirty_;
  /// DeleteAll happened since the last successful flush: the file's table is emptied first.
  bool clearAll_ = false;
  /// The file exists but could not be read: writing into it could overwrite a profile we
  /// never saw, so flushes are refused.
  bool readFailed_ = false;
  /// The pending replacement's note, and whether the file has yet to learn it.
  std::optional<std::string> pending_;
  bool pendingDirty_ = false;
  std::unique_ptr<Connection> conn_;
};

}  // namespace eng
