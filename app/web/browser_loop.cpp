// Browser frame loop: requestAnimationFrame through Emscripten, visibility, storage sync.
#include "app/web/browser_loop.h"

#include <emscripten.h>
#include <emscripten/stack.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/web/browser_device.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/storage/prefs_store.h"
#include "engine/ui/font_library.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

// In web/library.js: the page's side.
extern "C" {
void skybird_web_persist();
void skybird_web_frame_shown();
void skybird_web_run_ended();
void skybird_web_scene(const char* name);
void skybird_web_keep_stack(unsigned stackPointer);
}

namespace skybird::web {

namespace {

/// Bytes left below the frame that starts the browser's loop for the calls it still makes.
constexpr unsigned kStackMargin = 4096;

struct Loop {
  eng::InputSystem* input = nullptr;
  std::function<bool()> step;
  std::function<void()> end;
  bool firstFrame = true;
  std::string scene;  ///< the active scene the page was last told of
};

Loop& loop() {
  static Loop l;
  return l;
}

/// One frame; a fault that escapes it is logged with its message (the page would show only a
/// number) and ends the run.
bool Step(Loop& l) {
  try {
    return l.step();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("web: the game stopped on an error: ") + e.what());
  } catch (...) {
    eng::Log::Error("web: the game stopped on an error of an unknown kind");
  }
  return false;
}

void Frame(void*) {
  Loop& l = loop();
  FollowBrowserFullscreen();
  if (!Step(l)) {
    emscripten_cancel_main_loop();
    l.end();
    skybird_web_run_ended();
    return;
  }
  if (l.firstFrame) {
    l.firstFrame = false;
    skybird_web_frame_shown();
  }
  // The page shows its own controls (full screen) on some scenes only.
  if (const eng::World* world = eng::World::Current();
      world && world->activeSceneName() != l.scene) {
    l.scene = world->activeSceneName();
    skybird_web_scene(l.scene.c_str());
  }
}

}  // namespace

void RunInBrowser(eng::InputSystem& input, std::function<bool()> step, std::function<void()> end) {
  Loop& l = loop();
  l.input = &input;
  l.step = std::move(step);
  l.end = std::move(end);
  InstallBrowserVibrator();
  InstallBrowserFullscreen();
  // A closed tab runs no code: what was saved must already be in the browser's storage.
  eng::PrefsStore::SetWrittenListener([] { skybird_web_persist(); });
  eng::Log::Info("web: frames follow the browser's animation frames");
  // The run's state lives on this stack, below this frame. The call below leaves it by a
  // JavaScript throw that keeps that memory, but a caller's exception landing pad on the way
  // out puts the stack pointer back above it, where every later call from the page (each
  // frame, SDL's events and sound, the test hooks) would write over it. The page moves the
  // pointer back below it once the throw is through (web/pre.js).
  skybird_web_keep_stack(static_cast<unsigned>(emscripten_stack_get_current()) - kStackMargin);
  // 0: requestAnimationFrame; true: this stack stays as it is and the call does not return.
  emscripten_set_main_loop_arg(Frame, nullptr, 0, true);
  std::abort();  // not reached
}

}  // namespace skybird::web

// The page's visibility (web/library.js): hidden is the app in the background, as on a phone.
extern "C" EMSCRIPTEN_KEEPALIVE void skybird_web_visibility(int hidden) {
  eng::InputSystem* input = skybird::web::loop().input;
  if (!input) return;
  eng::Log::Info(hidden ? "web: the page is hidden: the game goes to the background"
                        : "web: the page is shown again: the game comes back");
  input->AppBackground(hidden != 0);
}

// The fonts the page fetches after the rest have been put in place (web/pre.js): texts drawn
// without them are drawn again.
extern "C" EMSCRIPTEN_KEEPALIVE void skybird_web_fonts_arrived() {
  if (eng::FontLibrary::Get().RetryMissing())
    eng::Log::Info(
        "web: the fonts of other scripts have come; texts drawn without them are redrawn");
}

