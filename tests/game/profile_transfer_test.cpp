// A profile that moves between devices, on the device's side: which received documents may
// replace the profile, what each side has, and the local stand-in's "needs a server".
#include <gtest/gtest.h>

#include "engine/storage/prefs_store.h"
#include "game/profile/profile_document.h"
#include "game/services/profile_transfer.h"
#include "platform/backend/local_backend.h"
#include "tests/game/profile_test_env.h"

namespace {

using nlohmann::json;
using profile_test::Env;
using skybird::CheckProfileDocument;
using skybird::ProfileTransfer;
namespace sp = skybird::platform;

// The value is JSON kept as text inside the document, so it is parsed a second time. Its stars add
// up to 3 + 1 = 4, the total the summary is checked against.
const char* kLevels =
    R"({"levelsData":[{"levelNumber":1,"starsCount":3},{"levelNumber":2,"starsCount":1}]})";
// Two of the three birds are open, which gives the summary its 2. The second and third leave out
// their upgrade values, so a missing value has to be accepted while a negative one is refused.
const char* kBirds =
    R"({"birds":[{"isOpened":true,"HpValue":1,"shotsValue":0,"powerValue":2},{"isOpened":true},)"
    R"({"isOpened":false}]})";

TEST(ProfileDocument, OnlyAProfileTheGameCanReadMayReplaceTheOwnOne) {
  const json good = {{"Coins", 120}, {"LevelsData", kLevels}, {"BirdsData", kBirds},
                     {"Language", "de"}, {"UserName", "Astro Fox"}};
  std::string why;
  EXPECT_TRUE(CheckProfileDocument(good, why)) << why;
  EXPECT_TRUE(CheckProfileDocument(json::object(), why)) << "a fresh profile";
  // Each row spoils one thing in the good document; `says` is a piece of the reason that must come
  // back, so a refusal for some other cause fails the row.
  const struct {
    const char* what;
    json patch;
    const char* says;
  } rows[] = {
      {"not an object", json::array({1}), "object"},
      {"negative coins", {{"Coins", -1}}, "Coins"},
      {"coins as text", {{"Coins", "120"}}, "Coins"},
      {"a fraction", {{"Record", 1.5}}, "integer"},
      {"past 32 bits", {{"HeightRecordKM", 1LL << 40}}, "range"},
      {"a boolean", {{"Sound", true}}, "Sound"},
      {"levels that are no list", {{"LevelsData", "{}"}}, "LevelsData"},
      {"levels not JSON", {{"LevelsData", "{"}}, "LevelsData"},
      {"four stars", {{"LevelsData", R"({"levelsData":[{"levelNumber":1,"starsCount":4}]})"}},
       "stars"},
      {"a negative upgrade",
       {{"BirdsData", R"({"birds":[{"isOpened":true,"HpValue":-2}]})"}}, "BirdsData"},
      {"birds as a number", {{"BirdsData", 3}}, "BirdsData"},
      {"an unknown language", {{"Language", "xx"}}, "Language"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    json doc = good;
    // An object patch overwrites just the keys it names and leaves the rest good. The array row
    // has to replace the whole document, since update() throws when given anything but an object.
    if (row.patch.is_object())
      doc.update(row.patch);
    else
      doc = row.patch;
    EXPECT_FALSE(CheckProfileDocument(doc, why));
    EXPECT_NE(why.find(row.says), std::string::npos) << why;
  }
  const skybird::ProfileSummary s = skybird::Summarize(good);
  EXPECT_EQ((std::vector<int>{s.stars, s.coins, s.birds}), (std::vector<int>{4, 120, 2}));
}

TEST(ProfileDocument, TheDevicesOwnKeysStayBehind) {
  eng::PrefsStore store;
  store.SetInt("Coins", 7);
  store.SetInt("Fullscreen", 1);
  store.SetString("LevelsData.corrupt", "x");
  // The whole document is compared, so either of the other two keys slipping through would fail
  // here.
  EXPECT_EQ(skybird::ProfileDocument(store), (json{{"Coins", 7}}));
}

// Without a server every step fails with the words the window shows, and nothing changes.
TEST(ProfileTransfer, TheLocalStandInSaysItNeedsAServer) {
  Env env;
  auto owned = std::make_unique<sp::LocalBackend>(env.dir.path());
  // Taken before ownership moves to the shared client; usable only while that backend stays
  // installed.
  sp::LocalBackend* local = owned.get();
  sp::BackendClient::InstallShared(std::move(owned));
  ASSERT_TRUE(env.world->LoadSceneNow("Boot"));
  // Waiting for the backend ahead of each frame makes the outcome depend on the number of frames,
  // not on how fast its work finishes.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      local->WaitIdle();
      env.world->Frame(1.0 / 60);
    }
  };
  frames(30);
  ASSERT_TRUE(skybird::Data::Instance() && skybird::Data::Instance()->started());
  ProfileTransfer* t = ProfileTransfer::Instance();
  ASSERT_NE(t, nullptr);
  const json before = skybird::ProfileDocument(skybird::Data::Store());
  t->SaveToAccount();
  // No frame has run since the call, so the state must change within it; the failure is looked for
  // only after frames.
  EXPECT_EQ(t->state, "saving");
  frames(3);
  EXPECT_EQ((std::vector<std::string>{t->state, t->failure, t->code}),
            (std::vector<std::string>{"failed", "no-server", ""}));
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9}) t->TypeDigit(d);
  EXPECT_EQ(t->typed, "12345678") << "eight digits at most";
  // Erasing leaves "1234567" and the 0 makes "12345670", so a full eight digits are submitted.
  t->EraseDigit();
  t->TypeDigit(0);
  t->SubmitTyped();
  frames(3);
  EXPECT_EQ((std::vector<std::string>{t->state, t->failure}),
            (std::vector<std::string>{"failed", "no-server"}));
  t->Confirm();  // nothing was offered: nothing to agree to
  EXPECT_EQ(t->state, "failed");
  EXPECT_FALSE(skybird::Data::Store().PendingReplacement().has_value());
  EXPECT_EQ(skybird::ProfileDocument(skybird::Data::Store()), before);
  // Later tests must not find this test's backend as the shared client.
  sp::BackendClient::InstallShared(nullptr);
}

}  // namespace
