// The player's profile: coins, records, settings, campaign stars and birds, written through to
// the preferences store at every change.
#pragma once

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

/// One per run, in the start-up scene, kept across scene loads. At creation it counts the app
/// start; StartGame (called once the backend login is through) loads the rest and opens the
/// menu. From then on the fields are the profile: callers change them and call the matching
/// Save, or go through AddCoins and the two settings properties, which save themselves.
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
  /// App starts including this one. Stored under "Entries".
  int entries = 0;
  /// Campaign progress. Stored under "LevelsData".
  LevelsData levelsData;
  /// Called after every successful change of coins, before the balance is stored.
  eng::Hook<> UpdateCoins;

  void Awake() override;

  // --- Profile loading ---------------------------------------------------------------------
  /// Loads settings, coins, records, selected bird, levels and birds, then opens the start
  /// scene ("Menu"). Runs once per run; a second call is logged and ignored, so a late login
  /// cannot pull the player out of a level.
  void StartGame();
  void GetSettings();
  /// Reads the balance (10 for a new profile, then saved); also used to re-read it at any time.
  int GetCoins();
  void GetRecord();
  void GetSelectedBirdIndex();
  void GetBirds();

  // --- Coins -------------------------------------------------------------------------------
  /// Adds a signed amount. Refuses (false, nothing changed, no hook, nothing written) when the
  /// balance would go below 0 or past the largest storable number.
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

  // --- Settings ----------------------------------------------------------------------------
  bool IsSoundEnbled() const { return isSoundEnbled == 1; }
  /// Stores the switch, tells the audio manager, writes "Sound" and flushes.
  void SetIsSoundEnbled(bool on);
  bool IsMusicEnbled() const { return isMusicEnbled == 1; }
  /// Stores the switch, tells the audio manager, writes "Music" and flushes.
  void SetIsMusicEnbled(bool on);
  /// Writes "Sound" and "Music" from the fields and flushes (no audio call).
  void SaveSettings();

  // --- Player name -------------------------------------------------------------------------
  /// The name of this run: cached, else stored, else newly made (and not stored).
  std::string GetUserName();
  /// Stores NAME under "UserName" and makes it this run's name.
  void SaveUserName(std::string name);

  /// True once StartGame has loaded the profile.
  bool started() const { return started_; }
  /// The store the profile lives in.
  static eng::PrefsStore& Store();

 private:
  friend struct DataFields;

  void InitLevels();
  void AddBird(bool isOpened);
  /// Keeps an unreadable stored text under a backup key so nothing the player had is lost.
  void KeepUnreadable(const std::string& key, const std::string& why);
  /// Birds the profile must hold: the catalogue's count when it can be read, else three.
  int CatalogueBirdCount();
  void Flush();

  bool started_ = false;
};

}  // namespace skybird
