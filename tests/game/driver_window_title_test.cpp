// The game's window as the desktop shows it: its title and its icon, from the game's content.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/engine_setup.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/render/render_system.h"
#include "engine/render/window_backend.h"

namespace {

namespace fs = std::filesystem;

// Opens a window through the engine's own set-up on SDL's offscreen driver and reads the title
// back from SDL. The icon is checked only through the log, which must hold no "no window icon"
// line.
TEST(GameWindow, CarriesTheGamesTitleAndIcon) {
  // SDL picks its drivers when it starts, so both are set before the window opens.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The process id keeps test processes running at once out of each other's data.
  const fs::path data = fs::temp_directory_path() / ("skybird_title_" + std::to_string(::getpid()));
  eng::DataDir::SetCurrent(data.string());
  // Lines logged by earlier tests in this process would otherwise reach the icon check.
  eng::Log::Clear();
  {
    eng::World world;
    eng::ContentLibrary lib(SKYBIRD_TEST_CONTENT_DIR);
    skybird::EngineSetup setup(world, lib, /*headless=*/false);
    if (!setup.OpenWindow()) GTEST_SKIP() << "no offscreen window here";
    auto* window = dynamic_cast<eng::WindowBackend*>(world.EnsureSubsystem<eng::RenderSystem>().backend());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window->window()), "Sky Bird");
    for (const std::string& line : eng::Log::Lines())
      EXPECT_EQ(line.find("no window icon"), std::string::npos) << line;
  }
  // The block above has ended, so the world is destroyed before its data directory goes.
  fs::remove_all(data);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
