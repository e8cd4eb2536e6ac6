// The account and privacy window of the settings (reached by its button, its statistics switch,
// its way back to the settings, "delete my data") and the menu's first-start notice.
#include "tests/game/menu_test_env.h"

#include "engine/ui/toggle.h"
#include "engine/device/device_id.h"
#include "game/menu/privacy_window.h"

namespace menu_test {
namespace {

using skybird::Data;

constexpr const char* kPrivacy = "Canvas/Settings/Privacy";

class PrivacyWindowTest : public MenuTest {
 protected:
  void OpenPrivacy() {
    Click("Canvas/SettingsButton");
    ASSERT_TRUE(Active("Canvas/Settings"));
    Click("Canvas/Settings/Panel/PrivacyButton");
    ASSERT_TRUE(Active(kPrivacy));
  }
  bool SwitchShowsOn() { return Get<eng::Toggle>(std::string(kPrivacy) + "/Panel/Statistics")->isOn(); }
};

TEST_F(PrivacyWindowTest, TheSwitchShowsAndChangesTheStoredSettingAndTheWindowGoesBackToSettings) {
  Open([](Data& d) { d.SetSendsStatistics(false); });
  OpenPrivacy();
  EXPECT_FALSE(SwitchShowsOn()) << "the window shows what the profile holds";

  Click(std::string(kPrivacy) + "/Panel/Statistics");
  EXPECT_TRUE(data->SendsStatistics());
  EXPECT_EQ(Data::Store().GetInt("Statistics"), 1);
  Click(std::string(kPrivacy) + "/Panel/Statistics");
  EXPECT_FALSE(data->SendsStatistics());
  EXPECT_EQ(Data::Store().GetInt("Statistics"), 0);

  // Its close control goes back to the settings, which stay open.
  Click(std::string(kPrivacy) + "/Panel/Close");
  EXPECT_FALSE(Active(kPrivacy));
  EXPECT_TRUE(Active("Canvas/Settings"));

  // A back press closes the window on top only: first the privacy window, then the settings.
  data->SetSendsStatistics(true);
  Click("Canvas/Settings/Panel/PrivacyButton");
  EXPECT_TRUE(SwitchShowsOn()) << "opened again, it shows the profile anew";
  setup->Back();
  Run(0.1);
  EXPECT_FALSE(Active(kPrivacy));
  EXPECT_TRUE(Active("Canvas/Settings"));
  setup->Back();
  Run(0.1);
  EXPECT_FALSE(Active("Canvas/Settings"));
}

class DeleteMyData : public PrivacyWindowTest {
 protected:
  std::string Status() const { return TextAt(std::string(kPrivacy) + "/Panel/DeletionStatus"); }
  skybird_test::ScriptedBackend& Backend() {
    return dynamic_cast<skybird_test::ScriptedBackend&>(skybird::platform::BackendClient::Shared());
  }
  void Answer(std::size_t which, skybird::platform::AccountDeletion state) {
    ASSERT_LT(which, record->deletionAnswers.size());
    record->deletionAnswers[which](state);
    Run(0.1);
  }
  static constexpr const char* kWaiting = "Will finish when the server can be reached.";
  static constexpr const char* kDone = "Done: your data is deleted.";
};

TEST_F(DeleteMyData, AsksFirstThenDeletesAndSaysWhenItIsDone) {
  Open();
  Run(0.5);  // logged in
  const std::size_t loginsBefore = record->logins.size();
  OpenPrivacy();
  Run(0.1);
  ASSERT_EQ(record->deletions.size(), 1u);
  EXPECT_TRUE(record->deletions[0].followOnly) << "opening only looks for a deletion kept";
  EXPECT_EQ(Status(), "") << "none was asked for";

  // The question comes first; CANCEL (or a back press) deletes nothing.
  const std::string confirm = std::string(kPrivacy) + "/Confirm";
  Click(std::string(kPrivacy) + "/Panel/DeleteData");
  ASSERT_TRUE(Active(confirm));
  Click(confirm + "/Panel/Cancel");
  EXPECT_FALSE(Active(confirm));
  Click(std::string(kPrivacy) + "/Panel/DeleteData");
  setup->Back();
  Run(0.1);
  EXPECT_FALSE(Active(confirm));
  EXPECT_TRUE(Active(kPrivacy)) << "the back press answered the question only";
  EXPECT_EQ(record->deletions.size(), 1u);

  Click(std::string(kPrivacy) + "/Panel/DeleteData");
  Click(confirm + "/Panel/Delete");
  EXPECT_FALSE(Active(confirm));
  Run(0.1);
  ASSERT_EQ(record->deletions.size(), 2u);
  EXPECT_FALSE(record->deletions[1].followOnly);
  EXPECT_EQ(record->deletions[1].deviceId, eng::DeviceId::Current());
  EXPECT_EQ(Status(), kDone);
  EXPECT_EQ(record->logins.size(), loginsBefore + 1) << "a fresh account for what comes next";
}

TEST_F(DeleteMyData, ADeletionThatWaitsSaysSoUntilItIsDoneAlsoAfterARestart) {
  Open();
  Run(0.5);
  Backend().answersDeletions = false;
  OpenPrivacy();
  Answer(0, skybird::platform::AccountDeletion::None);
  Click(std::string(kPrivacy) + "/Panel/DeleteData");
  Click(std::string(kPrivacy) + "/Confirm/Panel/Delete");
  EXPECT_EQ(Status(), "Deleting…");
  Answer(1, skybird::platform::AccountDeletion::Waiting);
  EXPECT_EQ(Status(), kWaiting);

  // The game goes on from a new menu (or a new start): opened again, the window finds the
  // deletion still waiting, and hears its end.
  Reopen();
  OpenPrivacy();
  ASSERT_EQ(record->deletions.size(), 3u);
  EXPECT_TRUE(record->deletions[2].followOnly);
  EXPECT_EQ(Status(), "");
  Answer(2, skybird::platform::AccountDeletion::Waiting);
  EXPECT_EQ(Status(), kWaiting);
  Answer(2, skybird::platform::AccountDeletion::Done);
  EXPECT_EQ(Status(), kDone);
  Answer(2, skybird::platform::AccountDeletion::Waiting);
  EXPECT_EQ(Status(), kDone) << "a late word changes nothing";
}

// --- The first-start notice -------------------------------------------------------------------

constexpr const char* kNotice = "Canvas/PrivacyNotice";

TEST_F(PrivacyWindowTest, AFirstStartShowsTheNoticeBeforeAnyOfferAndOkPutsItAwayForGood) {
  noticeSeen = false;
  Open({}, /*coolDown=*/false);  // an advertisement would be due
  EXPECT_TRUE(Active(kNotice));
  EXPECT_EQ(ShownAd(), nullptr) << "the notice first, no offer at the same time";

  Click(std::string(kNotice) + "/Panel/Ok");
  EXPECT_FALSE(Active(kNotice));
  EXPECT_TRUE(data->PrivacyNoticeSeen());
  eng::PrefsStore disk;
  ASSERT_TRUE(disk.Open(Data::Store().path()));
  EXPECT_EQ(disk.GetInt("PrivacyNotice"), 1) << "on the disk at once";

  Reopen();  // back from a level
  EXPECT_FALSE(Active(kNotice));
}

TEST_F(PrivacyWindowTest, TheNoticesOtherButtonOpensThePrivacyWindowOverTheSettings) {
  noticeSeen = false;
  Open();
  ASSERT_TRUE(Active(kNotice));
  Click(std::string(kNotice) + "/Panel/Privacy");
  EXPECT_FALSE(Active(kNotice));
  EXPECT_TRUE(data->PrivacyNoticeSeen()) << "read is read";
  EXPECT_TRUE(Active("Canvas/Settings"));
  EXPECT_TRUE(Active(kPrivacy));
  // Its close control leaves the settings open behind it.
  Click(std::string(kPrivacy) + "/Panel/Close");
  EXPECT_TRUE(Active("Canvas/Settings"));
}

}  // namespace
}  // namespace menu_test
