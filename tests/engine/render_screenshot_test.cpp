// Pictures drawn in memory: sprites from SVG files, their colours and sizes, placeholders, PNGs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_loaders.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

const std::string kData = (std::filesystem::path(__FILE__).parent_path() / "data").string();

// Drops the top byte, alpha, so colours compare as plain 0xRRGGBB whatever alpha the backend
// stored.
std::uint32_t Rgb(std::uint32_t argb) {
  return argb & 0xffffff;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty world, one
// camera and an opaque black background; a pixel no sprite covers reads 0x000000.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRenderLoaders(world, kData);
    auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
  }
  // A name that can't be loaded still gives a placeholder here, because the fixture's loaders
  // aren't strict; the colour and size checks in the tests are what tell it from the real sprite.
  // The check is EXPECT because ASSERT needs a function returning void.
  SpriteRenderer* Add(const std::string& sprite, Vec3 pos, Vec3 scale = {1, 1, 1}) {
    Object* o = world.CreateObject(sprite);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    auto* r = o->AddComponent<SpriteRenderer>();
    std::string error;
    r->sprite = world.assets().Get<Sprite>(sprite, error);
    EXPECT_TRUE(r->sprite) << error;
    return r;
  }
  // Draws the world as it stands now, so set up objects, tints and camera first. Present comes
  // before any PixelAt. The backend comes from the world's render system and isn't the caller's to
  // free.
  SoftwareBackend& Draw() {
    auto& rs = world.EnsureSubsystem<RenderSystem>();
    SoftwareBackend* b = rs.pictureBackend();
    rs.DrawPicture(*b);
    b->Present();
    return *b;
  }
  World world;
};

TEST_F(PictureTest, SvgSpriteLandsUprightWithItsOwnColoursAndMirrorsWhenFlipped) {
  // One unit square (100 px at 100 px per unit) is 72 game pixels at camera size 5.
  Add("sprites/quadrants", {0, 0, 0});
  auto* flipped = Add("sprites/quadrants", {-4, 0, 0});
  flipped->flipX = true;
  auto* mirrored = Add("sprites/quadrants", {4, 0, 0}, {1, -1, 1});  // upside down
  (void)mirrored;
  SoftwareBackend& b = Draw();
  // The sprite spans 36 pixels each way from the centre, so 18 lands in the middle of a quadrant,
  // clear of the seams and edges where colours blend.
  const int c = 640, m = 360, q = 18;  // centre and a quarter of the side
  EXPECT_EQ(Rgb(b.PixelAt(c - q, m - q)), 0xff0000u) << "top-left red";
  EXPECT_EQ(Rgb(b.PixelAt(c + q, m - q)), 0x00ff00u) << "top-right green";
  EXPECT_EQ(Rgb(b.PixelAt(c - q, m + q)), 0x0000ffu) << "bottom-left blue";
  EXPECT_EQ(Rgb(b.PixelAt(c + q, m + q)), 0xffff00u) << "bottom-right yellow";
  // The top edge is at 360 - 36 = 324, so this samples row 320, four pixels clear of it.
  EXPECT_EQ(Rgb(b.PixelAt(c, m - 40)), 0x000000u) << "background just above";
  // Four units left at 72 pixels each: 640 - 288 = 352, the centre of the flipped sprite.
  const int l = c - 4 * 72;
  EXPECT_EQ(Rgb(b.PixelAt(l - q, m - q)), 0x00ff00u) << "flipX puts green at the top-left";
  const int r = c + 4 * 72;
  EXPECT_EQ(Rgb(b.PixelAt(r - q, m - q)), 0x0000ffu) << "negative y scale puts blue on top";
}

