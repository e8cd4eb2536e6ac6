// Pointer input on the UI: what a press hits, when a click happens, scrolling by drag and wheel.
#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "engine/ui/blocker.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "ui_test_scene.h"

using namespace eng;
using namespace uitest;

namespace {

// Game pixels per canvas unit on the 1280 x 720 game view.
constexpr float kScale = 720.0f / 1080;
// Turns canvas units from the centre, y up, into game pixels from the top left, y down: {0, 200}
// gives (640, 226.7).
Vec2 Px(Vec2 canvasFromCentre) {
  return Vec2(640, 360) + Vec2(1, -1) * canvasFromCentre * kScale;
}

class UiInputTest : public ::testing::Test {
 protected:
  // An empty layout stands for the RectSpec defaults, which the tests here rely on as a 100 x 100
  // rectangle at the parent's centre.
  Button* AddButton(const std::string& name, Object* parent, const RectSpec& layout) {
    Object* o = AddRect(world, name, parent, layout);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->clicked.Add(b, name, [this, name] { clicks.push_back(name); });
    return b;
  }
  /// A press and release at one point.
  void Tap(Vec2 p) {
    ui.PointerDown(p);
    ui.PointerUp(p);
  }
  // Members initialise in this order, so world must stay first: ui and canvas are made from it,
  // and root from canvas.
  World world;
  UiSystem& ui = world.EnsureSubsystem<UiSystem>();
  Canvas* canvas = AddCanvas(world);
  Object* root = &canvas->object();
  std::vector<std::string> clicks;
};

TEST_F(UiInputTest, TopmostWidgetTakesThePressAndABlockerSwallowsWhatIsUnderIt) {
  Button* under = AddButton("Under", root, {});
  EXPECT_EQ(ui.HitTest(Px({0, 0})), under);
  EXPECT_EQ(ui.HitTest(Px({60, 0})), nullptr) << "outside the 100 x 100 button";

  // A pop-up: a blocker over the whole screen, with its own button drawn above it.
  Object* popup = world.CreateObject("Popup", root);
  auto* blocker = AddRect(world, "Shade", popup, Fill())->AddComponent<Blocker>();
  Button* ok =
      AddButton("Ok", popup, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {100, 100}});
  // Popup was added after Under, so what it holds is drawn above Under. Ok spans y 150 to 250 and
  // leaves the centre to the blocker.
  EXPECT_EQ(ui.HitTest(Px({0, 0})), blocker) << "the button under the pop-up";
  EXPECT_EQ(ui.HitTest(Px({700, -300})), blocker) << "empty screen: the world must not get it";
  EXPECT_EQ(ui.HitTest(Px({0, 200})), ok);
  // Both calls return true although no button is hit: that is how the caller learns that the press
  // belongs to the UI and not to the world behind it.
  EXPECT_TRUE(ui.PointerDown(Px({0, 0})));
  EXPECT_TRUE(ui.PointerUp(Px({0, 0})));
  Tap(Px({0, 200}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ok"}));

  // Closing the pop-up frees what was under it.
  popup->SetActive(false);
  EXPECT_EQ(ui.HitTest(Px({0, 0})), under);
  EXPECT_EQ(ui.HitTest(Px({700, -300})), nullptr);
  // The pop-up is shown again with only the Blocker component switched off, so this tests the
  // component's own flag rather than the active state of its object.
  blocker->SetEnabled(false);
  popup->SetActive(true);
  EXPECT_EQ(ui.HitTest(Px({0, 0})), under) << "a disabled blocker blocks nothing";
}

TEST_F(UiInputTest, LaterCanvasesAndLaterSiblingsAreOnTop) {
  Button* first = AddButton("First", root, {});
  Button* second = AddButton("Second", root, {});
  EXPECT_EQ(ui.HitTest(Px({0, 0})), second);
  Canvas* front = AddCanvas(world, "Front");
  Button* onFront = AddButton("OnFront", &front->object(), {});
  EXPECT_EQ(ui.HitTest(Px({0, 0})), onFront);
  // At equal order the canvas made later is in front; a lower sortingOrder outranks that and puts
  // Front behind the first canvas.
  front->sortingOrder = -1;
  EXPECT_EQ(ui.HitTest(Px({0, 0})), second);
  // A disabled component and an inactive object both drop out of the hit test, each uncovering the
  // next widget down: Second gives way to First, and First to OnFront.
  second->SetEnabled(false);
  EXPECT_EQ(ui.HitTest(Px({0, 0})), first);
  first->object().SetActive(false);
  EXPECT_EQ(ui.HitTest(Px({0, 0})), onFront);
}

TEST_F(UiInputTest, ClickNeedsPressAndReleaseOnTheSameUsableButton) {
  Button* a =
      AddButton("A", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, 0}, {100, 100}});
  AddButton("B", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {100, 100}});
  const Vec2 onA = Px({-100, 0}), onB = Px({100, 0});

  ui.PointerDown(onA);
  EXPECT_TRUE(a->pressed());
  ui.PointerMove(onB);
  EXPECT_FALSE(a->pressed()) << "the press tint follows the pointer";
  ui.PointerUp(onB);
  EXPECT_TRUE(clicks.empty()) << "pressed on A, released on B";

  // The pointer travels 200 canvas units to A and back, yet the click counts: with no scroll view
  // around the button, distance alone does not turn the press into a drag.
  ui.PointerDown(onB);
  ui.PointerMove(onA);
  ui.PointerMove(onB);  // wandering off and back still counts
  ui.PointerUp(onB);
  EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));

  EXPECT_FALSE(ui.PointerUp(onA)) << "a release with no press is not the UI's";
  EXPECT_EQ(clicks.size(), 1u);

  a->interactable = false;
  EXPECT_EQ(ui.HitTest(onA), a) << "an unusable button is still in the way";
  EXPECT_TRUE(ui.PointerDown(onA));
  EXPECT_FALSE(a->pressed());
  ui.PointerUp(onA);
  EXPECT_EQ(clicks.size(), 1u) << "but does nothing";

  // A press that is cancelled (app sent to the background) clicks nothing.
  a->interactable = true;
  ui.PointerDown(onA);
  // Cancelling forgets the press, so the release that follows is treated like one that never had a
  // press: it returns false and clicks nothing.
  ui.CancelPointer();
  EXPECT_FALSE(ui.PointerUp(onA));
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiInputTest, ToggleFlipsOnClickAndShowsTheMatchingPicture) {
  Object* o = AddRect(world, "Sound", root, {});
  auto* image = o->AddComponent<Image>();
  Object* on = world.CreateObject("On", o);
  Object* off = world.CreateObject("Off", o);
  auto* t = o->AddComponent<Toggle>();
  t->onGraphic = on;
  t->offGraphic = off;
  t->image = image;
  t->onSprite = {"on", Sprite::Placeholder("on")};
  t->offSprite = {"off", Sprite::Placeholder("off")};
  std::vector<bool> seen;
  t->valueChanged.Add(t, "test", [&](bool v) { seen.push_back(v); });
  // Updates the pictures without calling the listener, so `seen` starts empty and later holds just
  // the two taps.
  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());

  Tap(Px({0, 0}));
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  EXPECT_EQ(image->sprite.name, "off");
  Tap(Px({0, 0}));
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(image->sprite.name, "on");
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  t->setIsOn(true);
  EXPECT_EQ(seen.size(), 2u) << "setting the same state tells nobody";
}

