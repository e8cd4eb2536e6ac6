// Texture memory stays bounded: least recently used textures go when the byte budget is
// passed, idle ones after some seconds of real time (however many pictures that is), a
// camera zooming for thousands of pictures at a high frame rate never holds more than the
// budget, and sprites far off the view make no texture at all.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/painter.h"
#include "engine/render/render_loaders.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

const std::string kData = (std::filesystem::path(__FILE__).parent_path() / "data").string();

constexpr int kSide = 64;
const std::size_t kOne = TextureCache::BytesOf(kSide, kSide);

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(backend.ok());
    surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
  }
  void TearDown() override { SDL_FreeSurface(surface); }
  TextureCache Make(std::size_t budget, double idleSeconds) {
    return TextureCache(backend.renderer(), {budget, idleSeconds}, [this] { return now; });
  }
  static bool Has(TextureCache& c, const std::string& key) { return c.Find(key) != nullptr; }

  SoftwareBackend backend;
  SDL_Surface* surface = nullptr;
  double now = 0;
};

TEST_F(TextureCacheTest, PastTheBudgetTheLeastRecentlyUsedGoFirst) {
  TextureCache c = Make(3 * kOne, 1e9);
  for (const char* k : {"a", "b", "c"}) c.Put(k, surface);
  EXPECT_EQ(c.bytes(), 3 * kOne);
  c.NextFrame();
  c.NextFrame();
  c.Find("a");  // now the most recently used
  c.NextFrame();
  c.NextFrame();
  c.Put("d", surface);
  EXPECT_EQ(c.size(), 3u);
  EXPECT_FALSE(Has(c, "b"));
  c.NextFrame();
  c.NextFrame();
  c.Put("e", surface);
  EXPECT_FALSE(Has(c, "c"));
  EXPECT_TRUE(Has(c, "a"));
  EXPECT_EQ(c.bytes(), 3 * kOne);

  // Replacing a key counts its bytes once.
  c.Put("a", surface);
  EXPECT_EQ(c.bytes(), 3 * kOne);
  c.Clear();
  EXPECT_EQ(c.bytes(), 0u);
}

TEST_F(TextureCacheTest, WhatThisPictureDrawsStaysEvenOverBudget) {
  TextureCache c = Make(kOne, 1e9);
  c.Put("a", surface);
  c.Put("b", surface);  // one picture needs two: both are kept
  EXPECT_EQ(c.size(), 2u);
  c.NextFrame();
  c.Find("b");
  c.Put("c", surface);
  EXPECT_EQ(c.size(), 2u);
  EXPECT_FALSE(Has(c, "a"));
  EXPECT_EQ(c.bytes(), 2 * kOne);
}

TEST_F(TextureCacheTest, IdleTexturesGoAfterSecondsOfRealTimeNotAfterACountOfPictures) {
  TextureCache c = Make(std::size_t{1} << 40, 4);
  c.Put("idle", surface);
  c.Put("drawn", surface);
  // A thousand pictures in one second (a window without vsync) free nothing.
  for (int i = 0; i < 1000; ++i) {
    now += 0.001;
    c.NextFrame();
    c.Find("drawn");
  }
  EXPECT_EQ(c.size(), 2u);
  // Four seconds idle at 10 pictures a second free the idle one.
  for (int i = 0; i < 40; ++i) {
    now += 0.1;
    c.NextFrame();
    c.Find("drawn");
  }
  EXPECT_FALSE(Has(c, "idle"));
  EXPECT_TRUE(Has(c, "drawn"));
  EXPECT_EQ(c.bytes(), kOne);

  // A single long frame (a stall) does not free what the last picture drew.
  now += 60;
  c.NextFrame();
  EXPECT_TRUE(Has(c, "drawn"));
}

// One picture at several sizes: the size a zoom or a pulse has left goes within a fraction of
// a second once another is on screen, while sizes drawn together and pictures whose sizes all
// rest keep to the idle time.
TEST_F(TextureCacheTest, ASizeTheFamilyHasMovedOnFromGoesSoon) {
  TextureCache c = Make(std::size_t{1} << 40, 1e9);
  c.Put("cloud@1", surface, "cloud");
  c.Put("tree@1", surface, "tree");
  c.Put("tree@2", surface, "tree");
  c.Put("label", surface);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60;
      c.NextFrame();
      c.Find("cloud@2");
      c.Find("tree@1");
      c.Find("tree@2");
    }
  };
  frames(1);
  c.Put("cloud@2", surface, "cloud");  // the zoom moved the cloud to the next size
  frames(20);
  EXPECT_TRUE(Has(c, "cloud@1")) << "freed before it was idle a quarter of a second";
  frames(40);
  EXPECT_FALSE(Has(c, "cloud@1"));
  EXPECT_TRUE(Has(c, "cloud@2"));
  EXPECT_TRUE(Has(c, "tree@1"));  // two sizes drawn every picture both stay
  EXPECT_TRUE(Has(c, "tree@2"));
  EXPECT_TRUE(Has(c, "label"));  // no family: only the idle time frees it

  // When every size of a family rests, none goes early: the next draw may want any of them.
  c.Put("sun@1", surface, "sun");
  c.Put("sun@2", surface, "sun");
  frames(120);
  EXPECT_TRUE(Has(c, "sun@1"));
  EXPECT_TRUE(Has(c, "sun@2"));
  EXPECT_EQ(c.bytes(), 6 * kOne);
}

