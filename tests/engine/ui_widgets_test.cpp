// Widgets drawn and wired: image fills and colours, labels, bindings from content, dumps.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_loaders.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/font_library.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "ui_test_scene.h"

using namespace eng;
using namespace uitest;

namespace {

// Built from the path the compiler recorded for this source file, so the sprites and fonts are
// read from the source tree beside it, which must still be there when the tests run.
const std::string kData = (std::filesystem::path(__FILE__).parent_path() / "data").string();
// Layout sizes are in units of a 1080-high canvas while the tests read a 720-high picture, so one
// unit is two thirds of a pixel: 150 units come out as 100 pixels.
constexpr float kScale = 720.0f / 1080;

// Drops the alpha byte, so a comparison sees the colour alone: 0xff00ff00 becomes 0x00ff00.
std::uint32_t Rgb(std::uint32_t argb) {
  return argb & 0xffffff;
}

// Counts the pixels of a region that are (nearly) the given colour.
int CountColour(const SoftwareBackend& b, ScreenRect r, std::uint32_t rgb) {
  int n = 0;
  // The bounds are cut to whole pixels and the far edge is left out: a height of 66.67 gives rows
  // 0 to 65. Nothing clips the region here, so callers keep it within the picture.
  for (int y = int(r.min.y); y < int(r.max.y); ++y)
    for (int x = int(r.min.x); x < int(r.max.x); ++x) {
      const std::uint32_t p = b.PixelAt(x, y);
      auto near = [](std::uint32_t a, std::uint32_t b, int shift) {
        // A channel may be off by up to 39, so 0xff matches anything from 216 up. This lets in the
        // slightly blended pixels at the edges of letters, which an exact comparison would miss.
        return std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) < 40;
      };
      if (near(p, rgb, 16) && near(p, rgb, 8) && near(p, rgb, 0)) ++n;
    }
  return n;
}

// Gives each test a world of its own with one canvas. A test builds widgets under root, calls Draw
// and reads single pixels of the result, so expected positions are worked out by hand from the
// layout and kScale.
class UiPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fonts of the tests' own, which hold every character these labels use.
    FontLibrary::Get().SetFiles(FontLibrary::InFolder(kData + "/fonts"));
    // The loaders go in before a test body runs, because the bodies ask the world's assets for
    // sprites by paths relative to kData.
    InstallRenderLoaders(world, kData);
    world.EnsureSubsystem<UiSystem>();
  }
  // Every image becomes a child of root, in the order of the calls. That order matters where
  // images overlap: a later one is drawn over an earlier one. The returned pointer belongs to the
  // new object, not to the caller.
  Image* AddImage(const std::string& name, const RectSpec& layout, Color color) {
    auto* img = AddRect(world, name, root, layout)->AddComponent<Image>();
    img->color = color;
    return img;
  }
  // Draws the current state of the world once; a change made to a widget afterwards shows only
  // after another call. The result refers to the render system's own backend and is no copy, so
  // pixels wanted from one picture must be read before the next is drawn.
  SoftwareBackend& Draw() {
    auto& rs = world.EnsureSubsystem<RenderSystem>();
    SoftwareBackend* b = rs.pictureBackend();
    rs.DrawPicture(*b);
    b->Present();
    return *b;
  }
  // The order of these three members matters: canvas is created in world and root is taken from
  // canvas, and members are initialised in the order they are declared. All three exist before
  // SetUp runs.
  World world;
  Canvas* canvas = AddCanvas(world);
  Object* root = &canvas->object();
};

// A 300 x 150 bar at the canvas centre covers game pixels 540..740 x 310..410.
const RectSpec kBar{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150}};

