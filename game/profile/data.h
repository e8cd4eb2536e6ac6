// The player's profile: coins, records, settings, campaign stars and birds, written through to
// the preferences store at every change.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/hook.h"
#include "engine/core/singleton.h"
#include "game/profile/birds.h"
#include "game/profile/levels_data.h"

namespace eng {
class PrefsStore;
}

namespace skybird {

struct BirdsDataSO;

/// One per run, in the start-up scene, kept across scene loads. At creation it counts the app
/// start; StartGame (called once the backend login is through) loads the rest and opens the
/// menu. From then on the fields are the profile: callers change them and call the matching
/// Save, or go through AddCoins and the two settings properties, which save themselves. Until
/// StartGame has begun, every write is refused with a warning: the fields still hold their
/// empty defaults, which would overwrite what the player has stored.
class Data : public eng::Component, public eng::Singleton<Data> {
 public:
  /// Best height ever reached, in the displayed km units. Stored under "HeightRecordKM".
  int heightRecord = 0;
  /// Best points of one level attempt. Stored under "Record".
  int scoresRecord = 0;
  /// Coin balance, never negative. Stored under "Coins".
  int coins = 0;
  /// The chosen bird, an index into the catalogue and into birdsData.birds.
  int selectedBirdIndex = 0;
  /// Unlock state and upgrade levels per bird. Stored under "BirdsData".
  Birds birdsData;
  /// First and second halves of generated player names.
  std::vector<std::string> names1{"Fantasy", "Air",  "Fire",  "Astro", "Captain",
                                  "Super",   "Mega", "Crazy", "Cool",  "Santa"};
  std::vector<std::string> names2{"Frog", "Bird",   "Parrot", "Man",  "Woolf",
                                  "Fox",  "Kiborg", "King",   "Jack", "Sparrow"};
  /// The player name of this run once read or generated; empty until then.
  std::string userName;
  /// Sound effects switch, 0 or 1. Stored under "Sound".
  int isSoundEnbled = 0;
  /// Music switch, 0 or 1. Stored under "Music".
  int isMusicEnbled = 0;
  /// Sound effects and music volumes, 0 to 100 (the switches above still mute). Stored under
  /// "SoundVolume" and "MusicVolume"; 100 when absent.
  int soundVolume = kFullVolume;
  int musicVolume = kFullVolume;
  /// The labels' language as a tag ("de", "zh-Hans"), one of LabelLanguages(); empty: the
  /// system's. Stored under "Language"; empty when absent.
  std::string language;
  /// No camera shake or screen flash on hits, calmer pop-ups; 0 or 1. Stored under
  /// "ReducedMotion"; 0 when absent.
  int reducedMotion = 0;
  /// The window in full screen on desktop; 0 or 1. Stored under "Fullscreen"; 0 when absent.
  int fullscreen = 0;
  /// Vibration on hits and wins where a device vibrates; 0 or 1. Stored under "Vibration"; 1
  /// when absent.
  int vibration = 1;
  /// Statistics of play sent to the backend; 0 or 1. Stored under "Statistics"; 1 when absent.
  /// Off, nothing of them leaves the device; the game plays the same.
  int statistics = 1;
  /// The first-start notice of what the game sends was dismissed; 0 or 1. Stored under
  /// "PrivacyNotice"; 0 when absent, so a profile from before the notice sees it once.
  int privacyNotice = 0;
  /// App starts including this one. Stored under "Entries".
  int entries = 0;
  /// Campaign progress. Stored under "LevelsData".
  LevelsData levelsData;
  /// Called after every successful change of coins, before the balance is stored.
  eng::Hook<> UpdateCoins;

  static constexpr int kFullVolume = 100;

  void Awake() override;
  /// F11 (the device's full-screen press) switches full screen and keeps the choice.
  void Update() override;

  // --- Profile loading ---------------------------------------------------------------------
  /// Loads settings, coins, records, selected bird, levels and birds, then opens the start
  /// scene ("Menu"). Runs once per run; a second call is logged and ignored, so a late login
  /// cannot pull the player out of a level.
  void StartGame();
  /// Reads the whole profile again from the store (after it was replaced as a whole) and opens
  /// the menu with it. Only after StartGame.
  void ReloadProfile();
  void GetSettings();
  /// Reads the balance (10 for a new profile, then saved); also used to re-read it at any time.
  int GetCoins();
  void GetRecord();
  void GetSelectedBirdIndex();
  void GetBirds();

  // --- Coins -------------------------------------------------------------------------------
  /// Adds a signed amount. Refuses (false, nothing changed, no hook, nothing written) when the
  /// balance would go below 0 or past the largest storable number, or before the profile is
  /// loaded.
  bool AddCoins(int count);
  /// Writes "Coins", flushes, and reports the "Coins" statistic to the backend.
  void SaveCoins();

  // --- Records, selection, levels, birds -----------------------------------------------------
  /// Writes "Record" and "HeightRecordKM", submits heightRecord to the leaderboard, flushes.
  void SaveRecord();
  void SaveSelectedBirdIndex();
  /// The live level list (change starsCount in place, then SaveLevels).
  std::vector<LevelData>& GetLevels();
  void SaveLevels();
  void SaveBirds();
  /// Counts one more level attempt of this profile (stored under "Attempts", flushed) and
  /// returns how many came before it. Before the profile is loaded nothing is counted and it
  /// returns 0.
  int CountLevelAttempt();