TEST_F(PictureTest, TintMultipliesAndAlphaBlendsOverTheBackground) {
  // Replaces the fixture's black so that what shows through the half-transparent sprite can be
  // measured.
  world.EnsureSubsystem<RenderSystem>().mainCamera()->backgroundColor = {0, 0, 1, 1};
  auto* s = Add("sprites/wide", {0, 0, 0});
  s->color = {1, 0, 0, 0.5f};
  SoftwareBackend& b = Draw();
  const std::uint32_t p = b.PixelAt(640, 360);
  // Alpha 0.5 gives 0.5 * 255 = 127.5 of the tint's red, and leaves the same share of the blue
  // background. The margin of 2 absorbs rounding either way.
  EXPECT_NEAR((p >> 16) & 0xff, 128, 2) << "half red";
  EXPECT_NEAR(p & 0xff, 127, 2) << "half the blue behind";
  EXPECT_EQ((p >> 8) & 0xff, 0u);
}

TEST_F(PictureTest, LaterSortingOrderIsDrawnOnTop) {
  auto* top = Add("sprites/wide", {0, 0, 0});
  top->sortingOrder = 1;
  top->color = {0, 1, 0, 1};
  // Added second as well, so neither the order of creation nor depth could put the green one on
  // top; only sortingOrder can.
  auto* under = Add("sprites/wide", {0, 0, -5});  // nearer, but a lower order
  under->color = {1, 0, 0, 1};
  EXPECT_EQ(Rgb(Draw().PixelAt(640, 360)), 0x00ff00u);
}

TEST_F(PictureTest, SpriteSizesComeFromPixelsPerUnitInTheFileOrItsSidecar) {
  std::string error;
  auto quad = world.assets().Get<Sprite>("sprites/quadrants", error);
  // A name works with its extension too; the others leave it off.
  auto wide = world.assets().Get<Sprite>("sprites/wide.svg", error);  // data-pixels-per-unit="50"
  auto tall = world.assets().Get<Sprite>("sprites/tall", error);  // tall.json: 200, pivot at foot
  ASSERT_TRUE(quad && wide && tall);
  EXPECT_EQ(quad->worldSize(), Vec2(1, 1));
  // World size is pixels divided by pixels per unit, so 4 x 2 units at 50 means a picture of 200 x
  // 100 pixels.
  EXPECT_EQ(wide->worldSize(), Vec2(4, 2));
  EXPECT_EQ(tall->worldSize(), Vec2(0.5f, 2));
  EXPECT_EQ(tall->pivot(), Vec2(0.5f, 0));
  // The pivot is where the object's position lands: the foot of the tall sprite sits on it.
  auto* r = Add("sprites/tall", {0, 0, 0});
  const Quad q = r->ScreenCorners(*world.EnsureSubsystem<RenderSystem>().mainCamera());
  // Corner 0 is bottom-left and corner 3 top-left. With the pivot at the foot, the bottom sits at
  // the object's 360 and the top two units higher, at 360 - 144 = 216.
  EXPECT_FLOAT_EQ(q[0].y, 360);
  EXPECT_FLOAT_EQ(q[3].y, 360 - 2 * 72);
}

TEST(BitmapSpriteTest, PngSpritesLoadWithTheirSidecarAndDrawTheirPixels) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "skybird_png_sprites";
  fs::create_directories(dir / "sprites");
  // 4 x 2 pixels at the sidecar's 2 pixels per unit make 2 x 1 units, or 144 x 72 on screen.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "sprites" / "dot.png").c_str()), 0);
  SDL_FreeSurface(s);
  // The temporary stream closes at the end of this statement, so the sidecar is fully written
  // before the loader reads it.
  std::ofstream(dir / "sprites" / "dot.json") << R"({"pixelsPerUnit": 2})";

  World world;
  InstallRenderLoaders(world, dir.string());
  world.CreateObject("Cam")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
  auto* r = world.CreateObject("Dot")->AddComponent<SpriteRenderer>();
  std::string error;
  r->sprite = world.assets().Get<Sprite>("sprites/dot", error);
  // The placeholder check matters: a failed load would also give a non-null sprite.
  ASSERT_TRUE(r->sprite && !r->sprite->placeholder()) << error;
  EXPECT_EQ(r->sprite->worldSize(), Vec2(2, 1));
  auto& rs = world.EnsureSubsystem<RenderSystem>();
  rs.DrawPicture(*rs.pictureBackend());
  rs.pictureBackend()->Present();
  // The sprite reaches 72 pixels to the side and 36 down, so (60, 30) is just inside and 80 to the
  // right is just outside. 0xc8 is the 200 it was filled with.
  EXPECT_EQ(Rgb(rs.pictureBackend()->PixelAt(640 + 60, 360 + 30)), 0x00c800u);
  EXPECT_EQ(Rgb(rs.pictureBackend()->PixelAt(640 + 80, 360)), 0x000000u) << "2 x 1 units";
  fs::remove_all(dir);
}