TEST_F(UiPictureTest, AWideScreenShowsTheWorldBesideTheViewWhileTheLayoutStaysInIt) {
  // The world: a red block centred 100 game pixels left of the view, on a green sky.
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  // Green sky keeps the three outcomes apart: sky shows green, the block red, and a bar where
  // nothing is shown black.
  cam->backgroundColor = {0, 1, 0, 1};
  auto* block = world.CreateObject("Block")->AddComponent<SpriteRenderer>();
  std::string error;
  block->sprite = world.assets().Get<Sprite>("sprites/wide", error);  // 4 x 2 units, white
  ASSERT_TRUE(block->sprite) << error;
  block->color = {1, 0, 0, 1};
  // The view's centre is game pixel 640 and a unit is 72 pixels, so this is 740 pixels left of the
  // centre. Being 288 x 144 pixels, the block covers -244 to 44 across and 288 to 432 down.
  block->transform().setPosition({(-100.0f - 640) / 72, 0, 0});
  // The layout: a panel parked left of the view (as a window waiting to slide in), and a band
  // across the top of the view that is a backdrop.
  AddImage("Parked", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-1110, -300}, {150, 150}},
           {1, 1, 0, 1});
  // Anchored to both top corners, the band is as wide as its parent, and its 150 units make it 100
  // pixels high. The probes at y = 50 therefore hit its middle.
  Image* band = AddImage("Band", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150}}, {0, 0, 1, 1});
  band->bleed = true;
  auto& rs = world.EnsureSubsystem<RenderSystem>();
  // The size has to be set before the picture is drawn, since the pixels are read from that one
  // drawing.
  auto drawAt = [&](Vec2 size) -> SoftwareBackend& {
    rs.SetPictureSize(size);
    return Draw();
  };
  // Positions count from the view's left edge, so a negative x or one past 1280 lies beside the
  // view. The parked panel's centre is at 640 - 1110 * 2/3 = -100 across and 360 + 300 * 2/3 = 560
  // down, just where the second probe looks.
  struct Probe {
    Vec2 gamePixel;
    std::uint32_t rgb;
    const char* what;
  };
  // 1560 x 720: the view with 140 game pixels each side, all shown.
  const Probe filled[] = {
      {{-100, 360}, 0xff0000, "the world goes on left of the view"},
      {{-100, 560}, 0x00ff00, "a panel outside the view is not drawn beside it"},
      {{-100, 50}, 0x0000ff, "a backdrop reaches the screen's side"},
      {{1370, 50}, 0x0000ff, "and the other side"},
      {{1370, 360}, 0x00ff00, "the sky goes on right of the view"},
      {{640, 50}, 0x0000ff, "the band in the view"},
  };
  SoftwareBackend& wide = drawAt({1560, 720});
  // The view starts at column 140 of this picture, so the probe at -100 reads column 40 and the
  // one at 1370 reads column 1510.
  for (const Probe& p : filled)
    EXPECT_EQ(Rgb(wide.PixelAt(static_cast<int>(p.gamePixel.x) + 140,
                               static_cast<int>(p.gamePixel.y))),
              p.rgb)
        << p.what;
  // 2000 x 720 is wider than the widest view: 224 game pixels each side, bars past them.
  SoftwareBackend& wider = drawAt({2000, 720});
  // Here the view starts at column (2000 - 1280) / 2 = 360, and with 224 more pixels each side
  // columns 136 to 1863 are shown. Columns 50 and 1950 fall in the bars, while 260 and 160 do not.
  EXPECT_EQ(Rgb(wider.PixelAt(360 - 100, 360)), 0xff0000u) << "the world beside the view";
  EXPECT_EQ(Rgb(wider.PixelAt(50, 360)), 0x000000u) << "a bar past the widest view";
  EXPECT_EQ(Rgb(wider.PixelAt(50, 50)), 0x000000u) << "the backdrop stops at the widest view";
  EXPECT_EQ(Rgb(wider.PixelAt(1950, 50)), 0x000000u) << "on both sides";
  EXPECT_EQ(Rgb(wider.PixelAt(360 - 200, 50)), 0x0000ffu) << "but fills what is shown";
}

