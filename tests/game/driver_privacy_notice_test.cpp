// The first-start notice of what the game sends, as a player meets it across starts of the
// real executable: shown on a fresh profile, gone once dismissed, also when the game was killed
// right after; a profile that never dismissed it sees it again.
#include <unistd.h>

#include "tests/game/driver_test_env.h"

namespace {

class PrivacyNoticeStarts : public DriverTest {
 protected:
  /// Starts the menu headless with DATA and says whether the notice is up after a second.
  bool NoticeShown(const std::string& extra = "") {
    const fs::path dump = dir / "dump.json";
    fs::remove(dump);
    const Outcome r = Skybird("--headless --seconds 1 --data-dir " + Q(dir / "data") +
                              " --dump " + Q(dump) + " " + extra);
    EXPECT_EQ(r.code, 0) << r.err;
    const Json seen = fs::exists(dump) ? ReadJson(dump) : Json::object({{"objects", Json::array()}});
    const Json* notice = Object(seen, "Canvas/PrivacyNotice");
    EXPECT_NE(notice, nullptr) << "the menu has the notice";
    return notice && (*notice)["active"].get<bool>();
  }
  std::string Script(const std::string& name, const Json& steps) {
    const fs::path p = dir / name;
    std::ofstream(p) << steps.dump();
    return " --script " + Q(p);
  }
};

TEST_F(PrivacyNoticeStarts, ShowsOnAFreshProfileUntilDismissedAlsoWhenKilledRightAfter) {
  EXPECT_TRUE(NoticeShown()) << "a fresh profile";
  EXPECT_TRUE(NoticeShown()) << "not dismissed: it is there again";

  // OK pressed as a player would, then the game killed while it runs on: the dismissal is on
  // the disk already. The window run keeps real time, so it is still running when killed.
  // A press each second: a loaded machine may take a while to bring the menu up.
  Json steps = Json::array();
  for (int second = 1; second <= 20; ++second) {
    steps.push_back({{"time", second}, {"do", "press"}, {"object", "Canvas/PrivacyNotice/Panel/Ok"}});
    steps.push_back(
        {{"time", second + 0.05}, {"do", "release"}, {"object", "Canvas/PrivacyNotice/Panel/Ok"}});
  }
  const std::string press = Script("ok.json", steps);
  const fs::path kill = dir / "kill.sh";
  std::ofstream(kill) << "game=" << Q(SKYBIRD_BINARY) << "; data=" << Q(dir / "data") << "\n"
                      << "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"$game\" --data-dir "
                         "\"$data\"" << press << " --seconds 100 >/dev/null 2>&1 &\n"
                      << "pid=$!; seen=1\n"
                      << "for i in $(seq 600); do\n"
                      << "  \"$game\" --data-dir \"$data\" --prefs-dump 2>/dev/null |\n"
                      << "    grep -q '\"PrivacyNotice\": *1' && { seen=0; break; }\n"
                      << "  sleep 0.1\n"
                      << "done\n"
                      << "kill -9 $pid; wait $pid; exit $seen\n";
  const int status = std::system(("timeout 120 bash " + Q(kill)).c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the press reached the disk";
  EXPECT_FALSE(NoticeShown()) << "dismissed, then killed";
  EXPECT_FALSE(NoticeShown()) << "and on every start after";
}

}  // namespace
