// The player's profile: loading it at start-up and writing every change through to the store.
#include "game/profile/data.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/storage/prefs_store.h"
#include "game/launch_settings.h"
#include "game/menu/localize_now.h"
#include "game/profile/birds_data_so.h"
#include "game/services/audio_manager.h"
#include "game/services/backend_manager.h"
#include "game/services/game_services.h"

namespace skybird {

namespace {

// A new profile's balance.
constexpr int kStartingCoins = 10;

// What a fresh bird list unlocks by campaign progress: the second bird after more than 8
// starred levels, the third after more than 20.
constexpr int kSecondBirdAfter = 8;
constexpr int kThirdBirdAfter = 20;

}  // namespace

// Every read and write in this class goes through the one shared store, so values set here stay
// visible to any other user of it before they are flushed.
eng::PrefsStore& Data::Store() {
  return eng::PrefsStore::Shared();
}

void Data::Flush() {
  Store().Flush();
}

// Runs before StartGame, while CanWrite would still refuse. The start count is therefore written
// straight to the store instead of through a guarded save.
void Data::Awake() {
  world().DontDestroyOnLoad(&object());
  // The store is opened once per run, by the first thing that needs the profile; opening it
  // again would drop what has not been flushed yet.
  const auto path = eng::PrefsStore::DefaultPath(eng::DataDir::Current());
  if (Store().path() != path) Store().Open(path);

  // A damaged count is kept aside by StoredCount and read as none, so counting restarts and this
  // start becomes number 1.
  const int stored = StoredCount("Entries").value_or(0);
  // The count stops at the largest int instead of overflowing: a stored 4 becomes 5, but
  // 2147483647 stays 2147483647.
  entries = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
  // Not flushed: it reaches the device with the first flush of the profile load.
  Store().SetInt("Entries", entries);
}

void Data::StartGame() {
  if (started_) {
    eng::Log::Warning("profile: already loaded in this run; the second start is ignored");
    return;
  }
  // Set before Load, not after it. The getters write defaults for absent keys through saves that
  // CanWrite guards, so a new profile's coins, levels and birds would otherwise be refused and
  // never stored.
  started_ = true;
  Load();
  const std::string& start = LaunchSettings::StartScene();
  // Only a scene opened in place of the menu needs this check. It must follow Load, since
  // availability depends on the loaded levels and birds.
  if (start != "Menu") SelectAnAvailableBird(start);
  world().LoadScene(start);
}

void Data::ReloadProfile() {
  if (!started_) {
    eng::Log::Warning("profile: a reload before the profile was loaded is ignored");
    return;
  }
  // GetUserName returns the cached name before it looks at the store, so without this the replaced
  // profile's name would live on for the rest of the run.
  userName.clear();
  Load();
  world().LoadScene("Menu");
}

// Each step reads its own keys and writes back defaults where none are stored, so the store is
// complete for these values afterwards. The order matters at the end: birds need the stars, and
// the selection check needs the final bird list.
void Data::Load() {
  GetSettings();
  GetCoins();
  GetRecord();
  GetSelectedBirdIndex();
  InitLevels();
  // After the levels: a fresh bird list unlocks by the stars of the level list.
  GetBirds();
  // Every reader indexes the catalogue and the bird list with the selection.
  const int birdCount =
      std::min(BirdCount(Catalogue().get()), static_cast<int>(birdsData.birds.size()));
  // StoredCount has already ruled out negative values, so only the upper bound is left to test.
  // With 3 birds, a stored 2 is kept and a stored 3 or 7 becomes 0.
  if (selectedBirdIndex >= birdCount) {
    eng::Log::Warning("profile: the stored selected bird " + std::to_string(selectedBirdIndex) +
                      " does not exist; the first bird is selected");
    // Changed in memory only. The stored index stays as it was until the next
    // SaveSelectedBirdIndex.
    selectedBirdIndex = 0;
  }
}

void Data::SelectAnAvailableBird(const std::string& scene) {
  const std::shared_ptr<const BirdsDataSO> catalogue = Catalogue();
  // Without a catalogue there is nothing to judge availability by, so the stored selection is
  // kept.
  if (!catalogue ||
      IsBirdAvailable(*catalogue, birdsData, levelsData.levelsData, selectedBirdIndex))
    return;
  // The menu would not let a locked bird play: choose as its selector does.
  const int chosen =
      HighestAvailableBird(*catalogue, birdsData, levelsData.levelsData, selectedBirdIndex);
  // HighestAvailableBird hands back the current index when no bird is available. There is then
  // nothing to change or save.
  if (chosen == selectedBirdIndex) return;
  eng::Log::Info("profile: the selected bird " + std::to_string(selectedBirdIndex) +
                 " is locked; " + scene + " is played with bird " + std::to_string(chosen) +
                 ", as the menu's selector would choose");
  selectedBirdIndex = chosen;
  SaveSelectedBirdIndex();
}

// --- Settings -------------------------------------------------------------------------------

void Data::GetSettings() {
  // SaveSettings writes both switches together, so a missing "Music" is taken to mean that neither
  // has been saved yet.
  if (!Store().HasKey("Music")) {
    // A fresh profile plays with sound and music on.
    isMusicEnbled = 1;
    isSoundEnbled = 1;
    // Must come before the reads below: StoredSwitch reads an absent key as off, so a new profile
    // would otherwise start silent.
    SaveSettings();
  }
  // Music before sound, each through its setter so the audio manager hears of it. Each switch is
  // read on its own, so a damaged one never resets the other.
  SetIsMusicEnbled(StoredSwitch("Music"));
  // The setter also writes the value back. A damaged switch, already kept aside by StoredSwitch,
  // is thus replaced by 1 and is not reported again at the next start.
  SetIsSoundEnbled(StoredSwitch("Sound"));
  GetMoreSettings();
}

// Assigns the fields directly, because the setters would write and flush each key. Every field
// gets a value on each call, so a reload leaves nothing behind from the previous profile.
void Data::GetMoreSettings() {
  // A volume out of range is not clamped here but falls back to full: a stored -20 reads as 100,
  // not 0.
  soundVolume = StoredSetting("SoundVolume", 0, kFullVolume, kFullVolume);
  musicVolume = StoredSetting("MusicVolume", 0, kFullVolume, kFullVolume);
  reducedMotion = StoredSetting("ReducedMotion", 0, 1, 0);
  fullscreen = StoredSetting("Fullscreen", 0, 1, 0);
  vibration = StoredSetting("Vibration", 0, 1, 1);
  statistics = StoredSetting("Statistics", 0, 1, 1);
  privacyNotice = StoredSetting("PrivacyNotice", 0, 1, 0);
  // Cleared first, so that an absent or damaged key yields the system's language even when a
  // reload follows a profile that had chosen one.
  language.clear();
  if (Store().HasKey("Language")) {
    const std::optional<std::string> tag = Store().FindString("Language");
    const auto& known = LabelLanguages();
    // The tag is nullopt when something other than a text is stored under the key, which counts as
    // damage just like an unknown tag.
    if (tag && (tag->empty() || std::find(known.begin(), known.end(), *tag) != known.end())) {
      language = *tag;
    } else {
      // The bad value also stays under "Language" itself, so it is found again at each start until
      // a language is chosen. KeepAside recognises the same value and adds no further copy.
      const std::string backup = KeepAside("Language");
      eng::Log::Error(
          "profile: the stored \"Language\" is no language the labels carry; it is "
          "kept as \"" +
          backup + "\" and the system's language is used");
    }
  }
  // Called once both volumes are read, since the audio manager takes them as a pair.
  if (AudioManager* audio = AudioManager::Instance()) audio->SetVolumes(soundVolume, musicVolume);
  // --fullscreen holds for this run whatever is kept.
  if (!LaunchSettings::Fullscreen() && eng::Device::CanFullscreen())
    eng::Device::SetFullscreen(Fullscreen());
}

int Data::StoredSetting(const std::string& key, int lo, int hi, int fallback) {
  if (!Store().HasKey(key)) return fallback;
  const std::optional<std::int32_t> value = Store().FindInt(key);
  // Both bounds are allowed values: for a switch read with 0 to 1, both 0 and 1 pass, while 2 and
  // -1 fall through to the backup.
  if (value && *value >= lo && *value <= hi) return *value;
  // The key itself is not rewritten here. The fallback holds in memory until the matching setter
  // stores a new value.
  const std::string backup = KeepAside(key);
  eng::Log::Error("profile: the stored \"" + key + "\" (" +
                  (value ? std::to_string(*value) : std::string("a text")) + ") is not from " +
                  std::to_string(lo) + " to " + std::to_string(hi) + "; it is kept as \"" + backup +
                  "\" and reads as " + std::to_string(fallback));
  return fallback;
}

// Both the stored language and the argument of SetLanguage are checked against this list, so
// taking a tag out turns a player's stored choice of it into a damaged value at the next load. The
// list is built at the first call and the returned reference stays valid for the run.
const std::vector<std::string>& Data::LabelLanguages() {
  // In the order the settings window steps through them.
  static const std::vector<std::string> kTags = {"en", "de", "fr", "es", "pt",     "it", "pl",
                                                 "cs", "sk", "sl", "nb", "tr",     "id", "uk",
                                                 "ru", "ar", "ja", "ko", "zh-Hans"};
  return kTags;
}

void Data::SetSoundVolume(int volume) {
  if (!CanWrite("the sound volume")) return;
  // Here a value out of range is moved to the nearest bound, unlike on loading: 130 is kept as 100
  // and -5 as 0.
  soundVolume = std::clamp(volume, 0, kFullVolume);
  if (AudioManager* audio = AudioManager::Instance()) audio->SetVolumes(soundVolume, musicVolume);
  Store().SetInt("SoundVolume", soundVolume);
  Flush();
}

void Data::SetMusicVolume(int volume) {
  if (!CanWrite("the music volume")) return;
  musicVolume = std::clamp(volume, 0, kFullVolume);
  if (AudioManager* audio = AudioManager::Instance()) audio->SetVolumes(soundVolume, musicVolume);
  Store().SetInt("MusicVolume", musicVolume);
  Flush();
}

void Data::SetLanguage(const std::string& tag) {
  if (!CanWrite("the language")) return;
  const auto& known = LabelLanguages();
  // Checked before the field changes, so a refused tag leaves the field, the store and the labels
  // as they were.
  if (!tag.empty() && std::find(known.begin(), known.end(), tag) == known.end()) {
    eng::Log::Warning("profile: \"" + tag + "\" is no language the labels carry; refused");
    return;
  }
  language = tag;
  Store().SetString("Language", language);
  Flush();
  for (eng::Object* root : world().roots()) LocalizeNow(*root);
}

// Static, so effects can ask without holding the component. It answers false when no Data exists,
// as well as before the profile is loaded.
bool Data::MotionReduced() {
  const Data* data = Instance();
  return data && data->started() && data->ReducedMotion();
}

void Data::SetReducedMotion(bool on) {
  if (!CanWrite("the reduced motion switch")) return;
  reducedMotion = on ? 1 : 0;
  Store().SetInt("ReducedMotion", reducedMotion);
  Flush();
}

void Data::SetFullscreen(bool on) {
  if (!CanWrite("the full screen switch")) return;
  // The device is asked first. If it declines, neither the field nor the store changes, so the
  // kept setting cannot claim a mode the window never entered.
  if (!eng::Device::SetFullscreen(on)) {
    eng::Log::Warning(std::string("profile: the window cannot go ") +
                      (on ? "full screen" : "out of full screen") + "; the setting stays");
    return;
  }
  fullscreen = on ? 1 : 0;
  Store().SetInt("Fullscreen", fullscreen);
  Flush();
}

void Data::SetVibration(bool on) {
  if (!CanWrite("the vibration switch")) return;
  vibration = on ? 1 : 0;
  Store().SetInt("Vibration", vibration);
  Flush();
}

void Data::SetSendsStatistics(bool on) {
  if (!CanWrite("the statistics switch")) return;
  statistics = on ? 1 : 0;
  Store().SetInt("Statistics", statistics);
  Flush();
}

void Data::SetPrivacyNoticeSeen() {
  if (!CanWrite("the privacy notice")) return;
  privacyNotice = 1;
  Store().SetInt("PrivacyNotice", privacyNotice);
  Flush();
}

void Data::Update() {
  if (!eng::Device::FullscreenPressed()) return;
  // The new state is the opposite of what the window shows, not of the stored field, since the two
  // differ when --fullscreen is in force. Before the profile is loaded SetFullscreen would be
  // refused, so the window is switched directly and the choice is not kept.
  if (started_)
    SetFullscreen(!eng::Device::Fullscreen());
  else
    eng::Device::SetFullscreen(!eng::Device::Fullscreen());
}

bool Data::StoredSwitch(const std::string& key) {
  // An absent key is not damage: it reads as off without a log line or a backup.
  if (!Store().HasKey(key)) return false;
  const std::optional<std::int32_t> value = Store().FindInt(key);
  // Only exactly 0 and 1 count as a switch. A stored 2 is kept aside and reads as on.
  if (value && (*value == 0 || *value == 1)) return *value == 1;
  const std::string backup = KeepAside(key);
  eng::Log::Error("profile: the stored \"" + key + "\" (" +
                  (value ? std::to_string(*value) : std::string("a text")) +
                  ") is not 0 or 1; it is kept as \"" + backup + "\" and the switch is on");
  return true;
}

void Data::SetIsSoundEnbled(bool on) {
  if (!CanWrite("the sound switch")) return;
  // The field first: the audio manager reads the switch when it is told to restore sound.
  isSoundEnbled = on ? 1 : 0;
  if (AudioManager* audio = AudioManager::Instance()) audio->SetSounds(on);
  Store().SetInt("Sound", isSoundEnbled);
  Flush();
}

void Data::SetIsMusicEnbled(bool on) {
  if (!CanWrite("the music switch")) return;
  isMusicEnbled = on ? 1 : 0;
  if (AudioManager* audio = AudioManager::Instance()) audio->SetMusic(on);
  Store().SetInt("Music", isMusicEnbled);
  Flush();
}

// GetSettings uses this to store the defaults of a new profile before the setters pass them to the
// audio manager.
void Data::SaveSettings() {
  if (!CanWrite("saving the settings")) return;
  Store().SetInt("Sound", isSoundEnbled);
  Store().SetInt("Music", isMusicEnbled);
  Flush();
}

// --- Coins ----------------------------------------------------------------------------------

int Data::GetCoins() {
  // A stored 0 is a real balance and is returned as such. Only an absent or damaged value leads to
  // the starting coins, which are then saved over it.
  if (const std::optional<int> stored = StoredCount("Coins")) {
    coins = *stored;
    return coins;
  }
  coins = kStartingCoins;
  SaveCoins();
  return coins;
}

// Order of a successful change: the field, then the hook, then the store, then the backend
// statistic. Listeners of the hook therefore read the new balance from the field, while the store
// still holds the old one.
bool Data::AddCoins(int count) {
  if (!CanWrite("adding coins")) return false;
  // Summed in 64 bits so that the limits can be tested after the addition: 2147483647 + 1 would
  // overflow an int before any check could see it.
  const std::int64_t next = static_cast<std::int64_t>(coins) + count;
  // Spending more than the balance is refused without a log line; the caller learns it from the
  // result. Spending exactly everything passes: 30 with -30 gives 0.
  if (next < 0) return false;
  if (next > std::numeric_limits<std::int32_t>::max()) {
    eng::Log::Warning("profile: adding " + std::to_string(count) + " coins to " +
                      std::to_string(coins) + " would pass the largest balance; refused");
    return false;
  }
  coins = static_cast<int>(next);
  UpdateCoins.Invoke();
  SaveCoins();
  // The backend gets a positive amount under one of two names: a count of -25 is reported as 25
  // "CoinsSpent". Negating cannot overflow, because the lowest int added to a balance of at most
  // 2147483647 gives -1 or less and was refused above.
  if (BackendManager* backend = BackendManager::Instance(); backend && count != 0)
    backend->SetStat(count > 0 ? "CoinsEarned" : "CoinsSpent", count > 0 ? count : -count);
  return true;
}

void Data::SaveCoins() {
  if (!CanWrite("saving the coins")) return;
  Store().SetInt("Coins", coins);
  Flush();
  // Reported from here rather than from AddCoins, so the starting balance of a new profile reaches
  // the backend too.
  if (BackendManager* backend = BackendManager::Instance()) backend->SetStat("Coins", coins);
}

// --- Records and selection ------------------------------------------------------------------

void Data::GetRecord() {
  const std::optional<int> record = StoredCount("Record");
  // -1 is a height never recorded.
  const std::optional<std::int32_t> height = Store().FindInt("HeightRecordKM");
  heightRecord = height.value_or(-1);
  // FindInt gives nullopt both for an absent key and for a value that is no number; HasKey tells
  // the two apart. A number below -1 is damage as well.
  if (Store().HasKey("HeightRecordKM") && (!height || *height < -1)) {
    const std::string backup = KeepAside("HeightRecordKM");
    eng::Log::Error("profile: the stored \"HeightRecordKM\" (" +
                    (height ? std::to_string(*height) : std::string("a text")) +
                    ") is not a height; it is kept as \"" + backup + "\" and reads as none");
    heightRecord = -1;
  }
  // Both keys are written together, so "Record" alone decides whether the records exist.
  if (record) {
    // The pair is complete, so nothing is written. A damaged height stays in the store until the
    // next SaveRecord replaces it.
    scoresRecord = *record;
    return;
  }
  // If the height was damaged it has been kept aside above already. KeepAside then finds the same
  // value under the backup key and returns that key instead of making a second copy.
  if (Store().HasKey("HeightRecordKM")) {
    // A height without its points record is no pair this game wrote; the rebuild below writes
    // 0 over it, so it is kept first.
    const std::string backup = KeepAside("HeightRecordKM");
    eng::Log::Error("profile: \"HeightRecordKM\" is stored without \"Record\"; it is kept as \"" +
                    backup + "\" and both records start again from 0");
  }
  scoresRecord = 0;
  heightRecord = 0;
  // Writing both keys makes "Record" present, so the next start takes the short way out above.
  SaveRecord();
}

void Data::SaveRecord() {
  if (!CanWrite("saving the records")) return;
  Store().SetInt("Record", scoresRecord);
  Store().SetInt("HeightRecordKM", heightRecord);
  // The leaderboard ranks by height; the points record is only stored. Without a GameServices
  // instance the records are still written and flushed.
  if (GameServices* services = GameServices::Instance())
    services->SubmitScoreToLeaderboard(heightRecord);
  Flush();
}

void Data::GetSelectedBirdIndex() {
  // Only negative or unreadable values are caught here. Whether a bird with this index exists is
  // checked at the end of Load, once the bird list is known.
  if (const std::optional<int> stored = StoredCount("SelectedBirdIndex")) {
    selectedBirdIndex = *stored;
    return;
  }
  selectedBirdIndex = 0;
  SaveSelectedBirdIndex();
}

void Data::SaveSelectedBirdIndex() {
  if (!CanWrite("saving the selected bird")) return;
  Store().SetInt("SelectedBirdIndex", selectedBirdIndex);
  Flush();
}

int Data::CountLevelAttempt() {
  if (!CanWrite("counting the level attempt")) return 0;
  const int before = StoredCount("Attempts").value_or(0);
  // With 4 attempts stored, 5 is written and 4 returned; the first attempt of a profile returns 0.
  // At the largest int the count stays put instead of overflowing.
  Store().SetInt("Attempts", before < std::numeric_limits<int>::max() ? before + 1 : before);
  Flush();
  return before;
}

// --- Levels ---------------------------------------------------------------------------------

void Data::InitLevels() {
  const std::optional<std::string> text = Store().FindString("LevelsData");
  // FindString gives nullopt for an absent key and for a value that is not a text. Only the second
  // holds something worth a backup.
  if (!text && Store().HasKey("LevelsData")) KeepUnreadable("LevelsData", "it is not a text");
  if (!text || text->empty()) {
    levelsData = MakeFreshLevels();
    SaveLevels();
    return;
  }
  std::string error;
  if (ParseStoredJson(*text, levelsData, error)) {
    bool keptAside = false;
    // Both steps run and keep their results in variables, because calling them inside the || below
    // would skip the star check whenever the list was repaired. The shared flag limits them to one
    // backup between them.
    const bool repaired = RepairLevels(keptAside);
    const bool clamped = ClampLevelStars(keptAside);
    // A list that was already in order is not written again.
    if (repaired || clamped) SaveLevels();
    return;
  }
  KeepUnreadable("LevelsData", error);
  levelsData = MakeFreshLevels();
  SaveLevels();
}

std::vector<LevelData>& Data::GetLevels() {
  // This is the list itself, not a copy. References to its elements must not be held across
  // ReloadProfile, which fills it anew.
  return levelsData.levelsData;
}

void Data::SaveLevels() {
  if (!CanWrite("saving the levels")) return;
  Store().SetString("LevelsData", ToStoredJson(levelsData));
  Flush();
}

// --- Birds ----------------------------------------------------------------------------------

void Data::GetBirds() {
  std::optional<std::string> text = Store().FindString("BirdsData");
  if (!text && Store().HasKey("BirdsData")) KeepUnreadable("BirdsData", "it is not a text");
  // The word "empty" stored as the text also stands for a list not made yet; it is rebuilt without
  // a backup.
  bool fresh = !text || *text == "empty";
  if (!fresh) {
    std::string error;
    if (!ParseStoredJson(*text, birdsData, error)) {
      KeepUnreadable("BirdsData", error);
      // From here an unreadable list takes the same path as a new profile, so the birds are
      // unlocked again by stars while their upgrades start from 0.
      fresh = true;
    }
  }
  const std::shared_ptr<const BirdsDataSO> catalogue = Catalogue();
  const int wanted = BirdCount(catalogue.get());
  if (fresh) {
    // Removes whatever a failed parse or the profile before a reload has left in the list.
    birdsData.birds.clear();
    // The limits must be passed, not just reached: 8 starred levels open only the first bird, 9
    // open the second as well, and 21 open all three.
    const int starred = StarredLevelCount(levelsData.levelsData);
    // Position in the list is the bird index, so the order of these calls matters. The first bird
    // is open whatever the progress, which leaves a new player one to play with.
    AddBird(true);
    AddBird(starred > kSecondBirdAfter);
    AddBird(starred > kThirdBirdAfter);
    while (static_cast<int>(birdsData.birds.size()) < wanted) AddBird(false);
    SaveBirds();
    return;
  }
  // With no catalogue the levels are left unchecked. Clamping before the missing birds are added
  // is enough, as those start at level 0.
  bool changed = catalogue && ClampBirdLevels(*catalogue);
  // Only a list that is too short is changed. Records beyond the catalogue stay stored, and Load
  // keeps the selection from pointing at them.
  if (static_cast<int>(birdsData.birds.size()) < wanted) {
    // Every bird of the catalogue needs its record; the missing ones start closed.
    eng::Log::Warning("profile: the stored bird list holds " +
                      std::to_string(birdsData.birds.size()) + " of " + std::to_string(wanted) +
                      " birds; the missing ones are added closed");
    while (static_cast<int>(birdsData.birds.size()) < wanted) AddBird(false);
    changed = true;
  }
  if (changed) SaveBirds();
}

bool Data::ClampBirdLevels(const BirdsDataSO& catalogue) {
  // Member pointers let one loop treat the three stats alike: each row names the stored level and
  // the three catalogue fields that limit it. A further stat needs only another row.
  struct Stat {
    const char* name;
    int BirdDynamicData::*level;
    int BirdData::*start;
    int BirdData::*step;
    int BirdData::*max;
  };
  static constexpr Stat kStats[] = {
      {"hit-point", &BirdDynamicData::HpValue, &BirdData::startHP, &BirdData::stepsHPCount,
       &BirdData::maxHP},
      {"ammunition", &BirdDynamicData::shotsValue, &BirdData::startShots,
       &BirdData::stepsShotsCount, &BirdData::maxShots},
      {"power", &BirdDynamicData::powerValue, &BirdData::startPower, &BirdData::stepsPowerCount,
       &BirdData::maxPower},
  };
  bool keptAside = false;
  // Stops at the shorter list, since a bird needs both a record and a design to be checked.
  const std::size_t n = std::min(catalogue.info.size(), birdsData.birds.size());
  for (std::size_t i = 0; i < n; ++i) {
    const BirdData& design = catalogue.info[i];
    BirdDynamicData& bird = birdsData.birds[i];
    for (const Stat& stat : kStats) {
      // For example, start 2, step 3 and maximum 10 give 2, 5, 8, 11 for levels 0 to 3, so the top
      // level is 3: a stored 5 becomes 3 and a stored -1 becomes 0. With a step of 0 the top is 0.
      const int top = MaxUpgradeLevel(design.*stat.start, design.*stat.step, design.*stat.max);
      const int stored = bird.*stat.level;
      const int level = std::clamp(stored, 0, top);
      if (level == stored) continue;
      if (!keptAside) {
        // Once, before the first change: the text as it was stored.
        const std::string backup = KeepAside("BirdsData");
        eng::Log::Warning("profile: the stored \"BirdsData\" is kept as \"" + backup +
                          "\" before its upgrade levels are corrected");
        keptAside = true;
      }
      eng::Log::Warning("profile: bird " + std::to_string(i) + "'s " + stat.name + " level " +
                        std::to_string(stored) + " is outside 0 to " + std::to_string(top) +
                        ", what the catalogue allows; using " + std::to_string(level));
      bird.*stat.level = level;
    }
  }
  // The flag is set at the first correction and nowhere else, so it also tells the caller that the
  // list has to be saved.
  return keptAside;
}

namespace {

std::string NumberList(const std::vector<int>& numbers) {
  std::string out;
  // The separator goes in front of each number except the first: 3, 7 and 12 give "3, 7, 12", and
  // an empty list gives an empty text.
  for (int n : numbers) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

}  // namespace

bool Data::RepairLevels(bool& keptAside) {
  // Works on the list in memory and returns what it changed. The store still holds the original
  // text until InitLevels saves.
  const LevelListRepair repair = RepairLevelList(levelsData, kCampaignLevelCount);
  if (!repair.changed()) return false;
  // A list that is merely short of newly added levels is not damaged, so no backup is made. The
  // flag stays false, and ClampLevelStars makes its own backup if it has to correct a star count.
  if (!repair.damaged()) {
    eng::Log::Info("profile: the campaign has grown to " + std::to_string(kCampaignLevelCount) +
                   " levels; levels " + NumberList(repair.missing) + " are added without stars");
    return true;
  }
  std::string what;
  auto add = [&what](const std::string& part) { what += (what.empty() ? "" : "; ") + part; };
  if (!repair.outOfRange.empty())
    add("level numbers outside 1 to " + std::to_string(kCampaignLevelCount) + " (" +
        NumberList(repair.outOfRange) + ") are dropped");
  if (!repair.repeated.empty())
    add("levels stored more than once (" + NumberList(repair.repeated) +
        ") keep their best stars");
  if (repair.reordered) add("the records are put in level order");
  if (!repair.missing.empty())
    add("missing levels (" + NumberList(repair.missing) + ") are added without stars");
  // Still correct after the repair, because KeepAside copies from the store and not from the list
  // in memory.
  const std::string backup = KeepAside("LevelsData");
  keptAside = true;
  eng::Log::Warning("profile: the stored \"LevelsData\" is kept as \"" + backup +
                    "\" and repaired: " + what);
  return true;
}

// The flag is passed by value: it says whether RepairLevels already made the backup, and setting
// it here only prevents a second one within this loop.
bool Data::ClampLevelStars(bool keptAside) {
  bool changed = false;
  for (LevelData& level : levelsData.levelsData) {
    const int stars = std::clamp(level.starsCount, 0, kMaxLevelStars);
    if (stars == level.starsCount) continue;
    if (!keptAside) {
      const std::string backup = KeepAside("LevelsData");
      eng::Log::Warning("profile: the stored \"LevelsData\" is kept as \"" + backup +
                        "\" before its star counts are corrected");
      keptAside = true;
    }
    eng::Log::Warning("profile: level " + std::to_string(level.levelNumber) + "'s star count " +
                      std::to_string(level.starsCount) + " is outside 0 to " +
                      std::to_string(kMaxLevelStars) + "; using " + std::to_string(stars));
    level.starsCount = stars;
    changed = true;
  }
  return changed;
}

void Data::AddBird(bool isOpened) {
  // The flag is followed by the three upgrade levels, all 0, which gives the bird its plain start
  // stats. Nothing is saved here, so GetBirds can add several birds and write once.
  birdsData.birds.push_back({isOpened, 0, 0, 0});
}

void Data::SaveBirds() {
  if (!CanWrite("saving the birds")) return;
  Store().SetString("BirdsData", ToStoredJson(birdsData));
  Flush();
}

std::shared_ptr<const BirdsDataSO> Data::Catalogue() {
  eng::AssetLibrary& assets = world().assets();
  // A world without a loader for the catalogue is accepted without a log line; callers then work
  // with the fixed bird count.
  if (!assets.HasLoader(typeid(BirdsDataSO))) return nullptr;
  std::string error;
  const eng::Asset<BirdsDataSO> catalogue = assets.Get<BirdsDataSO>(kBirdsCatalogueAsset, error);
  if (!catalogue)
    eng::Log::Error("profile: the bird catalogue cannot be read (" + error + "); counting " +
                    std::to_string(kBirdCount) + " birds, upgrade levels unchecked");
  // The shared pointer keeps the catalogue alive for as long as the caller holds it.
  return catalogue.ptr;
}

int Data::BirdCount(const BirdsDataSO* catalogue) {
  if (!catalogue) return kBirdCount;
  // Never below the designed number: a catalogue of 5 birds gives 5, and one of 2 would still give
  // 3.
  return std::max(kBirdCount, static_cast<int>(catalogue->info.size()));
}

// --- Damaged stored values ------------------------------------------------------------------

bool Data::CanWrite(const char* what) const {
  // True from the start of StartGame, before the values are read, so that loading can store its
  // defaults.
  if (started_) return true;
  eng::Log::Warning(std::string("profile: ") + what +
                    " before the profile is loaded is refused; the stored profile stays as it is");
  return false;
}

std::string Data::KeepAside(const std::string& key) {
  // The first free backup key, unless one already holds this very value (the same damage
  // found on an earlier start whose rebuild never reached the device).
  const std::optional<std::string> text = Store().FindString(key);
  const std::optional<std::int32_t> number = Store().FindInt(key);
  std::string backup;
  for (int n = 1;; ++n) {
    // For "Coins" the names tried are "Coins.corrupt", "Coins.corrupt-2", "Coins.corrupt-3" and so
    // on. Backups holding other values are passed over, so earlier ones are not overwritten.
    backup = key + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n));
    if (!Store().HasKey(backup)) break;
    if ((text && Store().FindString(backup) == text) ||
        (number && Store().FindInt(backup) == number))
      break;
  }
  // The value is copied with its type and also stays under its own key; replacing it is up to the
  // caller. Nothing is flushed here, so the copy reaches the device with the next flush.
  if (text) Store().SetString(backup, *text);
  if (number) Store().SetInt(backup, *number);
  return backup;
}

