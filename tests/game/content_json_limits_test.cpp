// Every JSON file the game reads refuses a text nested too deep or a file too large the same way:
// a message naming the file, before anything is parsed; a text it cannot hold is refused the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/script.h"
#include "engine/anim/anim_loaders.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_loaders.h"
#include "engine/content/content_library.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_loaders.h"
#include "engine/render/sprite.h"
#include "game/profile/birds_data_so.h"
#include "game/services/build_settings.h"
#include "tests/engine/storage_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

/// The logged lines, for loaders that log and fall back instead of returning an error.
std::string LogText() {
  std::string all;
  for (const std::string& line : eng::Log::Lines()) all += line + "\n";
  return all;
}

struct Loader {
  const char* what;
  std::string file;                                      // relative to the content folder
  std::function<std::string(const fs::path& dir)> load;  // the error or log it gives
};

const Loader kLoaders[] = {
    {"content file", "scenes/X.json",
     [](const fs::path& dir) {
       eng::ContentLibrary lib(dir.string());
       std::string error;
       EXPECT_EQ(lib.LoadJson("scenes/X.json", error), nullptr);
       return error;
     }},
    {"animation controller", "anims/x.json",
     [](const fs::path& dir) {
       eng::World world;
       eng::InstallAnimLoaders(world, dir.string());
       std::string error;
       EXPECT_FALSE(world.assets().Get<eng::AnimatorController>("anims/x", error));
       return error;
     }},
    {"synth recipe", "audio/x.json",
     [](const fs::path& dir) {
       std::string error;
       EXPECT_EQ(eng::LoadAudioClipFile((dir / "audio/x.json").string(), "audio/x.json", error),
                 nullptr);
       return error;
     }},
    {"sprite settings", "sprites/x.json",
     [](const fs::path& dir) {
       std::ofstream(dir / "sprites/x.svg")
           << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"></svg>)";
       eng::World world;
       eng::InstallRenderLoaders(world, dir.string());
       std::string error;
       world.assets().Get<eng::Sprite>("sprites/x", error);
       return LogText();
     }},
    {"build settings", "settings.json",
     [](const fs::path& dir) {
       skybird::BuildSettings::Load(dir / "settings.json");
       return LogText();
     }},
    {"bird catalogue", "birds.json",
     [](const fs::path& dir) {
       eng::World world;
       skybird::InstallProfileLoaders(world, dir.string());
       std::string error;
       EXPECT_FALSE(world.assets().Get<skybird::BirdsDataSO>("birds", error));
       return error;
     }},
    {"script", "x.json",
     [](const fs::path& dir) {
       std::string error;
       EXPECT_FALSE(skybird::Script::Load((dir / "x.json").string(), error));
       return error;
     }},
};

TEST(JsonLimitsTest, EveryLoaderRefusesTooDeepAndTooLargeFilesNamingThem) {
  struct Text {
    const char* what;
    std::string text;
    std::string mentions;
  };
  const Text texts[] = {
      {"300 levels", "{\"a\": " + std::string(300, '[') + std::string(300, ']') + "}",
       "nests deeper than 256 levels at line 1, column 262"},
      {"9 MiB", "{\"a\": \"" + std::string(9 << 20, 'x') + "\"}",
       "larger than the 8 MiB a JSON file may hold"},
      {"a number past the range of a double", "{\"a\": [1e999]}",
       "not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
  };
  for (const Loader& l : kLoaders) {
    for (const Text& t : texts) {
      skybird_test::ScratchDir dir;
      fs::create_directories((dir / l.file).parent_path());
      std::ofstream(dir / l.file, std::ios::binary) << t.text;
      eng::Log::Clear();
      const std::string said = l.load(dir.path());
      EXPECT_NE(said.find(l.file), std::string::npos) << l.what << ", " << t.what << ": " << said;
      EXPECT_NE(said.find(t.mentions), std::string::npos)
          << l.what << ", " << t.what << ": " << said.substr(0, 300);
    }
  }
}

// The cap is checked on what is read, so a file that is not a regular file (a pipe, a device
// that never ends) is refused as well, without reading it whole.
TEST(JsonLimitsTest, AnEndlessFileIsCutAtTheCap) {
  std::string text;
  EXPECT_EQ(eng::ReadTextFileUpTo("/dev/zero", eng::kMaxJsonFileBytes, text),
            eng::TextFileRead::kTooLarge);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(eng::ReadTextFileUpTo("/no/such/file", eng::kMaxJsonFileBytes, text),
            eng::TextFileRead::kCannotRead);
}

// Brackets inside strings are text, and the limit is on nesting, not on the number of brackets.
TEST(JsonLimitsTest, DepthCountsOnlyNestingOutsideStrings) {
  nlohmann::json doc;
  std::string error;
  const std::string inString = "{\"a\": \"" + std::string(1000, '[') + "\\\"" + "\"}";
  EXPECT_TRUE(eng::ParseJsonText(inString, "x", doc, error)) << error;
  std::string wide = "[";
  for (int i = 0; i < 1000; ++i) wide += std::string(i ? "," : "") + "[[]]";
  EXPECT_TRUE(eng::ParseJsonText(wide + "]", "x", doc, error)) << error;
  const std::string atLimit = std::string(256, '[') + std::string(256, ']');
  EXPECT_TRUE(eng::ParseJsonText(atLimit, "x", doc, error)) << error;
  EXPECT_FALSE(eng::ParseJsonText("[" + atLimit + "]", "x", doc, error));
}

}  // namespace
