// Attempt recordings: a level attempt recorded as it is played replays from a fresh profile to
// the height it reached, whatever came before it in the run; a recording that claims more, was
// made on another level, or asks for more than a player's hands can do is not verified.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/attempt_recording.h"
#include "tests/game/driver_test_env.h"

namespace {

class VerifyTest : public DriverTest {
 protected:
  /// The recording of the bot playing SCENE, started from a run with LAUNCH_SEED, by a player
  /// who owns BIRD at the upgrade levels given.
  Json Record(const std::string& scene, int launchSeed, const std::string& extra = "",
              int bird = 0, int bullets = 0, int power = 0, int hp = 0) {
    const std::string name = scene + "-" + std::to_string(bird);
    const fs::path out = dir / ("attempt-" + name + ".json");
    const fs::path data = dir / ("rec-" + name);
    if (bird || bullets || power || hp) {
      skybird::AttemptRecording owner;
      owner.bird = bird;
      owner.bullets = bullets;
      owner.power = power;
      owner.hp = hp;
      const fs::path profile = dir / ("profile-" + name + ".json");
      std::ofstream(profile) << skybird::ProfileFor(owner).dump();
      const Outcome imported =
          Skybird("--prefs-import " + Q(profile) + " --data-dir " + Q(data));
      EXPECT_EQ(imported.code, 0) << imported.err;
    }
    const Outcome o = Skybird("--headless --scene " + scene + " --seed " +
                              std::to_string(launchSeed) + " --bot --record-attempt " + Q(out) +
                              " --data-dir " + Q(data) + " --log " + Q(dir / "rec.log") + " " +
                              extra);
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

// One long-lived worker answers every recording as a process of its own would, whatever came
// before it: levels, birds and upgrades, lengths and verdicts in two orders, and lines that are
// no recording at all, which are answered and skipped.
TEST_F(VerifyTest, AWorkerAnswersEachRecordingAsAFreshProcessDoes) {
  std::vector<Json> recs = {Record("Level1", 97), Record("Level5", 3, "", 1, 2, 1, 1),
                            Record("Level12", 11, "", 2, 0, 2, 0)};
  // Each was played with the bird and upgrades its player owned.
  EXPECT_EQ(recs[1]["bird"], 1);
  EXPECT_EQ(recs[1]["upgrades"], Json({{"bullets", 2}, {"power", 1}, {"hp", 1}}));
  EXPECT_EQ(recs[2]["bird"], 2);
  EXPECT_EQ(recs[2]["upgrades"], Json({{"bullets", 0}, {"power", 2}, {"hp", 0}}));
  // Shorter: the first 400 frames of the first, claiming what the whole attempt reached.
  Json shorter = recs[0];
  Json steps = Json::array();
  for (const Json& step : shorter["steps"])
    if (step["frame"] < 400 && step["do"] != "end") steps.push_back(step);
  steps.push_back({{"frame", 400}, {"do", "end"}});
  shorter["steps"] = steps;
  Json more = recs[1];
  more["claimedHeightKm"] = more["claimedHeightKm"].get<int>() + 1;
  Json noBird = recs[2];
  noBird["bird"] = 7;
  recs.push_back(shorter);
  recs.push_back(more);
  recs.push_back(noBird);

  std::vector<std::pair<int, Json>> alone;
  for (const Json& rec : recs) alone.push_back(Verify(rec));
  EXPECT_EQ(alone[0].first, 0);
  EXPECT_EQ(alone[1].first, 0);
  EXPECT_EQ(alone[2].first, 0);
  EXPECT_EQ(alone[3].first, 1) << alone[3].second.dump();
  EXPECT_EQ(alone[4].first, 1);
  EXPECT_EQ(alone[5].first, 2);

  struct Line {
    std::string text;
    int rec;  // the recording it is, or -1 for a line that is none
  };
  std::vector<Line> lines;
  auto add = [&](int i) { lines.push_back({recs[i].dump(), i}); };
  for (int i = 0; i < static_cast<int>(recs.size()); ++i) add(i);
  lines.push_back({"{not json", -1});
  lines.push_back({"", -2});  // a blank line is no job and has no answer
  for (int i = static_cast<int>(recs.size()) - 1; i >= 0; --i) add(i);
  add(0);
  add(3);
  add(0);

  const fs::path input = dir / "jobs.txt";
  {
    std::ofstream in(input);
    for (const Line& l : lines) in << l.text << "\n";
  }
  const fs::path root = dir / "worker";
  const std::string cmd = "timeout 300 " + std::string(SKYBIRD_BINARY) + " --verify-worker" +
                          " --data-dir " + Q(root) + " --log " + Q(dir / "worker.log") + " <" +
                          Q(input) + " >" + Q(dir / "answers.txt");
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::istringstream answers(Read(dir / "answers.txt"));
  std::string got;
  for (const Line& l : lines) {
    if (l.rec == -2) continue;
    SCOPED_TRACE(l.text.substr(0, 80));
    ASSERT_TRUE(std::getline(answers, got));
    Json answer = Json::parse(got, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << got;
    if (l.rec < 0) {
      EXPECT_EQ(answer["exitCode"], 2);
      EXPECT_EQ(answer["verified"], false);
      EXPECT_FALSE(answer.value("reason", "").empty());
      continue;
    }
    EXPECT_EQ(answer["exitCode"], alone[l.rec].first);
    answer.erase("exitCode");
    EXPECT_EQ(answer, alone[l.rec].second);
  }
  EXPECT_FALSE(std::getline(answers, got)) << "an answer too many: " << got;
  // Each job's folder went with its answer.
  EXPECT_TRUE(fs::is_empty(root));
}

}  // namespace