// A list of 10 entries of 100 canvas units in a 300 unit high viewport.
class ScrollTest : public UiInputTest {
 protected:
  // The content hangs from the viewport's top edge by its anchors and pivot. It is 1000 high in a
  // viewport of 300, which leaves 700 units to scroll, and entry i covers 100 * i to 100 * i + 100
  // measured down from the content's top.
  void SetUp() override {
    Object* view =
        AddRect(world, "Map", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}});
    scroll = view->AddComponent<ScrollView>();
    Object* viewport = AddRect(world, "Viewport", view, Fill());
    Object* content =
        AddRect(world, "Content", viewport, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}});
    scroll->viewport = viewport->GetComponent<UiRect>();
    scroll->content = content->GetComponent<UiRect>();
    for (int i = 0; i < 10; ++i)
      entries.push_back(AddButton("Entry" + std::to_string(i), content,
                                  {{0, 1}, {1, 1}, {0.5f, 1}, {0, -100.0f * i}, {0, 100}}));
  }
  // How far the list has moved up from its top position, 0 to 700. With y up and the anchor at the
  // top, the normalized position is 1 - Content() / 700.
  float Content() const { return scroll->content->anchoredPosition.y; }
  ScrollView* scroll = nullptr;
  std::vector<Button*> entries;
};

