// Bird selector: the start choice, browsing, the lock state, the layout glide and darkening.
#include "game/menu/menu_bird_selector.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "game/menu/buy_bird_popup.h"
#include "game/profile/data.h"

namespace skybird {

namespace {

// Keeps one index as the selection and derives the whole display from it. Init and the arrows
// change the index, then UpdateAll sets the arrows, evaluates the lock, stores the choice, calls
// ChangBird and starts the birds moving and recolouring. Availability is worked out afresh on each
// refresh from the catalogue and the profile, so an unlock shows only once a refresh has run after
// it.
const eng::TypeRegistration<MenuBirdSelector> kReg("MenuBirdSelector",
                                                   [](auto& t) { MenuBirdSelector::Describe(t); });

constexpr float kGolden = 1.618f;
constexpr float kGlideSeconds = 0.3f;
// The second bird, the one the popup unlocks.
constexpr int kSeagull = 1;
constexpr eng::Color kAvailableColor{1, 1, 1, 1};
constexpr eng::Color kLockedColor{0.2f, 0.2f, 0.2f, 1};

void Show(const eng::Handle<eng::Object>& o, bool shown) {
  if (eng::Object* obj = o.get()) obj->SetActive(shown);
}

void SetUsable(const eng::Handle<eng::Button>& b, bool usable) {
  if (eng::Button* button = b.get()) button->interactable = usable;
}

}  // namespace

void MenuBirdSelector::Describe(eng::TypeBuilder<MenuBirdSelector>& t) {
  t.field("leftBtn", &MenuBirdSelector::leftBtn);
  t.field("rightBtn", &MenuBirdSelector::rightBtn);
  t.field("birds", &MenuBirdSelector::birds);
  t.field("selectedIndex", &MenuBirdSelector::selectedIndex);
  t.field("LockBlock", &MenuBirdSelector::LockBlock);
  t.field("UnlockedBlock", &MenuBirdSelector::UnlockedBlock);
  t.field("birdsData", &MenuBirdSelector::birdsData);
  t.field("playBtn", &MenuBirdSelector::playBtn);
  t.field("buyBirdPopup", &MenuBirdSelector::buyBirdPopup);
  t.field("buyChickenBtn", &MenuBirdSelector::buyChickenBtn);
  t.op("Init", &MenuBirdSelector::Init);
  t.op("OnRightClick", &MenuBirdSelector::OnRightClick);
  t.op("OnLeftClick", &MenuBirdSelector::OnLeftClick);
  t.op("BuyChicken", &MenuBirdSelector::BuyChicken);
}

// Adds one term per step while value moves towards 0, which ends the recursion and is never
// divided by. For a = 2, an offset of 1 gives 3.236 and an offset of 2 gives 1.618 + 3.236 =
// 4.854, so each further bird stands closer to the one before it. An offset of -2 gives -4.854.
float MenuBirdSelector::CalculateDistance(int a, int value) {
  if (value == 0) return 0;
  const float step = (static_cast<float>(a) * kGolden) / static_cast<float>(value);
  return step + CalculateDistance(a, value > 0 ? value - 1 : value + 1);
}

bool MenuBirdSelector::IsAvailable(int index) const {
  const Data* data = Data::Instance();
  // With no profile or no catalogue every bird counts as locked, so the play button is off and the
  // birds are dark.
  if (!data || !birdsData) return false;
  return IsBirdAvailable(*birdsData, data->birdsData, data->levelsData.levelsData, index);
}

void MenuBirdSelector::Start() {
  Init();
}

void MenuBirdSelector::Init() {
  if (!birdsData) {
    eng::Log::Warning("MenuBirdSelector: no bird catalogue; the selector stays as it is");
    return;
  }
  // Without a profile the index stays as it was, and the refresh below still runs.
  if (const Data* data = Data::Instance())
    selectedIndex =
        HighestAvailableBird(*birdsData, data->birdsData, data->levelsData.levelsData, selectedIndex);
  UpdateAll();
}

void MenuBirdSelector::UpdateAll() {
  SetUsable(rightBtn, selectedIndex + 1 != static_cast<int>(birds.size()));
  SetUsable(leftBtn, selectedIndex != 0);
  UpdateLockState();
  ShowBirds();
  MakeDark();
}

// The arrows are unusable at the two ends; a call by name there is held at the end too.
void MenuBirdSelector::OnRightClick() {
  if (selectedIndex + 1 >= static_cast<int>(birds.size())) return;
  ++selectedIndex;
  UpdateAll();
}

void MenuBirdSelector::OnLeftClick() {
  if (selectedIndex <= 0) return;
  --selectedIndex;
  UpdateAll();
}

void MenuBirdSelector::UpdateLockState() {
  const bool available = IsAvailable(selectedIndex);
  Show(LockBlock, !available);
  Show(UnlockedBlock, available);
  // Among locked birds only index 1 gets the unlock button; for another locked bird it is hidden.
  if (!available) Show(buyChickenBtn, selectedIndex == kSeagull);
  SetUsable(playBtn, available);
  // The profile is written before ChangBird is called, so a listener that reads the selection
  // there finds the new index.
  if (Data* data = Data::Instance()) {
    data->selectedBirdIndex = selectedIndex;
    data->SaveSelectedBirdIndex();
  }
  if (!ChangBird.empty()) ChangBird.Invoke(selectedIndex);
}

void MenuBirdSelector::ShowBirds() {
  for (std::size_t i = 0; i < birds.size(); ++i) {
    eng::Object* bird = birds[i].get();
    if (!bird) continue;
    // The signed offset places a bird left or right, while its absolute value sets height and
    // size, so both sides mirror each other. With bird 1 of three selected, birds 0 and 2 go to x
    // = -3.236 and 3.236, both at y = 1.618 and half size.
    const int offset = static_cast<int>(i) - selectedIndex;
    const int distance = std::abs(offset);
    eng::Tweens::LocalMove(*bird, {CalculateDistance(2, offset), CalculateDistance(1, distance), 0},
                           kGlideSeconds);
    // The + 1 keeps the selected bird, at distance 0, at full size and avoids a division by zero.
    eng::Tweens::Scale(*bird, 1.0f / static_cast<float>(distance + 1), kGlideSeconds);
  }
}

void MenuBirdSelector::MakeDark() {
  for (int i = 0; i < kBirdCount; ++i) {
    if (i >= static_cast<int>(birds.size()) || !birds[i]) continue;
    const eng::Color color = IsAvailable(i) ? kAvailableColor : kLockedColor;
    std::vector<eng::SpriteRenderer*> sprites;
    birds[i]->GetComponentsInChildren<eng::SpriteRenderer>(sprites, false);
    // The colour is assigned, not multiplied, so repeated refreshes do not darken a bird further
    // and an unlocked one returns to plain white.
    for (eng::SpriteRenderer* sprite : sprites) sprite->color = color;
  }
}

void MenuBirdSelector::BuyChicken() {
  if (BuyBirdPopup* popup = buyBirdPopup.get()) popup->Open();
}

}  // namespace skybird
