// The recording of the level attempt being played, kept so that a new height record can be
// sent with the proof of how it was reached.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace skybird {

/// The version of the game's rules a recording was made with.
inline constexpr const char* kGameVersion = "1.0";

/// What an attempt started with besides its inputs: the bird and its upgrade levels.
struct AttemptStart {
  std::string scene;
  int bird = 0;
  int bullets = 0;  ///< ammunition upgrade level
  int power = 0;
  int hp = 0;
};

/// Process-wide. The driver tells it every frame and every input; a level starting tells it
/// (Begin), which also reseeds the world's random stream so the attempt replays from its own
/// start. Frames are counted from the level's first frame. Main thread only.
class AttemptLog {
 public:
  static AttemptLog& Shared();

  /// Steps past this many end the recording (an attempt left running for hours): a longer
  /// attempt can still set a record but carries no proof.
  static constexpr std::size_t kMaxSteps = 120000;

  /// A scene is about to be built: its first frame is the next frame the driver runs (this
  /// one's successor when a frame is running). Draws the scene's seed from the world's stream,
  /// or takes the one given to ReplayWith for that scene, and reseeds the stream with it, so
  /// whatever the scene draws follows from that seed alone.
  void SceneLoading(eng::World& world, const std::string& scene);
  /// The scene being built is a level: its attempt is recorded from its first frame on.
  void Begin(const AttemptStart& start);
  /// The next load of SCENE uses SEED (a replay of a recorded attempt).
  void ReplayWith(std::uint64_t seed, const std::string& scene) {
    replaySeed_ = seed;
    replayScene_ = scene;
  }
  /// The seed the scene loaded last was given.
  std::uint64_t seed() const { return seed_; }

  /// The driver: frame FRAME (counted since the run began) is about to run with DT.
  void Frame(long long frame, double dt);
  /// The driver: the frame has run.
  void FrameDone() { inFrame_ = false; }
  /// The driver: an input step (the script form, without its moment) for frame FRAME.
  void Input(long long frame, nlohmann::json step);
  /// The driver: COUNT service answers landed in frame FRAME, which just ran.
  void Answers(long long frame, std::size_t count);

  /// An attempt is being recorded and its recording is whole.
  bool recording() const { return active_ && !overflowed_; }
  /// The frame, counted since the run began, that was the level's first; nullopt before Begin.
  std::optional<long long> startFrame() const {
    return active_ ? std::optional<long long>(start_) : std::nullopt;
  }
  const AttemptStart& start() const { return startInfo_; }
  /// The highest height this attempt's recording was sent with (0: not sent yet); a record
  /// banked again at no greater height needs no second proof.
  int provenKm() const { return provenKm_; }
  void SetProven(int km) { provenKm_ = km; }
  /// The attempt recording, ending at the frame that just ran, claiming CLAIMED_KM.
  nlohmann::json Recording(int claimedKm) const;

  /// Forgets the attempt (tests; a run that is over).
  void Reset();

 private:
  void Add(long long frame, nlohmann::json step);

  bool active_ = false;
  bool overflowed_ = false;
  bool inFrame_ = false;
  long long frame_ = -1;  // the run's frame running or last run
  long long start_ = 0;
  std::uint64_t seed_ = 0;
  std::optional<std::uint64_t> replaySeed_;
  std::string replayScene_;
  std::string loading_;  // the scene built last
  AttemptStart startInfo_;
  bool haveDt_ = false;
  double dt_ = 0;
  int provenKm_ = 0;
  std::vector<nlohmann::json> steps_;
};

}  // namespace skybird