TEST_F(ScrollTest, DraggingMovesTheListAndStopsAtItsEnds) {
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1) << "starts with its top in view";
  // Drag up by 140 canvas units: 140 of 700 scrollable.
  const Vec2 start = Px({0, 0});
  EXPECT_TRUE(ui.PointerDown(start));
  ui.PointerMove(start - Vec2(0, 70 * kScale));
  ui.PointerMove(start - Vec2(0, 140 * kScale));
  EXPECT_NEAR(Content(), 140, 0.01f);
  EXPECT_NEAR(scroll->normalizedPosition(), 1 - 140.0f / 700, 1e-4f);
  // Far past the bottom end: held at 0, and coming back moves at once.
  ui.PointerMove(start - Vec2(0, 5000));
  EXPECT_NEAR(scroll->normalizedPosition(), 0, 1e-4f);
  EXPECT_NEAR(Content(), 700, 0.01f);
  // The overshoot is not stored: 100 units back from the far point gives 600 straight away, though
  // the pointer is still thousands of pixels past the end.
  ui.PointerMove(start - Vec2(0, 5000 - 100 * kScale));
  EXPECT_NEAR(Content(), 600, 0.01f);
  ui.PointerUp(start);
  EXPECT_TRUE(clicks.empty()) << "a drag that began on an entry is no click";

  // Past the top end.
  ui.PointerDown(start);
  ui.PointerMove(start + Vec2(0, 5000));
  ui.PointerUp(start);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1);
  EXPECT_NEAR(Content(), 0, 0.01f);
}

TEST_F(ScrollTest, SmallMovesStillClickAndTheWheelScrollsClamped) {
  const Vec2 entry1 = Px({0, 150 - 150});  // the middle of the viewport: entry 1
  ui.PointerDown(entry1);
  ui.PointerMove(entry1 + Vec2(0, UiSystem::kDragThreshold / 2));
  ui.PointerUp(entry1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Entry1"}));

  // With a sensitivity of 100, one wheel unit scrolls 100 canvas units. Down two gives 200, up one
  // leaves 100, and up fifty would give -4900 but stops at 0.
  scroll->scrollSensitivity = 100;
  EXPECT_TRUE(ui.Wheel(entry1, -2));  // towards the bottom
  EXPECT_NEAR(Content(), 200, 0.01f);
  EXPECT_TRUE(ui.Wheel(entry1, 1));
  EXPECT_NEAR(Content(), 100, 0.01f);
  ui.Wheel(entry1, 50);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1);
  EXPECT_FALSE(ui.Wheel(Px({700, 0}), 1)) << "no UI under the pointer";
}

