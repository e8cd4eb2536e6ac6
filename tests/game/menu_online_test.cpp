// The menu's leaderboard and achievements windows: opened by their buttons, filled from the
// game services' answer (the stand-in's own board, a server's lists, the last lists seen).
#include <gtest/gtest.h>

#include "game/menu/achievements_window.h"
#include "game/menu/leaderboard_window.h"
#include "platform/gameservices/game_services_client.h"
#include "tests/game/menu_test_env.h"

namespace menu_test {
namespace {

using skybird::AchievementsWindow;
using skybird::LeaderboardWindow;
namespace platform = skybird::platform;

// Fixture for the two windows that the game services fill. A test opens a window, calls Settle()
// so that the answer arrives, then reads the labels. Other tests hand a view straight to Show(),
// which gives them exact ranks, scores and dates to check.
class MenuOnlineTest : public MenuTest {
 protected:
  // The shared client is global, so it is taken out here. The base TearDown must still be called,
  // since it resets the ad hooks, the volume, the device and the backend client for the next test.
  void TearDown() override {
    platform::GameServicesClient::InstallShared(nullptr);
    MenuTest::TearDown();
  }
  // The services answer from their worker: wait for it, then let a frame deliver the answer.
  void Settle() {
    // More than one round, because a frame that delivers one answer may start further work for the
    // next round to wait for.
    for (int i = 0; i < 3; ++i) {
      eng::MainThreadDispatcher::Get().WaitIdle(5.0);
      Run(0.05);
    }
  }
  // The argument true also finds an inactive window, which the tests need before it opens and
  // after it closes.
  LeaderboardWindow* Board() { return world.FindObjectOfType<LeaderboardWindow>(true); }
  AchievementsWindow* Achievements() { return world.FindObjectOfType<AchievementsWindow>(true); }
  // Rows are named by the first letter of their list and an index from 0, so Row("Around", 1)
  // reads Around/A1. The result is rank, name and score, with " *" added when the player's mark
  // shows.
  std::string Row(const std::string& list, int i) {
    const std::string p = "Canvas/Leaderboard/Panel/" + list + "/" + list.substr(0, 1) +
                          std::to_string(i);
    // A row that does not exist reads "hidden" too, because Active() is false for a path that
    // finds nothing.
    if (!Active(p)) return "hidden";
    return TextAt(p + "/Rank") + " " + TextAt(p + "/Name") + " " + TextAt(p + "/Score") +
           (Active(p + "/PlayerMark") ? " *" : "");
  }
};

TEST_F(MenuOnlineTest, TheLeaderboardButtonShowsTheDevicesOwnBoardUnderTheBoardName) {
  Open([](skybird::Data& d) { d.SaveUserName("FireParrot12"); });
  // Sent before the window opens, so the board already has an entry when the window asks for it.
  platform::GameServicesClient::Shared().SubmitScore("leaderboard_height_record", 31);
  Click("Canvas/LeaderboardButton");
  // The window shows at once, before its answer has come; only the lists wait for Settle().
  ASSERT_TRUE(Board()->object().activeInHierarchy());
  Settle();
  EXPECT_FALSE(Board()->isLoading());
  EXPECT_EQ(Board()->source(), "device");
  // The only score on the device belongs to the player, so the same marked row leads both lists.
  EXPECT_EQ(Row("Top", 0), "1. FireParrot12 31km *");
  EXPECT_EQ(Row("Top", 1), "hidden");
  EXPECT_EQ(Row("Around", 0), "1. FireParrot12 31km *");
  EXPECT_EQ(TextAt("Canvas/Leaderboard/Panel/Best/Value"), "31km");
  EXPECT_FALSE(Active("Canvas/Leaderboard/Panel/Offline"));
  EXPECT_FALSE(Active("Canvas/Leaderboard/Panel/Empty"));
  Click("Canvas/Leaderboard/Panel/Close");
  EXPECT_FALSE(Board()->object().activeInHierarchy());
}

TEST_F(MenuOnlineTest, AFreshProfileGetsABoardNameThatStaysAndAnEmptyBoard) {
  Open();
  Click("Canvas/LeaderboardButton");
  Settle();
  // Read from the store and not from the window, to show that the generated name was saved.
  // BoardName() must then return that same name and not make up another.
  const std::optional<std::string> name = skybird::Data::Store().FindString("UserName");
  ASSERT_TRUE(name);
  EXPECT_FALSE(name->empty());
  EXPECT_TRUE(Active("Canvas/Leaderboard/Panel/Empty"));
  EXPECT_TRUE(Active("Canvas/Leaderboard/Panel/Unranked"));
  EXPECT_EQ(TextAt("Canvas/Leaderboard/Panel/Best/Value"), "-");
  EXPECT_EQ(skybird::Data::Instance()->BoardName(), *name);
}

TEST_F(MenuOnlineTest, AServersListsAndTheLastListsSeenOffline) {
  Open();
  Click("Canvas/LeaderboardButton");
  // The window's own answer is let in first, so that it cannot arrive later and replace the view
  // made by hand below.
  Settle();
  platform::LeaderboardView view;
  view.source = platform::ViewSource::Service;
  view.playerId = "me";
  // Scores fall by one a rank: Bird1 has 200 - 1 = 199 and Bird10 has 190.
  for (int i = 1; i <= 12; ++i)
    view.top.push_back({i, "p" + std::to_string(i), "Bird" + std::to_string(i), 200 - i});
  view.top.resize(10);
  view.playerRank = 40;
  view.playerScore = 90;
  view.around = {{39, "a", "Above", 91}, {40, "me", "Me", 90}, {41, "b", "Below", 89}};
  // Higher than playerScore, so the two can be told apart: the Best label shows 95 while the
  // player's row keeps 90.
  view.ownBest = 95;  // sent, not yet verified
  Board()->Show(view);
  EXPECT_EQ(Board()->source(), "service");
  EXPECT_EQ(Row("Top", 0), "1. Bird1 199km");
  EXPECT_EQ(Row("Top", 9), "10. Bird10 190km");
  EXPECT_EQ(Row("Around", 1), "40. Me 90km *");
  EXPECT_EQ(Row("Around", 3), "hidden");
  EXPECT_EQ(TextAt("Canvas/Leaderboard/Panel/Best/Value"), "95km");
  EXPECT_FALSE(Active("Canvas/Leaderboard/Panel/Offline"));

  // The same view with only its source and time changed, so the lists must stay as they were.
  view.source = platform::ViewSource::LastSeen;
  view.fetchedAt = 1767225600;
  Board()->Show(view);
  EXPECT_EQ(Board()->source(), "offline");
  EXPECT_TRUE(Active("Canvas/Leaderboard/Panel/Offline"));
  EXPECT_EQ(TextAt("Canvas/Leaderboard/Panel/Offline/Badge"), "offline");
  EXPECT_EQ(TextAt("Canvas/Leaderboard/Panel/Offline/LastSeen"),
            skybird::LocalDateTime(1767225600, true));
  EXPECT_EQ(Row("Top", 0), "1. Bird1 199km") << "the last list stays on show";
}

TEST_F(MenuOnlineTest, TheAchievementsWindowShowsEachLockedOrUnlockedWithItsDate) {
  Open();
  platform::GameServicesClient::Shared().UnlockAchievement("achievement_bubble");
  Click("Canvas/AchievementsButton");
  ASSERT_TRUE(Achievements()->object().activeInHierarchy());
  Settle();
  EXPECT_FALSE(Achievements()->isLoading());
  const std::string rows = "Canvas/Achievements/Panel/Rows/";
  EXPECT_TRUE(Active(rows + "Sunglasses/Locked"));
  EXPECT_FALSE(Active(rows + "Sunglasses/Unlocked"));
  EXPECT_TRUE(Active(rows + "Bubble/Unlocked"));
  EXPECT_FALSE(Active(rows + "Bubble/Locked"));
  // Only the length is checked, since the date depends on the day the test runs.
  EXPECT_EQ(TextAt(rows + "Bubble/Unlocked/Date").size(), 10u) << "YYYY-MM-DD";
  EXPECT_TRUE(Active(rows + "Cap/Locked"));
  EXPECT_EQ(TextAt(rows + "Cap/Name"), "Cap");
  EXPECT_FALSE(Active("Canvas/Achievements/Panel/Offline"));

  platform::AchievementsView offline;
  offline.source = platform::ViewSource::LastSeen;
  // Names the cap alone. Bubble, unlocked a moment ago, must turn locked, which shows that Show()
  // replaces the earlier answer and does not merge with it.
  offline.achievements = {{"achievement_cap", true, 1767225600}};
  Achievements()->Show(offline);
  EXPECT_TRUE(Active("Canvas/Achievements/Panel/Offline"));
  EXPECT_TRUE(Active(rows + "Cap/Unlocked"));
  EXPECT_TRUE(Active(rows + "Bubble/Locked")) << "what the answer does not name is locked";
  Click("Canvas/Achievements/Panel/Close");
  EXPECT_FALSE(Achievements()->object().activeInHierarchy());
}

TEST_F(MenuOnlineTest, AnAnswerForAWindowClosedMeanwhileIsDropped) {
  Open([](skybird::Data& d) { d.SaveUserName("AstroWoolf3"); });
  platform::GameServicesClient::Shared().SubmitScore("leaderboard_height_record", 5);
  // Opened and closed with no frame between, so the services' answer (delivered at the start of
  // a frame) cannot come before the close, however fast their worker is.
  Board()->Open();
  Board()->Close();
  // Gives the answer every chance to arrive, so the checks below do not pass merely because it was
  // still on its way.
  Settle();
  EXPECT_FALSE(Board()->object().activeInHierarchy());
  EXPECT_EQ(Board()->source(), "") << "nothing was written into the closed window";
}

}  // namespace
}  // namespace menu_test
