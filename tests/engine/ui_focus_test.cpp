// Keyboard and pad focus: what it may land on, how it moves by the layout, where it goes when
// windows open and close, the press, the back press, sliders and lists.
#include <gtest/gtest.h>

#include "engine/ui/blocker.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_marks.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "ui_test_scene.h"

using namespace eng;
using namespace uitest;

namespace {

// Steps are game pixel directions with y growing downward, while the layouts use canvas units with
// y up: kDown is {0, 1}, yet it leads from y 100 to y -100.
const Vec2 kUp{0, -1}, kDown{0, 1}, kLeft{-1, 0}, kRight{1, 0};

// Tests call UiSystem directly instead of sending key events. Buttons add their names to one list
// when clicked, which shows both which were clicked and in what order.
class UiFocusTest : public ::testing::Test {
 protected:
  // Anchors and pivot all sit in the middle, so `at` is the offset of the button's centre from its
  // parent's centre.
  Button* AddButton(const std::string& name, Object* parent, Vec2 at, Vec2 size = {100, 100}) {
    Object* o = AddRect(world, name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->clicked.Add(b, name, [this, name] { clicks.push_back(name); });
    return b;
  }
  std::string Focused() {
    UiSelectable* s = ui.focused();
    return s ? s->object().name() : "";
  }
  /// Shows the ring (the first step only does that), then takes each step in turn and says
  /// where the focus is after each.
  std::string Walk(std::initializer_list<Vec2> steps) {
    ui.SetFocusShown(true);
    std::string out;
    for (Vec2 s : steps) {
      // True means the UI took the step, not that the focus moved: a step with nowhere to go keeps
      // the focus and still returns true. Walk thus fits only scenes with something to focus.
      EXPECT_TRUE(ui.Navigate(s));
      out += (out.empty() ? "" : " ") + Focused();
    }
    return out;
  }
  void Press() {
    ASSERT_TRUE(ui.SubmitDown());
    ui.SubmitUp();
  }

  World world;
  UiSystem& ui = world.EnsureSubsystem<UiSystem>();
  Canvas* canvas = AddCanvas(world);
  Object* root = &canvas->object();
  std::vector<std::string> clicks;
};

// A grid of three by two, canvas units from the centre, y up:
//   A(-300, 100)  B(0, 100)  C(300, 100)
//   D(-300,-100)  E(0,-100)  F(300,-100)
TEST_F(UiFocusTest, FocusFollowsTheLayoutAndSkipsWhatIsInactiveOrUnusable) {
  for (auto [name, at] : std::initializer_list<std::pair<const char*, Vec2>>{{"A", {-300, 100}},
                                                                             {"B", {0, 100}},
                                                                             {"C", {300, 100}},
                                                                             {"D", {-300, -100}},
                                                                             {"E", {0, -100}},
                                                                             {"F", {300, -100}}})
    AddButton(name, root, at);
  EXPECT_EQ(Focused(), "A") << "with no default the first in drawing order";
  EXPECT_EQ(Walk({kRight, kRight, kDown, kLeft, kLeft, kUp, kUp}), "B C F E D A A")
      << "nothing above A: the focus stays";

  // Three separate ways to drop out of focus. The second walk starts on A, where the first one
  // ended; A, C and D remain.
  world.FindByPath("Canvas/B")->SetActive(false);
  world.FindByPath("Canvas/E")->GetComponent<Button>()->interactable = false;
  world.FindByPath("Canvas/F")->GetComponent<Button>()->navigable = false;
  EXPECT_EQ(Walk({kRight, kDown, kLeft, kDown}), "C C A D")
      << "past hidden B to C; below C E is unusable, F not navigable and D too far aside to be "
         "below; left of C past B to A";
  EXPECT_EQ(ui.FocusCandidates().size(), 3u);
}

TEST_F(UiFocusTest, StraightAheadWinsOverNearerButOffToTheSide) {
  // From is first in drawing order and so holds the focus at the start. Ahead is 700 units to the
  // right but only 20 aside, NearButHigh 250 right and 300 aside, NearButLow 300 right and 260
  // aside: being off to the side has to cost more than distance ahead.
  AddButton("From", root, {-400, 0});
  AddButton("Ahead", root, {300, 20});
  AddButton("NearButHigh", root, {-150, 300});
  AddButton("NearButLow", root, {-100, -260}, {80, 80});
  EXPECT_EQ(Walk({kRight}), "Ahead");
  EXPECT_EQ(Walk({kLeft, kLeft}), "From From") << "nothing is left of From";
}

TEST_F(UiFocusTest, AWindowTakesTheFocusToItsDefaultAndGivesItBackWhenItCloses) {
  AddButton("Play", root, {0, -200});
  Button* settings = AddButton("Settings", root, {600, 400});
  settings->object().AddComponent<DefaultFocus>();
  EXPECT_EQ(Focused(), "Settings") << "the DefaultFocus mark";
  // Play lies 600 down and 600 aside, which still counts as below, unlike D seen from C in the
  // grid at 200 down and 600 aside. Ending on Play rather than on the default matters later: it
  // tells a remembered focus from a freshly chosen one.
  EXPECT_EQ(Walk({kDown, kLeft}), "Play Play");

  Object* window = world.CreateObject("Window", root);
  AddRect(world, "Shade", window, Fill())->AddComponent<Blocker>();
  AddButton("Close", window, {300, 200});
  AddButton("Ok", window, {0, 0})->object().AddComponent<DefaultFocus>();
  EXPECT_TRUE(ui.WindowUp());
  EXPECT_EQ(Focused(), "Ok") << "what is under a blocker cannot be focused";
  EXPECT_EQ(ui.FocusCandidates().size(), 2u);
  // Play is at y -200, below Ok, but the last step down stays on Ok: movement is kept inside the
  // window while it is up.
  EXPECT_EQ(Walk({kUp, kDown, kDown}), "Close Ok Ok");

  window->SetActive(false);
  EXPECT_FALSE(ui.WindowUp());
  EXPECT_EQ(Focused(), "Play") << "back to where the focus was before the window";
}

TEST_F(UiFocusTest, APressClicksOnReleaseAndTheFirstKeyOnlyShowsTheRing) {
  AddButton("Only", root, {0, 0});
  EXPECT_FALSE(ui.focusShown());
  // SubmitDown returns true even though nothing gets clicked, so the press that shows the ring is
  // used up by the UI.
  ASSERT_TRUE(ui.SubmitDown());
  ui.SubmitUp();
  EXPECT_TRUE(clicks.empty()) << "a press while the ring is hidden only shows it";
  EXPECT_TRUE(ui.focusShown());
  ASSERT_TRUE(ui.SubmitDown());
  EXPECT_TRUE(ui.focused()->pressed()) << "pressed while held";
  EXPECT_TRUE(clicks.empty());
  ui.SubmitUp();
  EXPECT_EQ(clicks, std::vector<std::string>{"Only"});

  // Made unusable while held: no click.
  ASSERT_TRUE(ui.SubmitDown());
  ui.focused()->interactable = false;
  ui.SubmitUp();
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_FALSE(ui.SubmitDown()) << "nothing left to focus: the press may go to the game";
  EXPECT_FALSE(ui.Navigate(kRight));
}

TEST_F(UiFocusTest, ABackPressClicksTheTopWindowsBackButtonOnly) {
  Button* menuExit = AddButton("Exit", root, {-600, 400});
  menuExit->object().AddComponent<BackClick>();
  Object* window = world.CreateObject("Window", root);
  AddRect(world, "Shade", window, Fill())->AddComponent<Blocker>();
  AddButton("Close", window, {300, 200})->object().AddComponent<BackClick>();
  // Back clicks at once, with no release to wait for. Both buttons carry BackClick, and the one
  // under the blocker is passed over until the window closes.
  EXPECT_TRUE(ui.Back());
  EXPECT_EQ(clicks, std::vector<std::string>{"Close"}) << "not the one under the window";
  window->SetActive(false);
  EXPECT_TRUE(ui.Back());
  menuExit->object().SetActive(false);
  EXPECT_FALSE(ui.Back()) << "no back button: the game gets the back press";
  EXPECT_EQ(clicks, (std::vector<std::string>{"Close", "Exit"}));
}

TEST_F(UiFocusTest, AFocusedSliderStepsWithLeftAndRightAndFollowsADrag) {
  Object* o =
      AddRect(world, "Volume", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}});
  auto* fill = o->AddComponent<Image>();
  fill->type = ImageType::FilledHorizontal;
  auto* slider = o->AddComponent<Slider>();
  slider->fill = Handle<Image>(fill);
  std::vector<float> heard;
  slider->valueChanged.Add(slider, "t", [&](float v) { heard.push_back(v); });
  AddButton("Below", root, {0, -200});
  world.Frame(0.01f);  // awake
  // 0.47 lies between two tenths: one step right gives 0.5, not 0.57, then 0.6, and one left 0.5
  // again. Setting it without notifying keeps `heard` to the three steps.
  slider->SetValueWithoutNotify(0.47f);
  EXPECT_EQ(Walk({kRight, kRight, kLeft}), "Volume Volume Volume");
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_FLOAT_EQ(heard[0], 0.5f) << "steps land on whole tenths";
  EXPECT_FLOAT_EQ(heard[1], 0.6f);
  EXPECT_FLOAT_EQ(heard[2], 0.5f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
  for (int i = 0; i < 8; ++i) ui.Navigate(kRight);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "held at its end";
  EXPECT_EQ(Walk({kDown}), "Below") << "up and down leave the slider";

  // A press puts the value under the pointer, and the drag follows it past the ends.
  const Vec2 centre{640, 360};
  // About 266.7, so the slider runs from x 506.7 to 773.3, and a quarter of the width left of the
  // centre is x 573.3, hence 0.25. The later move to x 906.7 also leaves the bar downward, so the
  // drag holds outside the rectangle.
  const float px = 400 * 720.0f / 1080;  // the slider's width in game pixels
  ui.PointerDown(centre + Vec2(-px / 4, 0));
  EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
  ui.PointerMove(centre + Vec2(px, 30));
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  ui.PointerUp(centre + Vec2(px, 30));
  slider->interactable = false;
  ui.PointerDown(centre);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "an unusable slider does not move";
}

TEST_F(UiFocusTest, FocusInAListScrollsItIntoView) {
  // A viewport of 300 units holding ten rows of 100: rows 3 and on start out of view.
  Object* view =
      AddRect(world, "View", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
  auto* sv = view->AddComponent<ScrollView>();
  Object* list = AddRect(world, "List", view, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}});
  sv->content = Handle<UiRect>(list->GetComponent<UiRect>());
  // AddButton anchors to the middle, so both anchors are moved to the list's top edge afterwards,
  // the minimum here and the maximum in the next loop. The offsets then count down from the top:
  // Row4 is centred 450 units below it and spans 405 to 495.
  for (int i = 0; i < 10; ++i)
    AddButton("Row" + std::to_string(i), list, {0, -50.0f - 100.0f * static_cast<float>(i)},
              {200, 90})
        ->object()
        .GetComponent<UiRect>()
        ->anchorMin = {0.5f, 1};
  for (int i = 0; i < 10; ++i)
    world.FindByPath("Canvas/View/List/Row" + std::to_string(i))
        ->GetComponent<UiRect>()
        ->anchorMax = {0.5f, 1};
  world.Frame(0.01f);
  EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1.0f);
  EXPECT_EQ(ui.FocusCandidates().size(), 10u) << "rows out of view can be reached";
  EXPECT_EQ(Walk({kDown, kDown, kDown, kDown}), "Row1 Row2 Row3 Row4");
  const auto row = ui.ScreenRectOf(*world.FindByPath("Canvas/View/List/Row4"));
  const auto box = ui.ScreenRectOf(*view);
  ASSERT_TRUE(row && box);
  // Screen rectangles have y growing downward, so min.y is the top edge. The half pixel leaves
  // room for rounding.
  EXPECT_GE(row->min.y, box->min.y - 0.5f);
  EXPECT_LE(row->max.y, box->max.y + 0.5f) << "the focused row was brought into view";
  // Row4 ends 495 units down and the view shows 300, so the list must have moved at least 195 of
  // its 700 scrollable units: a position of about 0.72 or less.
  EXPECT_LT(sv->normalizedPosition(), 1.0f);
}

}  // namespace