TEST_F(UiPictureTest, FilledImageShowsOnlyItsLeftPart) {
  Image* bar = AddImage("Bar", kBar, {0, 1, 0, 1});
  bar->type = ImageType::FilledHorizontal;
  bar->setFillAmount(0.25f);
  SoftwareBackend& b = Draw();
  // A quarter of the bar's 200 pixels is 50, so the fill runs from 540 to 590: 545 and 585 lie in
  // it and 600 lies past it.
  EXPECT_EQ(Rgb(b.PixelAt(545, 360)), 0x00ff00u) << "the left quarter is filled";
  EXPECT_EQ(Rgb(b.PixelAt(585, 360)), 0x00ff00u);
  EXPECT_EQ(Rgb(b.PixelAt(600, 360)), 0x000000u) << "beyond a quarter of 200 pixels";

  bar->setFillAmount(0);
  EXPECT_EQ(Rgb(Draw().PixelAt(545, 360)), 0x000000u) << "empty bar draws nothing";
  // Far above the range on purpose: the setter stores 1, and the bar is then painted up to its
  // right end at 740.
  bar->setFillAmount(7);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1) << "fill amounts are clamped";
  EXPECT_EQ(Rgb(Draw().PixelAt(735, 360)), 0x00ff00u);
  bar->type = ImageType::Simple;
  // As a filled image this would end at pixel 560, so green at 735 can only mean that the type is
  // what decides whether the amount counts.
  bar->setFillAmount(0.1f);
  EXPECT_EQ(Rgb(Draw().PixelAt(735, 360)), 0x00ff00u) << "a simple image ignores the fill";
}

TEST_F(UiPictureTest, SpriteImagesLaterSiblingsAndPressedButtonsDrawAsExpected) {
  auto* pic = AddImage("Pic", kBar, {1, 1, 1, 1});
  std::string error;
  pic->sprite = world.assets().Get<Sprite>("sprites/quadrants", error);
  // Over the right half of the picture, a half-transparent white veil.
  AddImage("Veil", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {150, 150}}, {1, 1, 1, 0.5f});
  SoftwareBackend& b = Draw();
  // The stretched sprite is divided at 640 across and 360 down, and the veil starts at 640. Both
  // points at x = 560 therefore show bare quadrants.
  EXPECT_EQ(Rgb(b.PixelAt(560, 330)), 0xff0000u) << "top-left of the stretched sprite";
  EXPECT_EQ(Rgb(b.PixelAt(560, 390)), 0x0000ffu) << "bottom-left";
  const std::uint32_t veiled = b.PixelAt(720, 390);  // yellow under the veil
  // Half white over yellow leaves red at 255 and lifts blue from 0 to 127.5. The tolerance of 2
  // allows for either rounding.
  EXPECT_NEAR((veiled >> 16) & 0xff, 255, 2);
  EXPECT_NEAR(veiled & 0xff, 128, 2);

  // Anchored at the bottom-left corner and 100 pixels square, the key covers 0 to 100 across and
  // 620 to 720 down. The point (50, 670) is its centre, for both the pointer and the pixel checks.
  auto* key = AddImage("Key", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {150, 150}}, {1, 1, 1, 1});
  auto* button = key->object().AddComponent<Button>();
  EXPECT_EQ(Rgb(Draw().PixelAt(50, 670)), 0xffffffu);
  auto& ui = world.EnsureSubsystem<UiSystem>();
  // The pointer takes the same top-left based pixels as PixelAt. The press only changes the
  // button's state; the tint appears in the picture drawn next.
  ui.PointerDown({50, 670});
  EXPECT_EQ(Rgb(Draw().PixelAt(50, 670)), 0xc7c7c7u) << "pressed tint";
  // Let go first, so that the next picture shows the unusable look by itself and not a button
  // still held down.
  ui.PointerUp({50, 670});
  button->interactable = false;
  // The grey 0xc7 is 199, and half of it over a black background is 99, which is 0x63.
  EXPECT_EQ(Rgb(Draw().PixelAt(50, 670)), 0x636363u) << "unusable: grey at half alpha over black";
  EXPECT_EQ(key->color, (Color{1, 1, 1, 1})) << "the tint never changes the image's own colour";
}

