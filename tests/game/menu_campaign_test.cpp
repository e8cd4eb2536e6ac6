// The campaign map: the offered level and every entry's state from the stars, presses, play.
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/input_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

using skybird::Campaign;
using skybird::Data;
using skybird::LevelState;

// Opens the menu on a profile with chosen stars and checks what the map makes of it. Scene sets
// such as fakeLevels are filled before Open, whose callback edits the profile. States gives a
// letter per entry: S selected, O opened, C closed. An entry is expected to be opened by its own
// star or by one on the level before it, and the lowest recorded level without a star is offered,
// but none above 17.
class CampaignTest : public MenuTest {};

// One profile and the map expected from it: start is the level offered on opening, and stars may
// be shorter than the campaign.
struct MapCase {
  const char* name;
  Stars stars;
  int start;
  std::string states;  // levels 1 to 20
};

class MapStates : public MenuTest, public ::testing::WithParamInterface<MapCase> {};

// States covers only the first 20 entries, so the loops go over the whole campaign, where a second
// selected entry or a wrong star count would otherwise pass unseen.
TEST_P(MapStates, StartLevelStatesAndGlideComeFromTheStars) {
  const MapCase& c = GetParam();
  Open([&](Data& d) { SetStars(d, c.stars); });
  EXPECT_EQ(campaign->selectedLevel, c.start);
  EXPECT_EQ(States(20), c.states);
  // Exactly one entry is selected, and the view has glided to it.
  int selected = 0;
  for (int level = 1; level <= skybird::kCampaignLevelCount; ++level)
    selected += Entry(level).GetLevelState() == LevelState::Selected;
  EXPECT_EQ(selected, 1);
  EXPECT_NEAR(campaign->scrollRect->normalizedPosition(), Entry(c.start).sctollValue, 1e-3);
  // Each entry shows the stars of its record.
  for (int level = 1; level <= skybird::kCampaignLevelCount; ++level) {
    const int stars = level <= static_cast<int>(c.stars.size()) ? c.stars[level - 1] : 0;
    EXPECT_EQ(Entry(level).GetStarsCount(), stars) << "level " << level;
    EXPECT_EQ(Entry(level).starsBlockGO->activeSelf(), stars > 0) << "level " << level;
  }
}

// Pads the list with zeros, or cuts it, to exactly size levels, so a single later level can then
// be set by index.
Stars With(Stars s, std::size_t size = skybird::kCampaignLevelCount) {
  s.resize(size, 0);
  return s;
}

// The cases walk the offer up to its cap. Stars on 1 to 3 offer 4; stars on 1 to 17 still offer
// 17, with 18 merely opened. With {1, 0, 2, 0, 0} the first gap, level 2, is offered, level 4 is
// opened by the stars on 3, and level 5 stays closed.
INSTANTIATE_TEST_SUITE_P(
    Profiles, MapStates,
    ::testing::Values(MapCase{"NewProfile", {}, 1, "SCCCCCCCCCCCCCCCCCCC"},
                      MapCase{"StarsOn1To3", StarsUpTo(3), 4, "OOOSCCCCCCCCCCCCCCCC"},
                      MapCase{"StarsOn1To16", StarsUpTo(16), 17, "OOOOOOOOOOOOOOOOSCCC"},
                      MapCase{"StarsOn1To17", StarsUpTo(17), 17, "OOOOOOOOOOOOOOOOSOCC"},
                      MapCase{"StarsOn1To16And25",
                              [] {
                                Stars s = With(StarsUpTo(16));
                                // Index 24 is level 25: a star beyond the gap must not move the
                                // offer from 17.
                                s[24] = 1;
                                return s;
                              }(),
                              17, "OOOOOOOOOOOOOOOOSCCC"},
                      MapCase{"OneNoneTwoNoneNone", {1, 0, 2, 0, 0}, 2, "OSOOCCCCCCCCCCCCCCCC"},
                      MapCase{"EveryLevel", StarsUpTo(skybird::kCampaignLevelCount), 17, "OOOOOOOOOOOOOOOOSOOO"}),
    [](const auto& info) { return std::string(info.param.name); });

// The height is 5 km a level: 7 gives 35km and 17 gives 85km.
TEST_F(CampaignTest, EntriesShowTheirNumberAndHeightFromTheirPlace) {
  Open();
  EXPECT_EQ(TextAt("Canvas/Map/View/Content/7/Badge/Number"), "7.");
  EXPECT_EQ(TextAt("Canvas/Map/View/Content/7/Km"), "35km");
  EXPECT_EQ(TextAt("Canvas/Map/View/Content/17/Km"), "85km");
  for (int level = 1; level <= skybird::kCampaignLevelCount; ++level) EXPECT_EQ(Entry(level).levelIndex, level);
}

