// Device services: the back button latch, the quit request and which addresses may be opened.
#include <gtest/gtest.h>

#include <vector>

#include "engine/device/device.h"
#include "storage_scratch_dir.h"

namespace {

using eng::Device;

// Runs each test between two calls to Device::Reset, because the back latch, the quit request and
// the URL opener are static state that would otherwise carry over. The address tests install their
// own opener, call OpenURL and look at what got through and what was logged. The last test needs
// the default opener, so a replacement must not outlive its test.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::Reset();
    eng::Log::Clear();
  }
  void TearDown() override { Device::Reset(); }
};

TEST_F(DeviceTest, BackLatchAndQuit) {
  EXPECT_FALSE(Device::BackPressed());
  Device::SetBackPressed(true);
  EXPECT_TRUE(Device::BackPressed());
  EXPECT_TRUE(Device::BackPressed()) << "reading does not clear the frame's latch";
  Device::SetBackPressed(false);
  EXPECT_FALSE(Device::BackPressed());

  EXPECT_FALSE(Device::QuitRequested());
  Device::RequestQuit();
  EXPECT_TRUE(Device::QuitRequested());
  Device::Reset();
  EXPECT_FALSE(Device::QuitRequested());
}

TEST_F(DeviceTest, OnlyWebAddressesReachTheOpener) {
  std::vector<std::string> opened;
  // The lambda holds the local vector by reference, so it must not be called once this test has
  // returned.
  Device::SetUrlOpener([&](const std::string& url) {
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
    EXPECT_EQ(Device::OpenURL(url), allowed);
    // An allowed address must arrive once and unchanged.
    EXPECT_EQ(opened, allowed ? std::vector<std::string>{url} : std::vector<std::string>{});
    if (!allowed) {
      EXPECT_TRUE(skybird_test::LogHas({"warning: refused to open the address"}));
    }
  }
  // The recording opener would return true, so false here must come from the length check: the
  // address has 3020 characters.
  EXPECT_FALSE(Device::OpenURL("https://example.com/" + std::string(3000, 'a')));

  // An opener that fails is reported as failed.
  Device::SetUrlOpener([](const std::string&) { return false; });
  EXPECT_FALSE(Device::OpenURL("https://example.com"));
}

TEST_F(DeviceTest, DefaultOpenerOnlyLogs) {
  EXPECT_TRUE(Device::OpenURL("https://example.com/rate"));
  EXPECT_TRUE(skybird_test::LogHas({"open URL: https://example.com/rate"}));
  EXPECT_FALSE(Device::OpenURL("market://details?id=x"));
}

}  // namespace
