// Presenting: a black picture is not presented again while the window shows one, and such a
// frame is held back in place of the present, unless a scene loads at its end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/painter.h"
#include "engine/render/render_layer.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"

using namespace eng;

namespace {

// Counts what the render system asks of its backend; its output size can be changed.
class CountingBackend : public SoftwareBackend {
 public:
  Vec2 outputSize() const override { return size; }
  void Present() override {
    ++presents;
    SoftwareBackend::Present();
  }
  void HoldUnshownFrame() override { ++holds; }
  Vec2 size{1280, 720};
  int presents = 0;
  int holds = 0;
};

// A layer that draws one quad while it is on.
class Overlay : public RenderLayer {
 public:
  void DrawLayer(Painter& p, const Camera*) override {
    if (on) p.FillQuad({Vec2{0, 100}, Vec2{100, 100}, Vec2{100, 0}, Vec2{0, 0}}, {1, 1, 1, 1});
  }
  bool on = false;
};

TEST(BlankPicture, ShownOnceWhenItChangesWhatTheWindowShows) {
  World world;
  RenderSystem& render = world.EnsureSubsystem<RenderSystem>();
  auto owned = std::make_unique<CountingBackend>();
  CountingBackend& b = *owned;
  render.SetBackend(std::move(owned));
  Overlay overlay;
  render.AddLayer(&overlay);
  Object* cameraObject = world.CreateObject("Camera");
  cameraObject->AddComponent<Camera>();
  cameraObject->SetActive(false);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool presented;
  };
  const Step steps[] = {
      {"nothing to show before anything was shown", [] {}, false},
      {"still nothing", [] {}, false},
      {"a layer draws", [&] { overlay.on = true; }, true},
      {"it draws again", [] {}, true},
      {"back to black: shown once", [&] { overlay.on = false; }, true},
      {"black again", [] {}, false},
      {"the window was resized",
       [&] {
         b.size = {1920, 1080};
       },
       true},
      {"black at that size again", [] {}, false},
      {"a camera fills the view", [&] { cameraObject->SetActive(true); }, true},
      {"and again", [] {}, true},
  };
  int presents = 0, holds = 0;
  for (const Step& s : steps) {
    s.change();
    world.Frame(1.0 / 60);
    EXPECT_EQ(render.presentedLastFrame(), s.presented) << s.what;
    presents += s.presented;
    holds += !s.presented;
    EXPECT_EQ(b.presents, presents) << s.what;
    EXPECT_EQ(b.holds, holds) << s.what << ": a frame not presented is held back instead";
  }
  render.RemoveLayer(&overlay);
}

TEST(BlankPicture, AFrameBeforeASceneLoadIsNotHeldBack) {
  World world;
  SceneLoader loader;
  loader.has = [](const std::string&) { return true; };
  loader.build = [](World&, const std::string&) { return true; };
  world.SetSceneLoader(loader);
  RenderSystem& render = world.EnsureSubsystem<RenderSystem>();
  auto owned = std::make_unique<CountingBackend>();
  CountingBackend& b = *owned;
  render.SetBackend(std::move(owned));
  world.Frame(1.0 / 60);
  EXPECT_EQ(b.holds, 1);
  // The next scene may have something to show at once: its first frame comes without a wait.
  world.LoadScene("Next");
  world.Frame(1.0 / 60);
  EXPECT_FALSE(render.presentedLastFrame());
  EXPECT_EQ(b.holds, 1);
}

}  // namespace
