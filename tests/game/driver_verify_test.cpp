// Attempt recordings: a level attempt recorded as it is played replays from a fresh profile to
// the height it reached, whatever came before it in the run; a recording that claims more, was
// made on another level, or asks for more than a player's hands can do is not verified.
#include <gtest/gtest.h>

#include "app/attempt_recording.h"
#include "tests/game/driver_test_env.h"

namespace {

class VerifyTest : public DriverTest {
 protected:
  /// The recording of the bot playing SCENE, started from a run with LAUNCH_SEED.
  Json Record(const std::string& scene, int launchSeed, const std::string& extra = "") {
    const fs::path out = dir / ("attempt-" + scene + ".json");
    const Outcome o = Skybird("--headless --scene " + scene + " --seed " +
                              std::to_string(launchSeed) + " --bot --record-attempt " + Q(out) +
                              " --data-dir " + Q(dir / ("rec-" + scene)) + " --log " +
                              Q(dir / "rec.log") + " " + extra);
    EXPECT_EQ(o.code, 0) << o.err;
    return ReadJson(out);
  }
  /// Writes REC and replays it from a new folder: the exit code and the answer line.
  std::pair<int, Json> Verify(const Json& rec) {
    const fs::path file = dir / ("verify-" + std::to_string(++n_) + ".json");
    std::ofstream(file) << rec.dump();
    const Outcome o = Skybird("--verify-attempt " + Q(file) + " --data-dir " +
                              Q(dir / ("fresh-" + std::to_string(n_))) + " --log " +
                              Q(dir / "verify.log"));
    Json answer = Json::parse(o.out, nullptr, false);
    EXPECT_TRUE(answer.is_object()) << o.out << o.err;
    return {o.code, answer};
  }
  int n_ = 0;
};

TEST_F(VerifyTest, ARecordedAttemptReplaysToTheHeightItReached) {
  const Json rec = Record("Level1", 97);
  EXPECT_EQ(rec["format"], 1);
  EXPECT_EQ(rec["scene"], "Level1");
  EXPECT_EQ(rec["platform"], "desktop");
  const int km = rec["claimedHeightKm"];
  ASSERT_GT(km, 10);
  std::string error;
  ASSERT_TRUE(skybird::ParseAttemptRecording(rec, error)) << error;
  for (int round = 0; round < 2; ++round) {
    const auto [code, answer] = Verify(rec);
    EXPECT_EQ(code, 0) << answer.dump();
    EXPECT_EQ(answer["verified"], true);
    EXPECT_EQ(answer["heightKm"], km);
  }
  // Another launch seed draws another level seed; the recording carries its own.
  const Json other = Record("Level1", 5);
  EXPECT_NE(other["seed"], rec["seed"]);
  const auto [code, answer] = Verify(other);
  EXPECT_EQ(code, 0) << answer.dump();
  EXPECT_EQ(answer["heightKm"], other["claimedHeightKm"]);
}

TEST_F(VerifyTest, RecordingsThatDoNotProveTheirClaimAreRefused) {
  const Json rec = Record("Level1", 97);
  const int km = rec["claimedHeightKm"];
  Json more = rec;
  more["claimedHeightKm"] = km + 1;
  Json otherLevel = Record("Level2", 5);
  otherLevel["scene"] = "Level1";
  otherLevel["claimedHeightKm"] = km + 1;
  Json setStep = rec;
  setStep["steps"] = Json::parse(
      R"([{"frame":0,"do":"call","object":"GameController","component":"GameController",
           "operation":"AddPoint","args":[1000]},{"frame":5,"do":"end"}])");
  Json noEnd = rec;
  noEnd["steps"].erase(noEnd["steps"].size() - 1);
  Json backwards = rec;
  backwards["steps"][1]["frame"] = 100000;
  Json menu = rec;
  menu["scene"] = "Menu";
  Json unknown = rec;
  unknown["scene"] = "Level99";
  Json path = rec;
  path["scene"] = "../scenes/Level1";
  Json bird = rec;
  bird["bird"] = 7;
  struct Row {
    const char* what;
    const Json* rec;
    int code;
    const char* reason;
  };
  const Row rows[] = {
      {"claims one km more", &more, 1, "not the"},
      {"made on another level", &otherLevel, 1, "not the"},
      {"calls an operation", &setStep, 2, "cannot \"call\""},
      {"no end", &noEnd, 2, "no \"end\""},
      {"frames out of order", &backwards, 2, "frame"},
      {"the menu", &menu, 2, "no level"},
      {"no such scene", &unknown, 2, "no level"},
      {"a path for a scene", &path, 2, "scene"},
      {"a bird the game does not have", &bird, 2, "bird"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto [code, answer] = Verify(*row.rec);
    EXPECT_EQ(code, row.code) << answer.dump();
    EXPECT_EQ(answer["verified"], false);
    EXPECT_NE(answer.value("reason", "").find(row.reason), std::string::npos) << answer.dump();
  }
}

TEST_F(VerifyTest, AnUnreadableRecordingIsRefusedWithAReason) {
  for (const std::string& text : {std::string("{not json"), std::string("[]"), std::string("{}"),
                                 std::string(R"({"format":2})")}) {
    SCOPED_TRACE(text);
    const fs::path file = dir / "bad.json";
    std::ofstream(file) << text;
    const Outcome o = Skybird("--verify-attempt " + Q(file) + " --log " + Q(dir / "log.txt"));
    EXPECT_EQ(o.code, 2);
    const Json answer = Json::parse(o.out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << o.out;
    EXPECT_EQ(answer["verified"], false);
    EXPECT_FALSE(answer.value("reason", "").empty());
  }
}

}  // namespace