// Only makes the backup and logs it. The rebuilding itself is done by InitLevels and GetBirds
// after this returns.
void Data::KeepUnreadable(const std::string& key, const std::string& why) {
  const std::string backup = KeepAside(key);
  eng::Log::Error("profile: the stored \"" + key + "\" cannot be read (" + why +
                  "); it is kept as \"" + backup + "\" and rebuilt as for a new profile");
}

std::optional<int> Data::StoredCount(const std::string& key) {
  // Absence is normal for a new profile and is not logged. Callers cannot tell it from damage and
  // supply the same default for both.
  if (!Store().HasKey(key)) return std::nullopt;
  const std::optional<std::int32_t> value = Store().FindInt(key);
  // 0 is a valid count. A stored -5 is kept aside and gives nullopt.
  if (value && *value >= 0) return *value;
  const std::string backup = KeepAside(key);
  eng::Log::Error("profile: the stored \"" + key + "\" (" +
                  (value ? std::to_string(*value) : std::string("a text")) +
                  ") is not a count of 0 or more; it is kept as \"" + backup +
                  "\" and reset as for a new profile");
  return std::nullopt;
}

// --- Player name ----------------------------------------------------------------------------

std::string Data::GetUserName() {
  if (!userName.empty()) return userName;
  if (std::optional<std::string> stored = Store().FindString("UserName")) {
    userName = *stored;
    return userName;
  }
  eng::Random& random = world().random();
  // The upper bound is the list's size and the result is used as an index, so the draw relies on
  // Range leaving out its upper bound.
  const int a = random.Range(0, static_cast<int>(names1.size()));
  const int b = random.Range(0, static_cast<int>(names2.size()));
  const int c = random.Range(0, 1000);
  if (!names1.empty()) userName += names1[static_cast<std::size_t>(a)];
  if (!names2.empty()) userName += names2[static_cast<std::size_t>(b)];
  // The number is added without padding: "Mega", "Fox" and 42 give "MegaFox42". The name is held
  // in the field only, so a new run without a stored name draws another.
  userName += std::to_string(c);
  return userName;
}

