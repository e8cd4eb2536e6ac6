// The window of a profile that moves between devices, reached from the account and privacy
// window: its keypad takes taps and a keyboard's digits, each state and failure shows its own
// line, and the question shows what each side has.
#include "tests/game/menu_test_env.h"

#include "engine/ui/text.h"
#include "game/menu/transfer_window.h"
#include "game/services/profile_transfer.h"

namespace menu_test {
namespace {

using skybird::ProfileTransfer;

const std::string kWindow = "Canvas/Settings/Privacy/Transfer";
const std::string kPanel = kWindow + "/Panel/";

class TransferWindowTest : public MenuTest {
 protected:
  void OpenWindow(const char* row) {
    world.CreateObject("ProfileTransfer")->AddComponent<ProfileTransfer>();
    Open();
    transfer = ProfileTransfer::Instance();
    ASSERT_NE(transfer, nullptr);
    Click("Canvas/SettingsButton");
    Click("Canvas/Settings/Panel/PrivacyButton");
    Click("Canvas/Settings/Privacy/Panel/" + std::string(row));
    ASSERT_TRUE(Active(kWindow));
  }
  std::string Words(const std::string& path) const { return Get<eng::Text>(kPanel + path)->text; }
  /// The status line that shows on PANEL (its name), "" for none.
  std::string Status(const std::string& panel) const {
    std::string shown;
    for (const char* line : {"saving", "checking", "linking", "no-server", "offline", "wrong-code",
                             "too-many", "bad-profile", "failed", "expired"})
      if (Active(kPanel + panel + "/Status/" + line)) shown += line;
    return shown;
  }
  std::string Typed() const {
    std::string out;
    for (int i = 0; i < 8; ++i) out += Words("Enter/Typed" + std::to_string(i));
    return out;
  }

  ProfileTransfer* transfer = nullptr;
};

TEST_F(TransferWindowTest, TheKeypadTakesTapsAndKeysAndSaysWhatWentWrong) {
  OpenWindow("EnterCode");
  EXPECT_TRUE(Active(kPanel + "Enter"));
  EXPECT_FALSE(Active(kPanel + "Save"));
  EXPECT_EQ(Typed(), "________");
  Click(kPanel + "Enter/Key4");
  Click(kPanel + "Enter/Key0");
  for (const char* key : {"7", "Keypad 1", "Backspace", "2"}) {
    setup->Key(key, true);
    Run(0.05);
    setup->Key(key, false);
    Run(0.05);
  }
  EXPECT_EQ(Typed(), "4072____");
  Click(kPanel + "Enter/Erase");
  EXPECT_EQ(transfer->typed, "407");
  // Without a server the code cannot be checked, and the window says so.
  for (const char* d : {"Key1", "Key2", "Key3", "Key4", "Key5"}) Click(kPanel + "Enter/" + d);
  Click(kPanel + "Enter/Ok");
  Run(0.1);
  EXPECT_EQ(transfer->state, "failed");
  EXPECT_EQ(Status("Enter"), "no-server");
  EXPECT_EQ(transfer->typed, "40712345") << "eight digits at most";
  // Erasing mends the code typed; a digit after a refusal starts a new one.
  Click(kPanel + "Enter/Erase");
  EXPECT_EQ(Status("Enter"), "");
  EXPECT_EQ(transfer->typed, "4071234");
  Click(kPanel + "Enter/Ok");
  Run(0.1);
  Click(kPanel + "Enter/Key9");
  EXPECT_EQ(Status("Enter"), "");
  EXPECT_EQ(transfer->typed, "9");

  // What the question shows, from what each side has; keeping one's own closes the window.
  transfer->state = "confirm";
  transfer->localStars = 3, transfer->localCoins = 10, transfer->localBirds = 1;
  transfer->offerStars = 57, transfer->offerCoins = 1240, transfer->offerBirds = 2;
  Run(0.05);
  EXPECT_TRUE(Active(kPanel + "Confirm"));
  EXPECT_FALSE(Active(kPanel + "Enter"));
  EXPECT_EQ((std::vector<std::string>{Words("Confirm/LocalStars"), Words("Confirm/OfferCoins"),
                                      Words("Confirm/OfferBirds")}),
            (std::vector<std::string>{"3", "1240", "2"}));
  Click(kPanel + "Confirm/Keep");
  EXPECT_FALSE(Active(kWindow));
  EXPECT_EQ(transfer->state, "idle");
  EXPECT_TRUE(Active("Canvas/Settings/Privacy")) << "back on the privacy window";
}

TEST_F(TransferWindowTest, TheCodeShowsWithItsTimeUntilItExpires) {
  OpenWindow("SaveToAccount");
  Run(0.1);
  EXPECT_EQ(Status("Save"), "no-server");
  EXPECT_FALSE(Active(kPanel + "Save/Valid"));
  transfer->state = "code";
  transfer->code = "04718263";
  transfer->secondsLeft = 61;
  Run(0.02);
  // The component counts down from its own clock; these fields stand for a code just shown.
  transfer->secondsLeft = 61;
  Get<skybird::TransferWindow>(kWindow)->Update();
  EXPECT_EQ(Words("Save/CodeHigh") + " " + Words("Save/CodeLow"), "0471 8263");
  EXPECT_EQ(Words("Save/Valid/TimeLeft"), "1:01");
  EXPECT_EQ(Status("Save"), "");
  transfer->secondsLeft = 0;
  Get<skybird::TransferWindow>(kWindow)->Update();
  EXPECT_FALSE(Active(kPanel + "Save/Valid"));
  EXPECT_EQ(Status("Save"), "expired");
  Click(kPanel + "Save/Close");
  EXPECT_FALSE(Active(kWindow));
}

}  // namespace
}  // namespace menu_test
