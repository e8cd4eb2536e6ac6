// Replays of attempt recordings headless, one after another in one process, each from the state
// a new process starts in: the verifier's one-shot run and its long-lived worker.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/attempt_recording.h"
#include "engine/content/content_library.h"
#include "engine/core/asset.h"

namespace skybird {

/// What a replay answers: one JSON object ("verified", "scene", "claimedHeightKm", "heightKm",
/// "frames", "reason" when not verified) and the exit code of --verify-attempt: 0 when the
/// replay reached the claimed height, 1 when it did not, 2 when the recording is unusable.
struct ReplayAnswer {
  nlohmann::json answer;
  int code = 2;
};

/// The answer for a recording that could not be read (code 2, with the reason).
ReplayAnswer UnusableRecording(const std::string& reason);

class AttemptReplayer {
 public:
  /// Content is read from CONTENT_DIR once per replayer: scene and template files, sprites,
  /// sounds and catalogues stay loaded from one replay to the next.
  explicit AttemptReplayer(const std::string& contentDir);

  /// Replays REC from a fresh profile in DATA_DIR (which must be new or empty, and is left with
  /// the replay's profile in it) that owns its bird at its upgrade levels: the start-up scene,
  /// then the level opened straight away with the recording's seed, its steps from the level's
  /// first frame. The height is the one the HUD counted: the highest it showed in that level
  /// while the steps ran. Every process-wide piece of state a replay touches is put back first
  /// and the world is new, so the answer is the one a new process gives. DUMP_FILE, when given,
  /// gets the state dump of the world as the replay left it.
  ReplayAnswer Replay(const AttemptRecording& rec, const std::string& dataDir,
                      const std::string& dumpFile = "");

 private:
  /// The replay itself, in a world of its own that is gone when it returns; the exit code.
  int Play(const AttemptRecording& rec, const std::string& dataDir, const std::string& dumpFile,
           nlohmann::json& answer);

  std::string contentDir_;
  eng::ContentLibrary content_;
  eng::AssetLibrary assets_;  // shared by each replay's world
};

}  // namespace skybird