TEST_F(TextureCacheTest, ALargeSizeTheFamilyHasMovedOnFromGoesAtTheNextPicture) {
  // Every texture here counts as large.
  TextureCache c(backend.renderer(), {std::size_t{1} << 40, 1e9, 0.25, kOne},
                 [this] { return now; });
  c.Put("hills@1", surface, "hills");
  c.Put("tree@1", surface, "tree");
  c.Put("tree@2", surface, "tree");
  auto picture = [&](std::initializer_list<const char*> drawn) {
    now += 1.0 / 60;
    c.NextFrame();
    for (const char* key : drawn) c.Find(key);
  };
  picture({"hills@1", "tree@1", "tree@2"});
  picture({"tree@1", "tree@2"});
  c.Put("hills@2", surface, "hills");  // the zoom's next size, made and drawn in this picture
  EXPECT_EQ(c.size(), 4u);             // (Has would draw what it looks for)
  picture({"hills@2", "tree@1", "tree@2"});
  EXPECT_EQ(c.size(), 3u);
  EXPECT_FALSE(Has(c, "hills@1"));
  EXPECT_TRUE(Has(c, "hills@2"));
  EXPECT_TRUE(Has(c, "tree@1"));  // two sizes drawn every picture both stay
  EXPECT_TRUE(Has(c, "tree@2"));

  // Sizes of a family that no picture draws rest together: the next draw may want either.
  c.Put("sun@1", surface, "sun");
  c.Put("sun@2", surface, "sun");
  for (int i = 0; i < 5; ++i) picture({"hills@2"});
  EXPECT_EQ(c.size(), 5u);
  EXPECT_TRUE(Has(c, "sun@1"));
  EXPECT_TRUE(Has(c, "sun@2"));
}

// Three sprites under a camera that zooms in and out, at 500 pictures a second: every size
// step from a tenth to the whole view height is asked for over and over. A small budget keeps
// the test quick; the sizes asked for add up to more than twice it.
TEST(TextureBudget, AZoomingCameraKeepsTheCacheUnderItsBudget) {
  World world;
  InstallRenderLoaders(world, kData);
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  int i = 0;
  for (const char* name : {"sprites/quadrants", "sprites/bird", "sprites/wide"}) {
    Object* o = world.CreateObject(name);
    o->transform().setPosition({static_cast<float>(i++) - 1, 0, 0});
    o->transform().setLocalScale({5, 5, 1});
    auto* r = o->AddComponent<SpriteRenderer>();
    std::string error;
    r->sprite = world.assets().Get<Sprite>(name, error);
    ASSERT_TRUE(r->sprite) << error;
  }
  auto& rs = world.EnsureSubsystem<RenderSystem>();
  SoftwareBackend b;
  ASSERT_TRUE(b.ok());
  const std::size_t budget = std::size_t{12} << 20;
  b.textures().SetLimits({budget, 4});
  std::size_t most = 0;
  for (int frame = 0; frame < 1200; ++frame) {
    // Half the view height from 2.5 to 25 and back every 300 pictures.
    cam->orthographicSize = 13.75f + 11.25f * std::cos(frame * 2 * 3.14159265f / 300);
    rs.DrawPicture(b);
    most = std::max(most, b.textures().bytes());
  }
  EXPECT_LE(most, budget);
  EXPECT_GT(most, budget / 2) << "the zoom asked for little";
}

// A level column holds far more sprites than one view shows: those off the view by more than
// half a view make no texture; one nearer is made ready before it comes into view.
TEST(TextureBudget, OnlySpritesInOrNearTheViewMakeTextures) {
  World world;
  InstallRenderLoaders(world, kData);
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  cam->orthographicSize = 5;  // the view is 10 units tall
  // In the view, just above it, far above it; sizes differ so each has a texture of its own.
  const float heights[] = {0, 8, 30};
  for (int i = 0; i < 3; ++i) {
    Object* o = world.CreateObject("sprite");
    o->transform().setPosition({0, heights[i], 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    std::string error;
    r->sprite = world.assets().Get<Sprite>("sprites/bird", error);
    ASSERT_TRUE(r->sprite) << error;
    r->size = Vec2(2.0f + static_cast<float>(i));
  }
  auto& rs = world.EnsureSubsystem<RenderSystem>();
  SoftwareBackend b;
  ASSERT_TRUE(b.ok());
  rs.DrawPicture(b);
  EXPECT_EQ(b.textures().size(), 2u);

  // The camera climbs to the far one: the other two are far below now.
  cam->transform().setPosition({0, 30, -10});
  b.textures().Clear();
  rs.DrawPicture(b);
  EXPECT_EQ(b.textures().size(), 1u);
}

}  // namespace