TEST_F(PictureTest, MissingOrBrokenSpritesDrawAMagentaPlaceholderAndLogOnce) {
  // The test counts all lines in the log, so anything written earlier has to go first.
  Log::Clear();
  std::string error;
  auto missing = world.assets().Get<Sprite>("sprites/nothing_here", error);
  auto again = world.assets().Get<Sprite>("sprites/nothing_here", error);
  auto broken = world.assets().Get<Sprite>("sprites/broken", error);
  ASSERT_TRUE(missing && broken);
  EXPECT_TRUE(missing->placeholder());
  EXPECT_TRUE(broken->placeholder());
  EXPECT_EQ(Log::Lines().size(), 2u) << "one line per bad name, not per use";
  auto* o = world.CreateObject("X");
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = missing;
  EXPECT_EQ(Rgb(Draw().PixelAt(640, 360)), 0xff00ffu);

  // The content check wants the failure itself, not a stand-in.
  World strictWorld;
  InstallRenderLoaders(strictWorld, kData, /*strict=*/true);
  EXPECT_FALSE(strictWorld.assets().Get<Sprite>("sprites/broken", error));
  EXPECT_NE(error.find("broken"), std::string::npos);
}

TEST_F(PictureTest, ScreenshotWritesTheCurrentPictureAsAGameViewSizedPng) {
  Add("sprites/bird", {-2, 0, 0}, {2, 2, 1});
  Add("sprites/quadrants", {3, 1, 0}, {1.5f, 1.5f, 1})->transform().setEulerAngles({0, 0, 30});
  Add("sprites/bird", {3, -2.5f, 0})->transform().setEulerAngles({0, 60, 0});
  const std::string path =
      (std::filesystem::temp_directory_path() / "skybird_render_screenshot.png").string();
  // Without this, a picture left by an earlier run could be loaded and hide a failed write.
  std::filesystem::remove(path);
  ASSERT_TRUE(world.EnsureSubsystem<RenderSystem>().Screenshot(path));
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 1280);
  EXPECT_EQ(png->h, 720);
  SDL_FreeSurface(png);
  // A path that can't be written is reported through the return value.
  EXPECT_FALSE(world.EnsureSubsystem<RenderSystem>().Screenshot("/no/such/dir/x.png"));
}

// A step n stands for a scale of 1.25^n, and ScaleStep picks the smallest n that is at least the
// scale asked. So 1.3 needs step 2 (1.5625), since step 1 gives only 1.25.
TEST(PainterTest, VectorSpritesAreRasterisedInStepsOfAQuarter) {
  EXPECT_EQ(Painter::ScaleStep(1), 0);
  EXPECT_EQ(Painter::ScaleStep(1.2f), 1);
  EXPECT_EQ(Painter::ScaleStep(1.25f), 1);
  EXPECT_EQ(Painter::ScaleStep(1.3f), 2);
  EXPECT_EQ(Painter::ScaleStep(0.5f), -3);  // 1.25^-3 = 0.512, never below the size asked
  for (float s : {0.07f, 0.5f, 1.0f, 3.3f, 17.0f}) {
    // Together the two bounds say the texture is never too small, and that one step lower would
    // be. For 3.3, step 6 gives about 3.81, while step 5 gives about 3.05. The slight slack is for
    // float rounding.
    EXPECT_GE(Painter::StepScale(Painter::ScaleStep(s)) * 1.0001f, s);
    EXPECT_LT(Painter::StepScale(Painter::ScaleStep(s)), s * 1.2501f);
  }
}