// Three-digit heights (from level 20 on) shrink to stay clear of the entry's first star.
TEST_F(CampaignTest, EveryEntrysHeightStaysClearOfItsStars) {
  Open();
  const auto& layout = world.EnsureSubsystem<eng::UiSystem>();
  for (int level = 1; level <= skybird::kCampaignLevelCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string entry = "Canvas/Map/View/Content/" + std::to_string(level);
    eng::Object* km = world.FindByPath(entry + "/Km");
    ASSERT_NE(km, nullptr);
    const auto* label = km->GetComponent<eng::Text>();
    const std::optional<eng::UiFrame> frame = eng::UiLayout::FrameOf(*km);
    ASSERT_TRUE(label && frame);
    for (const float scale : {1.f, 2.f})
      EXPECT_TRUE(label->Fits(label->text, *frame, scale)) << label->text << " at " << scale;
    // The text fits its box, and the box ends no further right than the first star slot begins, so
    // the two checks together keep the words off the star.
    const auto box = layout.ScreenRectOf(*km);
    const auto star = layout.ScreenRectOf(*world.FindByPath(entry + "/Slots/E0"));
    ASSERT_TRUE(box && star);
    EXPECT_LE(box->max.x, star->min.x) << label->text;
  }
}

// Level 2 holds two stars, so S2 stays off; level 3 holds none, so its whole star block is hidden.
TEST_F(CampaignTest, AnEntryWithTwoStarsShowsTheFirstTwoStarImages) {
  Open([](Data& d) { SetStars(d, {3, 2}); });
  const std::string stars = "Canvas/Map/View/Content/2/Stars/";
  EXPECT_TRUE(Active(stars + "S0"));
  EXPECT_TRUE(Active(stars + "S1"));
  EXPECT_FALSE(Active(stars + "S2"));
  EXPECT_FALSE(Active("Canvas/Map/View/Content/3/Stars"));
}

TEST_F(CampaignTest, PressesOnClosedAndSelectedEntriesChangeNothing) {
  Open([](Data& d) { SetStars(d, StarsUpTo(3)); });
  ASSERT_EQ(States(6), "OOOSCC");
  Click("Canvas/Map/View/Content/5");
  Click("Canvas/Map/View/Content/4");
  EXPECT_EQ(campaign->selectedLevel, 4);
  EXPECT_EQ(States(6), "OOOSCC");
  EXPECT_TRUE(Active("Canvas/Map/View/Content/4/SelectedGlow"));
  EXPECT_TRUE(Active("Canvas/Map/View/Content/5/Cover"));
}

TEST_F(CampaignTest, PressingAnOpenedEntryMovesTheGlowAndPlayLoadsIt) {
  fakeLevels = {"Level2"};
  Open([](Data& d) { SetStars(d, StarsUpTo(3)); });
  Click("Canvas/Map/View/Content/2");
  // The selection leaves 4 for 2. Entry 4 has no star of its own but stays opened by the one on
  // level 3, and now shows its ready glow.
  EXPECT_EQ(States(5), "OSOOC");
  EXPECT_TRUE(Active("Canvas/Map/View/Content/2/SelectedGlow"));
  EXPECT_FALSE(Active("Canvas/Map/View/Content/2/ReadyGlow"));
  EXPECT_TRUE(Active("Canvas/Map/View/Content/4/ReadyGlow"));
  EXPECT_FALSE(Active("Canvas/Map/View/Content/4/SelectedGlow"));
  Run(0.8);
  EXPECT_NEAR(campaign->scrollRect->normalizedPosition(), Entry(2).sctollValue, 1e-3);
  Click("Canvas/Play");
  EXPECT_EQ(world.activeSceneName(), "Level2");
}

TEST_F(CampaignTest, TheViewStartsAtTheTopAndGlidesToTheOfferedLevel) {
  Open([](Data& d) { SetStars(d, StarsUpTo(20)); });
  // Switching the map off and on starts the glide afresh; the position is read before a frame
  // runs, so it is still 1, the top.
  campaign->object().SetActive(false);
  campaign->object().SetActive(true);
  EXPECT_FLOAT_EQ(campaign->scrollRect->normalizedPosition(), 1);
  Run(0.35);
  const float midway = campaign->scrollRect->normalizedPosition();
  EXPECT_LT(midway, 1);
  // Lower entries have smaller values, so halfway the position lies strictly between 1 and the
  // value of 17; 0.75 s in all brings it to rest there.
  EXPECT_GT(midway, Entry(17).sctollValue);
  Run(0.4);
  EXPECT_NEAR(campaign->scrollRect->normalizedPosition(), Entry(17).sctollValue, 1e-3);
}