TEST_F(ScrollTest, PositionCanBeSetAndOnlyTheVisiblePartCanBePressed) {
  // Position 1 is the top and 0 the bottom, so 0.5 means (1 - 0.5) * 700 = 350 units scrolled.
  scroll->setNormalizedPosition(0.5f);
  EXPECT_NEAR(Content(), 350, 0.01f);
  EXPECT_NEAR(scroll->normalizedPosition(), 0.5f, 1e-4f);
  scroll->setNormalizedPosition(-3);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 0);
  scroll->setNormalizedPosition(1);
  // Entry 5 lies below the viewport: the viewport clips it, so the press finds nothing
  // there (the scroll view's own rectangle ends too).
  const Vec2 entry5 = Px({0, 150 - 550});
  EXPECT_EQ(ui.HitTest(entry5), nullptr);
  EXPECT_EQ(ui.HitTest(Px({0, 100})), entries[0]);
  scroll->setNormalizedPosition(0);
  // y -100 is 250 below the viewport's top; with 700 scrolled that is 950 down the list, inside
  // entry 9 (900 to 1000).
  EXPECT_EQ(ui.HitTest(Px({0, -100})), entries[9]);
}

TEST_F(ScrollTest, PositionSetWhileHiddenWaitsUntilShown) {
  Object& view = scroll->object();
  view.SetActive(false);
  // While hidden the request is only remembered: the getter already answers 0.25, but the content
  // has not moved.
  scroll->setNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 0.25f);
  EXPECT_NEAR(Content(), 0, 0.01f) << "not moved while hidden";
  view.SetActive(true);
  // (1 - 0.25) * 700 = 525, found right after activation with no frame run in between.
  EXPECT_NEAR(Content(), 525, 0.01f);
  EXPECT_NEAR(scroll->normalizedPosition(), 0.25f, 1e-4f);
}

}  // namespace

// Buttons smaller than a thumb take presses that narrowly miss them, where nothing else does.
TEST_F(UiInputTest, SmallButtonsTakePressesWithinTheMinimumTouchTarget) {
  auto at = [](float x) {
    return RectSpec{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {100, 100}};
  };
  // 100 canvas units are 66.7 game pixels; the targets are 120, so each grows 26.7 a side.
  Button* left = AddButton("Left", root, at(-120));
  Button* right = AddButton("Right", root, at(0));
  // In canvas units the minimum is 180, so each button gains 40 a side. Left then takes x -210 to
  // -30 and Right -90 to 90, both y -90 to 90; the two areas overlap from -90 to -30.
  ui.SetMinimumTouchTarget(120);
  struct Case {
    Vec2 at;  // canvas units from the centre
    Button* hit;
    const char* why;
  } cases[] = {
      {{-120, 0}, left, "inside its own rectangle"},
      {{-120, 85}, left, "above it, within the grown area"},
      {{-120, 100}, nullptr, "beyond the grown area"},
      {{-55, 0}, right, "a button's own rectangle wins over a neighbour's grown area"},
      {{-65, 0}, right, "in both grown areas, the later one is on top"},
      {{-180, 0}, left, "left of it, within the grown area"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui.HitTest(Px(c.at)), c.hit) << c.why;

  for (const UiSystem::TouchTarget& t : ui.TouchTargets()) {
    EXPECT_NEAR(t.area.size().x, 120, 0.01);
    EXPECT_NEAR(t.area.size().y, 120, 0.01);
    EXPECT_TRUE(t.reachable);
  }

  // A pop-up's blocker over them hides their grown areas too; its own small button grows.
  Object* popup = world.CreateObject("Popup", root);
  AddRect(world, "Shade", popup, Fill())->AddComponent<Blocker>();
  Button* ok = AddButton("Ok", popup, at(200));
  EXPECT_NE(ui.HitTest(Px({-120, 85})), left);
  // Ok by itself ends at y 50, so a hit at y 85 comes from its grown area, which reaches 90.
  EXPECT_EQ(ui.HitTest(Px({200, 85})), ok);
  for (const UiSystem::TouchTarget& t : ui.TouchTargets())
    EXPECT_EQ(t.reachable, t.widget == ok) << t.widget->object().name();

  ui.SetMinimumTouchTarget(0);
  EXPECT_NE(ui.HitTest(Px({200, 85})), ok) << "without a minimum, the rectangle alone";
}
