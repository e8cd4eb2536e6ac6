// --check-content on a broken copy of the shipped content: each rule the game's components
// hold the content to names the file, the object path, the component and the field at fault.
#include <fstream>

#include "game/profile/levels_data.h"
#include "tests/game/driver_test_env.h"

namespace {

struct Break {
  const char* what;
  const char* file;  ///< under the content folder
  std::string from;  ///< replaced once; empty: FILE is written whole with TO
  std::string to;
  std::vector<std::string> says;
};

class ContentRulesTest : public DriverTest, public ::testing::WithParamInterface<Break> {};

constexpr int kLevels = skybird::kCampaignLevelCount;

/// The map's entry list of the menu scene, entries FIRST to LAST as the file writes them.
std::string MapEntries(int first, int last) {
  std::string list;
  for (int i = first; i <= last; ++i)
    list += (list.empty() ? "" : ", ") + std::string("\"Canvas/Map/View/Content/") +
            std::to_string(i) + "\"";
  return list;
}

TEST_P(ContentRulesTest, NamesTheBrokenField) {
  const Break& b = GetParam();
  const fs::path copy = dir / "content";
  fs::copy(content, copy, fs::copy_options::recursive);
  // Without a file: the last level's scene copied one number on.
  const std::string last = "scenes/Level" + std::to_string(kLevels);
  const fs::path file =
      copy / (b.file ? b.file : "scenes/Level" + std::to_string(kLevels + 1) + ".json");
  if (!b.file) fs::copy_file(copy / (last + ".json"), file);
  std::string text = !b.file ? Read(file) : b.from.empty() ? b.to : Read(file);
  if (!b.from.empty()) {
    const std::size_t at = text.find(b.from);
    ASSERT_NE(at, std::string::npos) << b.file << " no longer holds " << b.from;
    text.replace(at, b.from.size(), b.to);
  }
  std::ofstream(file, std::ios::trunc) << text;

  const Outcome r = Skybird("--check-content --content " + Q(copy));
  EXPECT_EQ(r.code, 1) << r.err;
  for (const std::string& line : b.says)
    EXPECT_NE(r.err.find(line), std::string::npos) << "expected: " << line << "\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ContentRulesTest,
    ::testing::Values(
        Break{"BirdTag",
              "templates/Bird.json",
              R"("tag": "Player")",
              R"("tag": "Hero")",
              {"templates/Bird.json: object 'Bird': component 'Bird' field 'tag': must be "
               "\"Player\""}},
        Break{"PressAreaName",
              "templates/LevelCamera.json",
              R"("name": "LeftClick")",
              R"("name": "Boost")",
              {"templates/LevelCamera.json: object 'Main Camera/Boost': component 'LeftClick' "
               "field 'name': must contain \"LeftClick\""}},
        Break{"StarTag",
              "templates/Star.json",
              R"("tag": "Star")",
              R"("tag": "Gem")",
              {"templates/Star.json: object 'Star': component 'StarFly' field 'tag'"}},
        Break{"PickupTag",
              "templates/Pickup.json",
              R"("tag": "CollectingItem")",
              R"("tag": "Berry")",
              {"templates/Pickup.json: object 'Pickup': component 'CollectingItem' field 'tag'"}},
        Break{"FlyerTag",
              "templates/world/Bug.json",
              R"("tag": "Fly")",
              R"("tag": "Bugs")",
              {"templates/world/Bug.json: object 'Bug': component 'Flying' field 'tag': must "
               "contain \"Fly\" or \"Heavy\""}},
        Break{"DroppingName",
              "templates/Bullet.json",
              R"("name": "Bullet")",
              R"("name": "Drop")",
              {"templates/Bullet.json: object 'Drop': component 'Bullet' field 'name'"}},
        Break{"SegmentEnd",
              "templates/scenery/MeadowFence.json",
              R"("finishX": "End")",
              R"("finishX": null)",
              {"templates/scenery/MeadowFence.json: object 'MeadowFence': component 'Line' field "
               "'finishX': must be set"}},
        // Two icons while the catalogue lets a bird reach three hit points.
        Break{"HitPointIcons",
              "templates/GameplayUI.json",
              R"(, "HitPoints/Slot2/Heart")",
              "",
              {"templates/GameplayUI.json: object 'GameplayUI': component 'GameplayUI' field "
               "'hps': needs at least 3"}},
        Break{"LevelWithoutItsParts",
              "scenes/Level99.json",
              "",
              R"({"objects": [{"name": "GameController", "components": [{"$type":
                 "GameController", "birdsData": "birds", "characters": ["ground/Granny"]}]}]})",
              {"scenes/Level99.json: object 'GameController': component 'GameController' field "
               "'canvasTemplate': must be set",
               "field 'bird': must be set", "scene: needs exactly one BirdController",
               "scene: needs exactly one LeftClick",
               "scene: needs at least 3 objects tagged \"Star\"",
               "scene: needs exactly one object tagged \"LevelComplete\""}},
        Break{"FinishLineTag",
              "templates/FinishLine.json",
              R"("tag": "LevelComplete")",
              R"("tag": "Finish")",
              {"scenes/Level2.json: object 'GameController': component 'GameController' scene: "
               "needs exactly one object tagged \"LevelComplete\" (the finish line), "
               "has 0"}},
        // The level on offer can be the 17th, so a shorter map could offer a level it lacks.
        Break{"MapTooShort",
              "scenes/Menu.json",
              MapEntries(1, kLevels),
              MapEntries(1, 16),
              {"scenes/Menu.json: object 'Canvas/Map': component 'Campaign' field 'levels': "
               "needs at least 17"}},
        Break{"MapEntryWithoutScene",
              "scenes/Menu.json",
              MapEntries(1, kLevels),
              MapEntries(1, kLevels) + ", " + MapEntries(kLevels, kLevels),
              {"scenes/Menu.json: object 'Canvas/Map': component 'Campaign' field 'levels': "
               "entry " + std::to_string(kLevels) + " opens scene 'Level" +
                   std::to_string(kLevels + 1) + "', which does not exist",
               "field 'levels': " + std::to_string(kLevels + 1) +
                   " entries, but the profile keeps " + std::to_string(kLevels) +
                   " level records"}},
        // The scenes, the map and the profile are one campaign: a level dropped from the map,
        // or a scene past the campaign's last level, is refused.
        Break{"MapShorterThanTheCampaign",
              "scenes/Menu.json",
              MapEntries(1, kLevels),
              MapEntries(1, kLevels - 1),
              {"scenes/Menu.json: object 'Canvas/Map': component 'Campaign' field 'levels': " +
               std::to_string(kLevels - 1) + " entries, but the profile keeps " +
               std::to_string(kLevels) + " level records (kCampaignLevelCount)"}},
        Break{"LevelSceneBeyondTheCampaign",
              nullptr,
              "",
              "",
              {"scenes/Menu.json: object 'Canvas/Map': component 'Campaign' field 'levels': "
               "scene 'Level" + std::to_string(kLevels + 1) + "' exists, but the campaign has " +
               std::to_string(kLevels) + " levels"}},
        // Amounts a hit pays or a touch costs: negative ones would take coins or give shots.
        Break{"NegativeFlyerPoints",
              "templates/world/Swift.json",
              R"("points": 5)",
              R"("points": -100)",
              {"templates/world/Swift.json: object 'Swift': component 'Flying' field 'points': "
               "must be 0 or more, is -100"}},
        Break{"NegativeFlyerShotsAndPenalty",
              "templates/world/Bug.json",
              "\"bullets\": 2,\n      \"Penalty\": 1",
              "\"bullets\": -2,\n      \"Penalty\": -1",
              {"templates/world/Bug.json: object 'Bug': component 'Flying' field 'bullets': must "
               "be 0 or more, is -2",
               "component 'Flying' field 'Penalty': must be 0 or more, is -1"}},
        Break{"NegativeCharacterPoints",
              "templates/ground/Granny.json",
              R"("characterPoints": 3)",
              R"("characterPoints": -3)",
              {"templates/ground/Granny.json: object 'Granny': component 'Character' field "
               "'characterPoints': must be 0 or more, is -3"}},
        Break{"NegativePickupShots",
              "templates/Pickup.json",
              R"("bullets": 1)",
              R"("bullets": -1)",
              {"templates/Pickup.json: object 'Pickup': component 'CollectingItem' field "
               "'bullets': must be 0 or more, is -1"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace

namespace {

// A base scene that levels extend holds the game controller but not the level's own parts
// (stars, press areas); only the played scenes are held to those.
TEST_F(DriverTest, ABaseSceneIsNotHeldToALevelsParts) {
  const fs::path copy = dir / "content";
  fs::copy(content, copy, fs::copy_options::recursive);
  std::ofstream(copy / "scenes" / "LevelBase.json")
      << R"({"objects": [{"template": "Bird", "name": "Bird"}, {"name": "GameController",
            "components": [{"$type": "GameController", "canvasTemplate": "GameplayUI",
            "scoreGO": "ScorePoints", "shotGO": "ShotPoints", "birdsData": "birds", "bird": "Bird",
            "birdBody": "Bird", "characters": ["ground/Granny"]}]}]})";
  const Outcome r = Skybird("--check-content --content " + Q(copy));
  EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