TEST_F(CampaignTest, EverySctollValueCentresItsEntryInTheView) {
  Open([](Data& d) { SetStars(d, StarsUpTo(skybird::kCampaignLevelCount)); });
  const eng::Object& view = campaign->scrollRect->viewportObject();
  for (int level : {1, 9, 17, 24, skybird::kCampaignLevelCount}) {
    campaign->UpdateStates(level);
    Run(0.8);
    const eng::Vec2 entryAt = *setup->input().PressPointOf(Entry(level).object());
    const eng::Vec2 viewAt = *setup->input().PressPointOf(view);
    // The first and last entries stop at the ends of the list.
    if (level != 1 && level != skybird::kCampaignLevelCount) {
      EXPECT_NEAR(entryAt.y, viewAt.y, 2) << "level " << level;
    }
    EXPECT_EQ(setup->PressReaches(entryAt), Entry(level).object().path()) << "level " << level;
  }
}

struct PlayCase {
  int level;
  bool gameMusic;
};

class PlayLevel : public MenuTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayLevel, ReportsTheLevelAndSwitchesTheMusicFromLevel5AndBackInTheMenu) {
  const int level = GetParam().level;
  fakeLevels = {"Level" + std::to_string(level)};
  // Stars on each level below make this one the offered level, so Play needs no press on the map
  // first. This works only up to level 17, the highest offered.
  Open([&](Data& d) { SetStars(d, StarsUpTo(level - 1)); });
  ASSERT_EQ(campaign->selectedLevel, level);
  Click("Canvas/Play");
  EXPECT_EQ(world.activeSceneName(), "Level" + std::to_string(level));
  Run(0.1);
  EXPECT_EQ(StatisticsSent("PlayLevel", level), 1);
  Run(1);
  EXPECT_EQ(audio->currentAudioSource.get() == audio->game.get(), GetParam().gameMusic);
  EXPECT_EQ(audio->menu->isPlaying(), !GetParam().gameMusic);

  // Back in the menu (the result window's button loads it) the menu's music plays again.
  world.LoadScene("Menu");
  Run(1.5);
  ASSERT_EQ(world.activeSceneName(), "Menu");
  EXPECT_EQ(audio->currentAudioSource.get(), audio->menu.get());
  EXPECT_TRUE(audio->menu->isPlaying());
  EXPECT_FALSE(audio->game->isPlaying());
}

// Levels 4 and 5 stand on either side of the change of music.
INSTANTIATE_TEST_SUITE_P(Levels, PlayLevel,
                         ::testing::Values(PlayCase{1, false}, PlayCase{4, false},
                                           PlayCase{5, true}, PlayCase{12, true}));

TEST_F(CampaignTest, ALevelNotBuiltYetKeepsThePlayerInTheMenu) {
  missingLevels = {"Level9"};
  Open([](Data& d) { SetStars(d, StarsUpTo(8)); });
  ASSERT_FALSE(world.HasScene("Level9"));
  // Emptied so that a line naming Level9 can only come from what follows the opening.
  eng::Log::Clear();
  Click("Canvas/Play");
  Run(1);
  EXPECT_EQ(world.activeSceneName(), "Menu");
  EXPECT_NE(world.FindObjectOfType<skybird::Menu>(), nullptr);
  EXPECT_EQ(audio->currentAudioSource.get(), audio->menu.get()) << "the menu music goes on";
  EXPECT_EQ(StatisticsSent("PlayLevel", 9), 0);
  bool logged = false;
  for (const auto& line : eng::Log::Lines()) logged |= line.find("Level9") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(CampaignTest, AShortStoredLevelListLeavesTheEntriesWithoutARecordClosed) {
  Open([](Data& d) {
    d.levelsData.levelsData.resize(5);
    for (auto& l : d.levelsData.levelsData) l.starsCount = 1;
  });
  // With five records, all starred, no record lacks a star, so 17 is offered although 6 is the
  // first level without one. Level 6 is opened by the star on 5; 7 and 8 have no star before them
  // and stay closed.
  EXPECT_EQ(campaign->selectedLevel, 17);
  EXPECT_EQ(States(8), "OOOOOOCC");
}

}  // namespace
}  // namespace menu_test