// For checks from outside the page (tools/web/chromium_test.py): the state dump of the running
// game, as --dump writes it. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skybird_web_dump() {
  static std::string text;
  const eng::World* world = eng::World::Current();
  text = world ? eng::DumpWorld(*world, 0).dump(-1, ' ', false,
                                                nlohmann::json::error_handler_t::replace)
               : std::string("{}");
  return text.c_str();
}

// Where on the canvas (CSS pixels from its top left) a tap reaches the object at PATH: the
// centre of its UI rectangle or collider; "" when there is no such object or it cannot be
// pressed.
namespace {

/// Game pixels to CSS pixels of the canvas: the inverse of the window-to-game mapping (a scale
/// and an offset, the letterbox), found from two points.
struct GameToCss {
  explicit GameToCss(const eng::RenderBackend& b)
      : o(b.WindowToGamePixel({0, 0})), u(b.WindowToGamePixel({1000, 1000})) {}
  bool ok() const { return u.x != o.x && u.y != o.y; }
  eng::Vec2 operator()(eng::Vec2 game) const {
    return {(game.x - o.x) * 1000 / (u.x - o.x), (game.y - o.y) * 1000 / (u.y - o.y)};
  }
  eng::Vec2 o, u;
};

}  // namespace

// Where on the canvas (CSS pixels from its top left) a tap reaches the object at PATH: the
// centre of its UI rectangle or collider; "" when there is no such object or it cannot be
// pressed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skybird_web_tap_point(const char* path) {
  static std::string text;
  text.clear();
  eng::World* world = eng::World::Current();
  eng::Object* object = world ? world->FindByPath(path) : nullptr;
  auto* input = world ? world->subsystem<eng::InputSystem>() : nullptr;
  auto* render = world ? world->subsystem<eng::RenderSystem>() : nullptr;
  if (!object || !input || !render || !render->backend()) return text.c_str();
  const std::optional<eng::Vec2> game = input->PressPointOf(*object);
  const GameToCss css(*render->backend());
  if (!game || !css.ok()) return text.c_str();
  const eng::Vec2 at = css(*game);
  text = std::to_string(at.x) + "," + std::to_string(at.y);
  return text.c_str();
}

// Every button and toggle on screen with the area presses reach it in, in CSS pixels of the
// canvas: [{"path", "x", "y", "w", "h", "reachable", "clipped"}], for the browser test's
// phone layout.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skybird_web_touch_targets() {
  static std::string text;
  nlohmann::json out = nlohmann::json::array();
  eng::World* world = eng::World::Current();
  auto* ui = world ? world->subsystem<eng::UiSystem>() : nullptr;
  auto* render = world ? world->subsystem<eng::RenderSystem>() : nullptr;
  if (ui && render && render->backend()) {
    const GameToCss css(*render->backend());
    for (const eng::UiSystem::TouchTarget& t : ui->TouchTargets()) {
      if (!css.ok()) break;
      const eng::Vec2 lo = css(t.area.min), hi = css(t.area.max);
      out.push_back({{"path", t.widget->object().path()},
                     {"x", lo.x},
                     {"y", lo.y},
                     {"w", hi.x - lo.x},
                     {"h", hi.y - lo.y},
                     {"reachable", t.reachable},
                     {"clipped", t.clipped}});
    }
  }
  text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.c_str();
}

// Every label shown now with the letter size it is drawn at, in CSS pixels of the canvas:
// [{"path", "text", "px"}], for the browser test's phone layout.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skybird_web_text_sizes() {
  static std::string text;
  nlohmann::json out = nlohmann::json::array();
  eng::World* world = eng::World::Current();
  auto* ui = world ? world->subsystem<eng::UiSystem>() : nullptr;
  auto* render = world ? world->subsystem<eng::RenderSystem>() : nullptr;
  if (ui && render && render->backend()) {
    const GameToCss css(*render->backend());
    if (css.ok()) {
      const float cssPerPixel = css({1, 0}).x - css({0, 0}).x;
      for (const eng::UiSystem::ShownText& t : ui->ShownTexts())
        out.push_back({{"path", t.text->object().path()},
                       {"text", t.text->text},
                       {"px", t.letterPixels * cssPerPixel}});
    }
  }
  text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.c_str();
}