std::string Data::BoardName() {
  // Looks at the store only, not at the cached name. A name that GetUserName made up for this run
  // is therefore not used here and is replaced by the one stored below.
  if (std::optional<std::string> stored = Store().FindString("UserName"); stored && !stored->empty())
    return *stored;
  std::mt19937 random{std::random_device{}()};
  auto pick = [&random](const std::vector<std::string>& names) {
    // Must be tested first: for an empty list, size() - 1 would wrap round to the largest size_t.
    if (names.empty()) return std::string();
    return names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
  };
  std::string name = pick(names1) + pick(names2) +
                     std::to_string(std::uniform_int_distribution<int>(0, 999)(random));
  // Storing the name makes the next call return the same one, and GetUserName uses it as well.
  SaveUserName(name);
  return name;
}

void Data::SaveUserName(std::string name) {
  Store().SetString("UserName", name);
  Flush();
  // Moved last, since the store needs the name before it is given away.
  userName = std::move(name);
}

// --- Registration ---------------------------------------------------------------------------

struct DataFields {
  // The quoted names are how the engine addresses these members, so renaming a C++ member does not
  // require changing them, while changing a name here affects whatever uses it. Being a friend of
  // Data, this struct can also reach the private started_.
  static void Describe(eng::TypeBuilder<Data>& t) {
    t.field("heightRecord", &Data::heightRecord);
    t.field("scoresRecord", &Data::scoresRecord);
    t.field("coins", &Data::coins);
    t.field("selectedBirdIndex", &Data::selectedBirdIndex);
    t.field("birdsData", &Data::birdsData);
    t.field("names1", &Data::names1);
    t.field("names2", &Data::names2);
    t.field("userName", &Data::userName);
    t.field("isSoundEnbled", &Data::isSoundEnbled);
    t.field("isMusicEnbled", &Data::isMusicEnbled);
    t.field("soundVolume", &Data::soundVolume);
    t.field("musicVolume", &Data::musicVolume);
    t.field("language", &Data::language);
    t.field("reducedMotion", &Data::reducedMotion);
    t.field("fullscreen", &Data::fullscreen);
    t.field("vibration", &Data::vibration);
    t.field("entries", &Data::entries);
    t.field("levelsData", &Data::levelsData);
    t.field("started", &Data::started_);
    // Setting a switch through the property runs the setter, which tells the audio manager and
    // saves. Setting the field of the similar name changes only the value in memory.
    t.property("IsSoundEnbled", &Data::IsSoundEnbled, &Data::SetIsSoundEnbled);
    t.property("IsMusicEnbled", &Data::IsMusicEnbled, &Data::SetIsMusicEnbled);
    t.op("StartGame", &Data::StartGame);
    t.op("GetSettings", &Data::GetSettings);
    t.op("GetCoins", &Data::GetCoins);
    t.op("GetRecord", &Data::GetRecord);
    t.op("GetSelectedBirdIndex", &Data::GetSelectedBirdIndex);
    t.op("GetBirds", &Data::GetBirds);
    t.op("AddCoins", &Data::AddCoins);
    t.op("SaveCoins", &Data::SaveCoins);
    t.op("SaveRecord", &Data::SaveRecord);
    t.op("SaveSelectedBirdIndex", &Data::SaveSelectedBirdIndex);
    t.op("SaveLevels", &Data::SaveLevels);
    t.op("SaveBirds", &Data::SaveBirds);
    t.op("CountLevelAttempt", &Data::CountLevelAttempt);
    t.op("SaveSettings", &Data::SaveSettings);
    t.op("SetSoundVolume", &Data::SetSoundVolume);
    t.op("SetMusicVolume", &Data::SetMusicVolume);
    t.op("SetLanguage", &Data::SetLanguage);
    t.op("SetReducedMotion", &Data::SetReducedMotion);
    t.op("SetFullscreen", &Data::SetFullscreen);
    t.op("SetVibration", &Data::SetVibration);
    t.op("GetUserName", &Data::GetUserName);
    t.op("SaveUserName", &Data::SaveUserName);
  }
};

namespace {
// The constructor runs during static initialisation, which registers the type without a call from
// elsewhere. The lambda goes through DataFields because only that struct has access to the private
// field.
const eng::TypeRegistration<Data> kReg("Data", [](auto& t) { DataFields::Describe(t); });
}  // namespace

}  // namespace skybird
