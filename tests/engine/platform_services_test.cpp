// Device services: the back button latch, the quit request and which addresses may be opened.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/platform.h"
#include "storage_scratch_dir.h"

namespace {

using eng::Platform;

// Drives Platform through its static calls, whose state outlives a single test, so the fixture
// resets it on both sides of each one. The back and quit tests set a flag and read it back. The
// address tests go through OpenURL, which first checks the address and only then hands it to the
// installed opener, or to a default that logs it.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Reset();
    eng::Log::Clear();
  }
  void TearDown() override { Platform::Reset(); }
};

TEST_F(PlatformTest, BackLatchAndQuit) {
  EXPECT_FALSE(Platform::BackPressed());
  Platform::SetBackPressed(true);
  EXPECT_TRUE(Platform::BackPressed());
  EXPECT_TRUE(Platform::BackPressed()) << "reading does not clear the frame's latch";
  Platform::SetBackPressed(false);
  EXPECT_FALSE(Platform::BackPressed());

  EXPECT_FALSE(Platform::QuitRequested());
  Platform::RequestQuit();
  EXPECT_TRUE(Platform::QuitRequested());
  Platform::Reset();
  EXPECT_FALSE(Platform::QuitRequested());
}

TEST_F(PlatformTest, OnlyWebAddressesReachTheOpener) {
  std::vector<std::string> opened;
  Platform::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  const std::pair<const char*, bool> cases[] = {
      {"https://play.google.com/store/apps/details?id=com.example.skybird", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/a%20b", true},
      {"https://example.com:8080/path#frag", true},
      {"market://details?id=com.example.skybird", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"https://example.com/\"quoted\"", false},
      {"example.com", false},
      {" https://example.com", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) {
    SCOPED_TRACE(url);
    opened.clear();
    EXPECT_EQ(Platform::OpenURL(url), allowed);
    // An allowed address arrives unchanged, with capitals and %20 intact; a refused one never
    // reaches the opener.
    EXPECT_EQ(opened, allowed ? std::vector<std::string>{url} : std::vector<std::string>{});
    if (!allowed) {
      EXPECT_TRUE(skybird_test::LogHas({"warning: refused to open the address"}));
    }
  }
  // Only length can refuse this one: 20 characters of prefix plus 3000 letters, all of them
  // acceptable, and the opener would return true.
  EXPECT_FALSE(Platform::OpenURL("https://example.com/" + std::string(3000, 'a')));

  // An opener that fails is reported as failed.
  Platform::SetUrlOpener([](const std::string&) { return false; });
  // This address passes the check, so the false comes from the opener.
  EXPECT_FALSE(Platform::OpenURL("https://example.com"));
}

TEST_F(PlatformTest, DefaultOpenerOnlyLogs) {
  // No opener is installed here, so this relies on Reset having dropped any earlier one.
  EXPECT_TRUE(Platform::OpenURL("https://example.com/rate"));
  EXPECT_TRUE(skybird_test::LogHas({"open URL: https://example.com/rate"}));
  EXPECT_FALSE(Platform::OpenURL("market://details?id=x"));
}

}  // namespace
