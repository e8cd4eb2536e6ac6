// Rasterising in the background for a window: a sprite wanted at a new size is drawn from a
// texture already made until the sharp one arrives, and a big first picture is made small at
// once. Pictures for screenshots stay exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/between_frames.h"
#include "engine/core/world.h"
#include "engine/render/painter.h"
#include "engine/render/render_loaders.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite.h"

using namespace eng;

namespace {

const std::string kData = (std::filesystem::path(__FILE__).parent_path() / "data").string();

// Draws like a window (with a raster queue) but into memory, so no display is needed.
class QueuedBackend : public SoftwareBackend {
 public:
  QueuedBackend() { EnableRasterQueue(); }
};

class RasterQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRenderLoaders(world, kData);
    std::string error;
    sprite = world.assets().Get<Sprite>("sprites/quadrants", error).ptr;  // 100 x 100
    ASSERT_TRUE(sprite) << error;
  }
  // One picture with the sprite drawn `pixels` wide and high.
  static void DrawAt(RenderBackend& backend, const Sprite& s, float pixels) {
    Painter p(backend);
    const Quad q{Vec2{0, pixels}, Vec2{pixels, pixels}, Vec2{pixels, 0}, Vec2{0, 0}};
    p.DrawSprite(s, q, {pixels, pixels}, QuadUv{}, Color{1, 1, 1, 1});
  }
  std::string Key(int step) const { return Painter::TextureKey(*sprite, step); }
  World world;
  std::shared_ptr<const Sprite> sprite;
};

TEST_F(RasterQueueTest, ANewSizeIsDrawnFromANearbyTextureUntilTheSharpOneArrives) {
  QueuedBackend b;
  ASSERT_TRUE(b.ok());
  RasterQueue& queue = *b.rasterQueue();

  DrawAt(b, *sprite, 100);  // a small first picture is made at once
  ASSERT_NE(b.textures().Find(Key(0)), nullptr);

  const int step = Painter::ScaleStep(2.0f);
  queue.SetHeld(true);  // the job must still be waiting at the second picture
  DrawAt(b, *sprite, 200);
  DrawAt(b, *sprite, 200);  // asked again while waiting: still one job
  EXPECT_EQ(b.textures().Find(Key(step)), nullptr);
  EXPECT_TRUE(queue.Pending(Key(step)));

  queue.WaitIdle();
  EXPECT_EQ(queue.Collect(b.textures()), 1);  // the duplicate request made no second job
  DrawAt(b, *sprite, 200);
  const TextureCache::Entry* sharp = b.textures().Find(Key(step));
  ASSERT_NE(sharp, nullptr);
  EXPECT_GE(sharp->width, 200);
  EXPECT_FALSE(queue.Pending(Key(step)));
}

TEST_F(RasterQueueTest, ABigFirstPictureIsMadeSmallAtOnceAndSharpInTheBackground) {
  QueuedBackend b;
  ASSERT_TRUE(b.ok());
  const int step = Painter::ScaleStep(12.0f);
  DrawAt(b, *sprite, 1200);
  EXPECT_EQ(b.textures().Find(Key(step)), nullptr);
  ASSERT_EQ(b.textures().size(), 1u);  // the quick stand-in
  EXPECT_TRUE(b.rasterQueue()->Pending(Key(step)));

  b.rasterQueue()->WaitIdle();
  DrawAt(b, *sprite, 1200);
  const TextureCache::Entry* sharp = b.textures().Find(Key(step));
  ASSERT_NE(sharp, nullptr);
  EXPECT_GE(sharp->width, 1200);
}

TEST_F(RasterQueueTest, AWaitingJobGivesWayToTheSamePictureAtANewerSize) {
  QueuedBackend b;
  ASSERT_TRUE(b.ok());
  RasterQueue& queue = *b.rasterQueue();
  // A zoom asks for four sizes while the worker has started none of them.
  queue.SetHeld(true);
  queue.Request(Key(14), sprite->source(), 1800, 1800);
  queue.Request(Key(3), sprite->source(), 200, 200);
  queue.Request(Key(4), sprite->source(), 250, 250);
  queue.Request(Key(5), sprite->source(), 300, 300);
  EXPECT_FALSE(queue.Pending(Key(3)));
  EXPECT_FALSE(queue.Pending(Key(4)));
  EXPECT_TRUE(queue.Pending(Key(5)));
  queue.WaitIdle();
  EXPECT_EQ(queue.Collect(b.textures()), 1);
  EXPECT_EQ(b.textures().Find(Key(14)), nullptr);
  EXPECT_EQ(b.textures().Find(Key(3)), nullptr);
  EXPECT_EQ(b.textures().Find(Key(4)), nullptr);
  ASSERT_NE(b.textures().Find(Key(5)), nullptr);
  EXPECT_EQ(b.textures().Find(Key(5))->width, 300);
}

// Where there are no threads (the browser) the same jobs run on the frame-loop thread between
// frames: a draw still gets the stand-in first and the sharp picture a frame later.
TEST_F(RasterQueueTest, WithoutThreadsJobsRunBetweenFramesAndArriveTheSameWay) {
  BetweenFrames::SetActive(true);
  QueuedBackend b;
  BetweenFrames::SetActive(false);
  ASSERT_TRUE(b.ok());
  RasterQueue& queue = *b.rasterQueue();
  const int step = Painter::ScaleStep(2.0f);
  DrawAt(b, *sprite, 100);
  DrawAt(b, *sprite, 200);
  EXPECT_EQ(b.textures().Find(Key(step)), nullptr);
  EXPECT_TRUE(queue.Pending(Key(step)));

  queue.SetHeld(true);
  EXPECT_EQ(BetweenFrames::RunDue(1.0), 0u);  // a held queue starts nothing
  EXPECT_TRUE(queue.Pending(Key(step)));
  queue.SetHeld(false);
  EXPECT_EQ(BetweenFrames::RunDue(1.0), 1u);
  EXPECT_EQ(BetweenFrames::RunDue(1.0), 0u);
  DrawAt(b, *sprite, 200);
  const TextureCache::Entry* sharp = b.textures().Find(Key(step));
  ASSERT_NE(sharp, nullptr);
  EXPECT_GE(sharp->width, 200);
  EXPECT_FALSE(queue.Pending(Key(step)));
}

TEST_F(RasterQueueTest, PicturesForScreenshotsAreExactAndHugeOnesAreCapped) {
  SoftwareBackend b;
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.rasterQueue(), nullptr);
  DrawAt(b, *sprite, 1200);
  const TextureCache::Entry* e = b.textures().Find(Key(Painter::ScaleStep(12.0f)));
  ASSERT_NE(e, nullptr);
  EXPECT_GE(e->width, 1200);

  // Far past the screen's size a picture is stretched from a texture of at most 2048 pixels.
  DrawAt(b, *sprite, 6000);
  int widest = 0;
  for (int s = -10; s <= 40; ++s)
    if (const TextureCache::Entry* t = b.textures().Find(Key(s)))
      widest = std::max(widest, t->width);
  EXPECT_LE(widest, 2048);
  EXPECT_GE(widest, 1600);
}

}  // namespace
