// Runs the skybird executable in a scratch folder of its own: exit code, output and errors.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameterised tests are named "Test/Row": one folder all the same.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("skybird_driver_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// PREFIX goes before the program (an environment setting, a wrapper such as setpriv).
  Outcome Skybird(const std::string& args, const std::string& prefix = "") {
    // A run that never ends fails the test (code 124) instead of hanging the suite.
    const std::string cmd = "timeout 120 " + prefix + (prefix.empty() ? "" : " ") +
                            std::string(SKYBIRD_BINARY) + " " + args + " >" +
                            (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string() +
                            " </dev/null";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "out.txt"),
            Read(dir / "err.txt")};
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Json ReadJson(const fs::path& p) { return Json::parse(Read(p)); }
  std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }
  static const Json* Object(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }

  fs::path dir;
  const std::string content = SKYBIRD_TEST_CONTENT_DIR;
};
