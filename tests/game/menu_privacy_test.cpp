// The account and privacy window of the settings: reached by its button, its statistics switch,
// its way back to the settings.
#include "tests/game/menu_test_env.h"

#include "engine/ui/toggle.h"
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

}  // namespace
}  // namespace menu_test
