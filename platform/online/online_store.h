// What the online client keeps on the device: requests not yet answered, the last lists seen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/sqlite_file.h"

namespace skybird::platform {

/// One request waiting to be sent (or sent, its answer not yet come).
struct OutboxItem {
  std::int64_t id = 0;
  /// "statistics", "score", "unlock" or "delete" (of the account): what the log calls it.
  std::string kind;
  /// The API path, "/v1/...".
  std::string path;
  /// The JSON body, its idempotency key inside, so a resend is the same request.
  std::string body;
};

/// "online.sqlite" in the data folder. An item leaves the outbox only once the server has
/// answered it, so a kill before the answer sends it again at the next start (the server
/// applies its key once). A file that is not ours is moved aside and a fresh one made. It
/// never logs: problems go to the caller's notes. One thread at a time (the client's worker).
class OnlineStore {
 public:
  explicit OnlineStore(std::filesystem::path path) : path_(std::move(path)) {}
  static std::filesystem::path FilePath(const std::filesystem::path& dataDir);

  /// Adds an item; false (NOTES says why) when it could not be stored.
  bool Enqueue(const std::string& kind, const std::string& path, const std::string& body,
               std::vector<std::string>& notes);
  /// The oldest item, if any.
  std::optional<OutboxItem> Front(std::vector<std::string>& notes);
  void Remove(std::int64_t id, std::vector<std::string>& notes);
  std::int64_t Pending(std::vector<std::string>& notes);

  /// Keeps the deletion of the player's account (PATH, BODY) and, in the same transaction,
  /// forgets everything else kept of the player: the requests not yet sent, the unlocks, the
  /// best scores and the last answers seen. A deletion already kept stays the only one. False
  /// (NOTES says why) when nothing could be stored; then nothing was forgotten either.
  bool KeepDeletion(const std::string& path, const std::string& body,
                    std::vector<std::string>& notes);
  /// The kept deletion of the account, if one waits.
  std::optional<OutboxItem> Deletion(std::vector<std::string>& notes);
  /// Rewrites the body of item ID (a deletion learning whose account it is for).
  void SetBody(std::int64_t id, const std::string& body, std::vector<std::string>& notes);

  /// The last answer kept under NAME (a board's list, the achievements), with when it came.
  void SaveCache(const std::string& name, const std::string& json, std::int64_t at,
                 std::vector<std::string>& notes);
  std::optional<std::pair<std::string, std::int64_t>> LoadCache(const std::string& name,
                                                                std::vector<std::string>& notes);

  /// Notes the first unlock of ID on this device with its time and, in the same transaction,
  /// keeps its request (PATH, BODY) for the server. False when ID was unlocked before or
  /// nothing could be stored (NOTES says why).
  bool AddUnlock(const std::string& id, std::int64_t at, const std::string& path,
                 const std::string& body, std::vector<std::string>& notes);
  std::map<std::string, std::int64_t> Unlocks(std::vector<std::string>& notes);
  /// The best score this device submitted to a board.
  void NoteScore(const std::string& board, std::int64_t score, std::vector<std::string>& notes);
  std::optional<std::int64_t> Best(const std::string& board, std::vector<std::string>& notes);

  void Close() { file_.Close(); }
  std::vector<std::string> TakeCloseProblems() { return file_.TakeCloseProblems(); }

 private:
  bool Ready(std::vector<std::string>& notes);
  /// Runs a write; a damaged file is replaced and the write tried once more.
  template <class Op>
  bool Write(const char* what, Op op, std::vector<std::string>& notes);

  std::filesystem::path path_;
  SqliteFile file_;
};

}  // namespace skybird::platform