TEST_F(UiPictureTest, LabelsDrawInTheirColourWhereTheirAlignmentPutsThem) {
  // A 600 x 100 box across the top-left, text in the left half; another box, right-aligned.
  auto* left = AddRect(world, "Left", root, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 100}})
                   ->AddComponent<Text>();
  left->text = "Score 1234";
  left->fontSize = 60;
  left->color = {1, 1, 0, 1};
  left->alignment = TextAlignment::MiddleLeft;
  auto* right = AddRect(world, "Right", root, {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {600, 100}})
                    ->AddComponent<Text>();
  right->text = "高度 km";  // CJK letters come from the fallback font
  right->fontSize = 60;
  right->color = {0, 1, 1, 1};
  right->alignment = TextAlignment::BottomRight;
  right->bold = true;
  SoftwareBackend& b = Draw();
  // In pixels the boxes are 400 wide and about 67 high, so the first label must keep to columns
  // below 400 and the second to columns from 880 on.
  const float box = 600 * kScale, tall = 100 * kScale;
  // A count above a threshold is used here instead of single pixels, because the exact shapes of
  // the letters depend on the font.
  EXPECT_GT(CountColour(b, {{0, 0}, {box / 2, tall}}, 0xffff00), 200) << "left text";
  EXPECT_EQ(CountColour(b, {{box, 0}, {1280, 720}}, 0xffff00), 0) << "nothing outside its box";
  EXPECT_GT(CountColour(b, {{1280 - box / 2, 720 - tall}, {1280, 720}}, 0x00ffff), 200)
      << "right text";
  EXPECT_EQ(CountColour(b, {{0, 0}, {1280 - box, 720}}, 0x00ffff), 0);

  // Fading a label reuses its texture; a new text makes a new one.
  const std::size_t textures = b.textures().size();
  left->color.a = 0.5f;
  Draw();
  EXPECT_EQ(b.textures().size(), textures);
  left->text = "Score 1235";
  Draw();
  // One more, not the same number: the texture of the old text is still counted right after the
  // redraw.
  EXPECT_EQ(b.textures().size(), textures + 1);
}

TEST_F(UiPictureTest, CameraCanvasesDrawOnlyWithTheirCameraAndUnderOverlays) {
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  cam->backgroundColor = {0, 0, 0, 1};
  Canvas* hud = AddCanvas(world, "Hud");
  hud->renderCamera = cam;
  hud->sortingOrder = 10;  // higher, but still under every overlay
  AddRect(world, "HudImage", &hud->object(), kBar)->AddComponent<Image>()->color = {1, 0, 0, 1};
  AddImage("Overlay", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {150, 150}}, {0, 0, 1, 1});
  auto& ui = world.EnsureSubsystem<UiSystem>();
  // The list runs from back to front. The canvas with a camera comes first in spite of its order
  // of 10, because orders do not lift it over a canvas without one.
  EXPECT_EQ(ui.DrawOrder(), (std::vector<Canvas*>{hud, canvas}));
  SoftwareBackend& b = Draw();
  // The red image spans 540 to 740 and the blue one 640 to 740, so 560 shows red alone and 720
  // shows which of the two is on top.
  EXPECT_EQ(Rgb(b.PixelAt(560, 360)), 0xff0000u);
  EXPECT_EQ(Rgb(b.PixelAt(720, 360)), 0x0000ffu);
  // Disabling the camera takes its canvas out of the drawing order, and the pixel that was red
  // turns black because nothing else covers it.
  cam->SetEnabled(false);
  EXPECT_EQ(ui.DrawOrder(), (std::vector<Canvas*>{canvas}));
  EXPECT_EQ(Rgb(Draw().PixelAt(560, 360)), 0x000000u);
}