  // --- Settings ----------------------------------------------------------------------------
  bool IsSoundEnbled() const { return isSoundEnbled == 1; }
  /// Stores the switch, tells the audio manager, writes "Sound" and flushes.
  void SetIsSoundEnbled(bool on);
  bool IsMusicEnbled() const { return isMusicEnbled == 1; }
  /// Stores the switch, tells the audio manager, writes "Music" and flushes.
  void SetIsMusicEnbled(bool on);
  /// Writes "Sound" and "Music" from the fields and flushes (no audio call).
  void SaveSettings();

  // Each of these clamps or checks its value, applies it at once, writes its key and flushes.
  /// Effects volume, 0 to 100, applied to the audio manager.
  void SetSoundVolume(int volume);
  /// Music volume, 0 to 100.
  void SetMusicVolume(int volume);
  /// "" (the system's) or a tag of LabelLanguages(); any other is logged and refused. Every
  /// label of every loaded scene shows the new language at once.
  void SetLanguage(const std::string& tag);
  bool ReducedMotion() const { return reducedMotion == 1; }
  /// Whether the loaded profile asks for reduced motion (false before it is loaded).
  static bool MotionReduced();
  void SetReducedMotion(bool on);
  bool Fullscreen() const { return fullscreen == 1; }
  /// Puts the window into full screen or out of it; kept only when the device could.
  void SetFullscreen(bool on);
  bool Vibration() const { return vibration == 1; }
  void SetVibration(bool on);
  bool SendsStatistics() const { return statistics == 1; }
  void SetSendsStatistics(bool on);
  bool PrivacyNoticeSeen() const { return privacyNotice == 1; }
  /// Notes that the player dismissed the notice; on the disk at once, so a kill right after
  /// does not bring it back.
  void SetPrivacyNoticeSeen();
  /// The tags SetLanguage takes besides "": one for each language the labels carry.
  static const std::vector<std::string>& LabelLanguages();

  // --- Player name -------------------------------------------------------------------------
  /// The name of this run: cached, else stored, else newly made (and not stored).
  std::string GetUserName();
  /// The name the player is shown under on a server's leaderboard: the stored "UserName", else
  /// one made as GetUserName makes it (drawn from the system's randomness, so the run's own
  /// random sequence is untouched) and stored.
  std::string BoardName();
  /// Stores NAME under "UserName" and makes it this run's name.
  void SaveUserName(std::string name);

  /// True once StartGame has loaded the profile.
  bool started() const { return started_; }
  /// The store the profile lives in.
  static eng::PrefsStore& Store();

 private:
  friend struct DataFields;

  void InitLevels();
  /// Reads every field from the store (StartGame and ReloadProfile).
  void Load();
  /// A scene opened in place of the menu (--scene) plays the selected bird only when it is
  /// available; otherwise the bird the menu's selector would start on is selected (logged).
  void SelectAnAvailableBird(const std::string& scene);
  void AddBird(bool isOpened);
  /// False, with a warning naming WHAT, until StartGame has begun: see the class comment.
  bool CanWrite(const char* what) const;
  /// Copies what is stored under KEY to the first free backup key ("<key>.corrupt", then
  /// "-2", ...) and returns that key, so a value about to be replaced is never lost.
  std::string KeepAside(const std::string& key);
  /// Keeps an unreadable stored text under a backup key so nothing the player had is lost.
  void KeepUnreadable(const std::string& key, const std::string& why);
  /// The count stored under KEY; nullopt when there is none. A stored value that is no count
  /// (negative, or not a whole number) is kept aside, logged, and read as none.
  std::optional<int> StoredCount(const std::string& key);
  /// Brings the birds' upgrade levels into what CATALOGUE allows (0 up to the level that reaches
  /// each maximum), logging each change and keeping the stored text aside first. True when a
  /// level changed.
  bool ClampBirdLevels(const BirdsDataSO& catalogue);
  /// Repairs the stored level list into one record per campaign level in order (logged, and
  /// the stored text kept aside first, KEPTASIDE set, unless the campaign merely grew); true
  /// when it changed.
  bool RepairLevels(bool& keptAside);
  /// Holds every level's stars to 0 to kMaxLevelStars (logged, the stored text kept aside
  /// first unless KEPTASIDE says it already is); true when one changed.
  bool ClampLevelStars(bool keptAside);
  /// The number stored under KEY, from LO to HI; FALLBACK when absent. A text, or a number
  /// outside the range, is kept aside, logged, and reads as FALLBACK.
  int StoredSetting(const std::string& key, int lo, int hi, int fallback);
  /// Reads the settings beside "Sound" and "Music"; nothing is written for those absent, so
  /// a profile from before them stays as it was.
  void GetMoreSettings();
  /// The switch stored under KEY (off when absent). A value other than 0 or 1 is kept aside,
  /// logged, and reads as on, as for a new profile.
  bool StoredSwitch(const std::string& key);
  /// The bird catalogue, or nullptr (logged) when it cannot be read.
  std::shared_ptr<const BirdsDataSO> Catalogue();
  /// Birds the profile must hold: the catalogue's count when it can be read, else three.
  static int BirdCount(const BirdsDataSO* catalogue);
  void Flush();

  bool started_ = false;
};

}  // namespace skybird
