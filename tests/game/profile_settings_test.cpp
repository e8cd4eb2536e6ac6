// The settings beside "Sound" and "Music": read with defaults so an older profile loads as it
// was, kept across starts, and a damaged one logged, kept aside and read as its default.
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/device/device.h"
#include "tests/game/profile_test_env.h"

namespace profile_test {
namespace {

// Checks how the added settings load, save and recover, always from two sides: what the running
// profile answers, and what a separate store reads from the file. A test that needs an older or
// broken profile seeds the file first, then starts the profile on it, so loading sees the seeded
// values. The damaged cases share one test body, run once for each row of the table at the end.
// The fixture's environment gives each test its own data directory and world, while the device
// state is shared by the process and has to be reset.
const char* const kNewKeys[] = {"SoundVolume",   "MusicVolume", "Language",
                                "ReducedMotion", "Fullscreen",  "Vibration",
                                "Statistics",    "PrivacyNotice"};

class ProfileMoreSettings : public ::testing::Test {
 protected:
  // Full screen is process-wide state, so a test that switched it on would otherwise pass it on to
  // the next one. This runs while env and its world still exist.
  void TearDown() override { eng::Device::Reset(); }
  Env env;
};

TEST_F(ProfileMoreSettings, AProfileFromBeforeTheNewSettingsLoadsAsItWas) {
  // What a player of the earlier game has stored: sound off, music on, and the rest.
  env.Seed([](eng::PrefsStore& s) {
    s.SetInt("Sound", 0);
    s.SetInt("Music", 1);
    s.SetInt("Coins", 321);
    s.SetInt("Record", 40);
    s.SetInt("HeightRecordKM", 12);
    s.SetInt("SelectedBirdIndex", 0);
    s.SetString("LevelsData", FreshLevelsText());
    s.SetString("BirdsData", kFreshBirdsText);
  });
  // Taken before the start and read through the same store class as the later snapshot, so a
  // difference can only come from the start itself.
  const eng::Json before = env.OnDisk()->ToJson();
  skybird::Data* data = env.StartedData();
  EXPECT_FALSE(data->IsSoundEnbled());
  EXPECT_TRUE(data->IsMusicEnbled());
  EXPECT_EQ(data->soundVolume, 100);
  EXPECT_EQ(data->musicVolume, 100);
  EXPECT_EQ(data->language, "");
  EXPECT_FALSE(data->PrivacyNoticeSeen()) << "an older profile sees the notice once";
  EXPECT_FALSE(data->ReducedMotion());
  EXPECT_FALSE(data->Fullscreen());
  EXPECT_TRUE(data->Vibration()) << "on by default";
  EXPECT_TRUE(data->SendsStatistics()) << "on by default";

  eng::Json after = env.OnDisk()->ToJson();
  // The defaults checked above live in memory only; a load that wrote them back would fail here.
  for (const char* key : kNewKeys) EXPECT_FALSE(after.contains(key)) << key << " was written";
  after.erase("Entries");  // the start is counted, as always
  // The seed sets no "Entries", so the count is taken out of both sides before they are compared.
  eng::Json expected = before;
  expected.erase("Entries");
  EXPECT_EQ(after, expected) << "nothing else of the stored profile changed";
  for (const std::string& line : eng::Log::Lines())
    EXPECT_EQ(line.find("profile:"), std::string::npos) << "no complaint: " << line;
}

TEST_F(ProfileMoreSettings, EachSettingIsAppliedAndKeptAcrossAStart) {
  skybird::Data* data = env.StartedData();
  data->SetSoundVolume(35);
  data->SetMusicVolume(140);  // held to the end of the range
  data->SetLanguage("de");
  data->SetReducedMotion(true);
  data->SetFullscreen(true);
  data->SetVibration(false);
  data->SetSendsStatistics(false);
  EXPECT_FLOAT_EQ(eng::AudioListener::EffectsVolume(), 1.0f)
      << "no audio manager in this world: the volumes wait in the profile";
  EXPECT_TRUE(eng::Device::Fullscreen());

  // Clears the full screen set above, so the check after the restart sees only what loading does.
  // Restart then replaces the world and rereads the file, which is why data has to be fetched
  // again.
  eng::Device::Reset();
  env.Restart();
  data = env.StartedData();
  EXPECT_EQ(data->soundVolume, 35);
  EXPECT_EQ(data->musicVolume, 100);
  EXPECT_EQ(data->language, "de");
  EXPECT_TRUE(data->ReducedMotion());
  // The stored wish stays true even though the device, checked below, did not go full screen.
  EXPECT_TRUE(data->Fullscreen());
  EXPECT_FALSE(data->Vibration());
  EXPECT_FALSE(data->SendsStatistics());
  EXPECT_FALSE(eng::Device::Fullscreen()) << "headless: no window can go full screen at load";
  const auto disk = env.OnDisk();
  EXPECT_EQ(disk->FindInt("SoundVolume"), 35);
  EXPECT_EQ(disk->FindString("Language"), "de");
}

TEST_F(ProfileMoreSettings, ALanguageTheLabelsDoNotCarryIsRefused) {
  skybird::Data* data = env.StartedData();
  // An accepted language goes first, so that refusing "fi" shows as "ja" being kept, not as a fall
  // back to the default.
  data->SetLanguage("ja");
  data->SetLanguage("fi");
  EXPECT_EQ(data->language, "ja");
  data->SetLanguage("");
  EXPECT_EQ(data->language, "") << "back to the system's";
  EXPECT_EQ(env.OnDisk()->FindString("Language"), "");
  EXPECT_EQ(skybird::Data::LabelLanguages().size(), 19u) << "one for each field of a label";
}

// One row of the table: store writes the bad value under key, and check asserts what the profile
// reads instead. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct Damage {
  const char* name;
  std::function<void(eng::PrefsStore&)> store;
  const char* key;
  std::function<void(const skybird::Data&)> check;
};

// The base fixture already is a Test, so only the parameter interface is added; env and TearDown
// are inherited.
class ProfileDamagedSetting : public ProfileMoreSettings,
                              public ::testing::WithParamInterface<Damage> {};

TEST_P(ProfileDamagedSetting, IsLoggedKeptAsideAndReadAsItsDefault) {
  const Damage& d = GetParam();
  env.Seed([&](eng::PrefsStore& s) {
    s.SetInt("Music", 1);
    s.SetInt("Sound", 1);
    d.store(s);
  });
  // Read before the start, because loading moves the value aside. Being Json it keeps its type, so
  // a number such as 250 and a text such as "loud" compare alike.
  const eng::Json stored = env.OnDisk()->ToJson()[d.key];
  skybird::Data* data = env.StartedData();
  d.check(*data);
  bool logged = false;
  // Both parts must stand in the same line. The quotes make the key match whole:
  // "SoundVolume.corrupt" alone would not count as "SoundVolume".
  for (const std::string& line : eng::Log::Lines())
    logged = logged || (line.find(std::string("\"") + d.key + "\"") != std::string::npos &&
                        line.find("kept as") != std::string::npos);
  EXPECT_TRUE(logged) << "a line names the key and where its value went";
  const eng::Json disk = env.OnDisk()->ToJson();
  EXPECT_EQ(disk[std::string(d.key) + ".corrupt"], stored) << "what was stored is not lost";
  EXPECT_TRUE(data->IsSoundEnbled() && data->IsMusicEnbled()) << "the others are read as stored";
}

// Some rows tell a default from a near reading: a volume of -3 must give 100, not 0 as clamping
// would, and a ReducedMotion of 2 must read as false, not as any non-zero value being true.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileDamagedSetting,
    ::testing::Values(
        Damage{"VolumeAboveTheRange", [](auto& s) { s.SetInt("SoundVolume", 250); }, "SoundVolume",
               [](const skybird::Data& d) { EXPECT_EQ(d.soundVolume, 100); }},
        Damage{"NegativeVolume", [](auto& s) { s.SetInt("MusicVolume", -3); }, "MusicVolume",
               [](const skybird::Data& d) { EXPECT_EQ(d.musicVolume, 100); }},
        Damage{"VolumeAsText", [](auto& s) { s.SetString("SoundVolume", "loud"); }, "SoundVolume",
               [](const skybird::Data& d) { EXPECT_EQ(d.soundVolume, 100); }},
        Damage{"SwitchOfTwo", [](auto& s) { s.SetInt("ReducedMotion", 2); }, "ReducedMotion",
               [](const skybird::Data& d) { EXPECT_FALSE(d.ReducedMotion()); }},
        Damage{"VibrationAsText", [](auto& s) { s.SetString("Vibration", "yes"); }, "Vibration",
               [](const skybird::Data& d) { EXPECT_TRUE(d.Vibration()); }},
        Damage{"StatisticsOfMinusOne", [](auto& s) { s.SetInt("Statistics", -1); }, "Statistics",
               [](const skybird::Data& d) { EXPECT_TRUE(d.SendsStatistics()); }},
        Damage{"PrivacyNoticeOfSeven", [](auto& s) { s.SetInt("PrivacyNotice", 7); },
               "PrivacyNotice",
               [](const skybird::Data& d) { EXPECT_FALSE(d.PrivacyNoticeSeen()); }},
        Damage{"UnknownLanguage", [](auto& s) { s.SetString("Language", "xx-Klingon"); },
               "Language", [](const skybird::Data& d) { EXPECT_EQ(d.language, ""); }},
        Damage{"LanguageAsNumber", [](auto& s) { s.SetInt("Language", 7); }, "Language",
               [](const skybird::Data& d) { EXPECT_EQ(d.language, ""); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace profile_test