TEST_F(UiPictureTest, ScreenshotOfAMenuLikeScreen) {
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  cam->backgroundColor = {0.45f, 0.75f, 0.95f, 1};
  std::string error;
  auto* bird = world.CreateObject("Bird")->AddComponent<SpriteRenderer>();
  bird->sprite = world.assets().Get<Sprite>("sprites/bird", error);
  bird->transform().setLocalScale({2.5f, 2.5f, 1});
  auto* title = AddRect(world, "Title", root, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 160}})
                    ->AddComponent<Text>();
  title->text = "SKYBIRD";
  title->fontSize = 120;
  title->bold = true;
  title->alignment = TextAlignment::MiddleCenter;
  auto* sub = AddRect(world, "Sub", root, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -200}, {0, 80}})
                  ->AddComponent<Text>();
  sub->text = "Level 5 · 25 km · 等级 五";
  sub->fontSize = 48;
  sub->color = {0.1f, 0.1f, 0.3f, 1};
  sub->alignment = TextAlignment::MiddleCenter;
  auto* barBack =
      AddImage("BarBack", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 120}, {800, 60}}, {0, 0, 0, 0.4f});
  auto* bar = AddRect(world, "Fill", &barBack->object(), Fill())->AddComponent<Image>();
  bar->color = {1, 0.6f, 0, 1};
  bar->type = ImageType::FilledHorizontal;
  bar->setFillAmount(0.6f);
  auto* play =
      AddImage("Play", {{1, 0}, {1, 0}, {1, 0}, {-60, 60}, {300, 120}}, {0.2f, 0.7f, 0.3f, 1});
  auto* playText = AddRect(world, "Label", &play->object(), Fill())->AddComponent<Text>();
  playText->text = "PLAY";
  playText->fontSize = 56;
  playText->bold = true;
  playText->alignment = TextAlignment::MiddleCenter;
  const std::string path =
      (std::filesystem::temp_directory_path() / "skybird_ui_screenshot.png").string();
  // Only the writing of the file is checked, not what it shows. The picture stays in the temporary
  // folder under a fixed name, where the next run writes it again.
  ASSERT_TRUE(world.EnsureSubsystem<RenderSystem>().Screenshot(path));
}

// --- Bindings ----------------------------------------------------------------------------------

class Target : public Component {
 public:
  // The operations cover three ways of being called: without an argument, with one given in the
  // content, and with one that the widget supplies itself.
  void Hit() { ++hits; }
  void Add(int n) { total += n; }
  void SetFlag(bool v) { flags.push_back(v); }
  int hits = 0;
  int total = 0;
  // Keeps every value in the order received, so a test can check the sequence and not just the
  // last state.
  std::vector<bool> flags;
};
// Constructed before main, so the type is known by name when the tests start. Content has to use
// the registered name "UiTestTarget", not the name of the class.
const TypeRegistration<Target> kTarget("UiTestTarget", [](auto& t) {
  t.op("Hit", &Target::Hit);
  t.op("Add", &Target::Add);
  t.op("SetFlag", &Target::SetFlag);
});

// Resolves paths the way content does, within one world.
class WorldReader : public PlainReader {
 public:
  explicit WorldReader(World& w) : world_(w) {}
  // The result is looked up when a binding is read, so the object must already exist in the world
  // at that moment.
  Object* FindObject(const std::string& path) override { return world_.FindByPath(path); }

 private:
  // Borrowed, not owned: a reader must not be used after its world is gone.
  World& world_;
};