TEST(SpriteSizeTest, ASpriteTakesTheSizeItsFileDeclaresOrElseTheRasterisersOwn) {
  struct Case {
    const char* svg;
    Vec2 size;
  };
  // Closes the svg element that each case's header opens.
  const char* body = "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
  for (const Case& c : {
           Case{R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="230">)", {300, 230}},
           Case{R"(<svg xmlns="http://www.w3.org/2000/svg" width="12.5px" height="40px">)",
                {12.5f, 40}},
           // Only a viewBox: the rasteriser works the size out.
           Case{R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 40">)", {50, 40}},
       }) {
    std::string error;
    auto sprite = Sprite::FromSvg("case", std::string(c.svg) + body, 0, error);
    ASSERT_TRUE(sprite) << c.svg << ": " << error;
    EXPECT_FLOAT_EQ(sprite->pixelSize().x, c.size.x) << c.svg;
    EXPECT_FLOAT_EQ(sprite->pixelSize().y, c.size.y) << c.svg;
    // Loaded for its size alone (a replay that never draws), it is just as large.
    auto sized =
        Sprite::FromSvg("case", std::string(c.svg) + body, 0, error, Sprite::SvgCheck::SizeOnly);
    ASSERT_TRUE(sized) << c.svg << ": " << error;
    EXPECT_EQ(sized->pixelSize(), sprite->pixelSize()) << c.svg;
    EXPECT_EQ(sized->worldSize(), sprite->worldSize()) << c.svg;
    // Rasterising at twice the declared size, such as 25 x 80 for 12.5 x 40, shows that the
    // picture follows the size asked. The caller frees the surface.
    SDL_Surface* full =
        sprite->Rasterise(static_cast<int>(c.size.x * 2), static_cast<int>(c.size.y * 2));
    ASSERT_NE(full, nullptr);
    EXPECT_NEAR(full->w, c.size.x * 2, 1) << c.svg;
    SDL_FreeSurface(full);
  }
}

// The shipped sprites are as large read for their sizes alone as drawn, so a replay that never
// draws has the same colliders and layout as the game.
TEST(SpriteSizeTest, EveryShippedSpriteHasOneSizeWhetherDrawnOrNot) {
  const std::string content = SKYBIRD_TEST_CONTENT_DIR;
  // Separate worlds keep the two ways of loading apart, so neither can hand the other an asset it
  // has already loaded.
  World drawn, sized;
  InstallRenderLoaders(drawn, content);
  InstallRenderLoaders(sized, content, /*strict=*/false, /*pictures=*/false);
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(content + "/sprites")) {
    // Skips the sidecars and other files that sit beside the pictures.
    if (entry.path().extension() != ".svg") continue;
    // Turns a path into an asset name: relative to the content folder, without extension and with
    // forward slashes, as in sprites/bird.
    const std::string name =
        std::filesystem::relative(entry.path(), content).replace_extension().generic_string();
    SCOPED_TRACE(name);
    std::string error;
    const Asset<Sprite> a = drawn.assets().Get<Sprite>(name, error);
    const Asset<Sprite> b = sized.assets().Get<Sprite>(name, error);
    ASSERT_TRUE(a && b) << error;
    // Two placeholders could agree on size and pivot, so the comparisons below mean something only
    // for a sprite that really loaded.
    EXPECT_FALSE(a->placeholder());
    // Compared exactly, with no tolerance, because a small difference would already make a
    // replay's colliders differ from the game's.
    EXPECT_EQ(a->worldSize(), b->worldSize());
    EXPECT_EQ(a->pivot(), b->pivot());
    ++count;
  }
  // Keeps the test from passing on an empty or wrong folder, where the loop would check nothing.
  EXPECT_GT(count, 100);
}

}  // namespace