TEST(UiBindingTest, ContentBindingsAreCheckedWhenReadAndCalledByName) {
  World world;
  auto* target = world.CreateObject("Game")->AddComponent<Target>();
  auto* button = world.CreateObject("Btn")->AddComponent<Button>();
  // The test goes through the registered field, the way content reaches it, and not through a C++
  // member of Button.
  const FieldInfo* onClick = TypeRegistry::Get().Find("Button")->field("onClick");
  WorldReader reader(world);
  ASSERT_TRUE(onClick->set(
      *button, Json::parse(R"([{"object": "Game", "component": "UiTestTarget", "operation": "Hit"},
                                           {"object": "Game", "component": "UiTestTarget", "operation": "Add", "args": [5]}])"),
      reader));
  button->Click();
  button->Click();
  // Each click runs both bindings in the list, so two clicks give 2 hits and 5 + 5 = 10 in total.
  EXPECT_EQ(target->hits, 2);
  EXPECT_EQ(target->total, 10);
  EXPECT_EQ(onClick->get(*button)[1]["object"], "Game") << "dumps write the binding back";

  struct Bad {
    const char* json;
    const char* complaint;
  };
  // Each row breaks one thing: the object, the type, the component on that object, the operation,
  // the number of arguments, a missing member or the kind of JSON. A lone object is itself
  // acceptable, as the toggle test shows, so the absent list is not what fails.
  const Bad bad[] = {
      {R"({"object": "Nobody", "component": "UiTestTarget", "operation": "Hit"})", "no object"},
      {R"({"object": "Game", "component": "NoSuchType", "operation": "Hit"})", "no component type"},
      {R"({"object": "Btn", "component": "UiTestTarget", "operation": "Hit"})",
       "has no UiTestTarget"},
      {R"({"object": "Game", "component": "UiTestTarget", "operation": "Jump"})", "no operation"},
      {R"({"object": "Game", "component": "UiTestTarget", "operation": "Add", "args": [1, 2]})",
       "takes 1"},
      {R"({"object": "Game", "operation": "Hit"})", "\"component\""},
      {R"("Game.Hit")", "expected"},
  };
  for (const Bad& b : bad) {
    // A new reader for each row, so the first error in it belongs to this row and not to an
    // earlier one.
    WorldReader r(world);
    EXPECT_FALSE(onClick->set(*button, Json::parse(b.json), r)) << b.json;
    ASSERT_FALSE(r.errors.empty()) << b.json;
    EXPECT_NE(r.errors.front().find(b.complaint), std::string::npos) << r.errors.front();
  }
  button->Click();
  // Up from 2 by one click, although seven values were refused in between.
  EXPECT_EQ(target->hits, 3) << "a rejected value leaves the old bindings";

  // The target going away is logged at the click, not a crash.
  world.Destroy(&target->object());
  // From here on target must not be touched, since its object has been destroyed; what follows
  // looks at the log alone.
  world.Frame(1.0 / 60);
  Log::Clear();
  button->Click();
  // Two lines because the button still has two bindings and each reports its missing target. The
  // assertion stops the test before Lines()[0] is read from an empty log.
  ASSERT_EQ(Log::Lines().size(), 2u);
  EXPECT_NE(Log::Lines()[0].find("gone"), std::string::npos);
}

TEST(UiBindingTest, ToggleGivesItsNewStateToOneArgumentOperations) {
  World world;
  auto* target = world.CreateObject("Settings")->AddComponent<Target>();
  auto* toggle = world.CreateObject("Music")->AddComponent<Toggle>();
  WorldReader reader(world);
  ASSERT_TRUE(
      TypeRegistry::Get()
          .Find("Toggle")
          ->field("onValueChanged")
          ->set(
              *toggle,
              Json::parse(
                  R"({"object": "Settings", "component": "UiTestTarget", "operation": "SetFlag"})"),
              reader));
  toggle->Click();
  toggle->Click();
  // The binding names no arguments, so the values come from the toggle. It starts switched on,
  // hence false after the first click and true after the second.
  EXPECT_EQ(target->flags, (std::vector<bool>{false, true}));
}

TEST(UiDumpTest, WidgetAndCameraStateIsInTheDump) {
  World world;
  Object* o = world.CreateObject("W");
  auto* text = o->AddComponent<Text>();
  auto* image = o->AddComponent<Image>();
  auto* button = o->AddComponent<Button>();
  auto* cam = o->AddComponent<Camera>();
  text->text = "42";
  image->color = {1, 0, 0, 0.5f};
  image->setFillAmount(0.3f);
  button->interactable = false;
  cam->orthographicSize = 3.5f;
  // An unknown field gives a null value, which then fails the comparison. The type has to be
  // registered, because its lookup is used without a check.
  auto get = [](Component& c, const char* type, const char* field) {
    const FieldInfo* f = TypeRegistry::Get().Find(type)->field(field);
    return f ? f->get(c) : Json();
  };
  EXPECT_EQ(get(*text, "Text", "text"), "42");
  // These values can be compared exactly because a float holds 0.5 without rounding. The 0.3 below
  // cannot be held exactly, which is why it gets a tolerance.
  EXPECT_EQ(get(*image, "Image", "color"), Json::array({1, 0, 0, 0.5}));
  EXPECT_NEAR(get(*image, "Image", "fillAmount").get<float>(), 0.3f, 1e-6f);
  EXPECT_EQ(get(*button, "Button", "interactable"), false);
  EXPECT_EQ(get(*cam, "Camera", "orthographicSize"), 3.5);
  // Content writes the fill through the clamping setter too.
  PlainReader r;
  TypeRegistry::Get().Find("Image")->field("fillAmount")->set(*image, 4, r);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
}

}  // namespace
