// Upgrade button: price label, the enough-coins state and its colours, the maximum.
#include "game/menu/ui_upgrade_button.h"

#include <string>

#include "engine/core/object.h"
#include "game/profile/data.h"

namespace skybird {

namespace {
// Shows one upgrade's price and whether the profile's coins cover it. The panel calls SetMaximum
// first and SetPrice second, since isMaximum decides whether a price is handled at all. SetPrice
// then compares the coins and passes the answer to SetEnoughRes, which sets the button and the
// colours.
const eng::TypeRegistration<UIUpgradeButton> kReg("UIUpgradeButton",
                                                  [](auto& t) { UIUpgradeButton::Describe(t); });
}  // namespace

void UIUpgradeButton::Describe(eng::TypeBuilder<UIUpgradeButton>& t) {
  t.field("upBlock", &UIUpgradeButton::upBlock);
  t.field("button", &UIUpgradeButton::button);
  t.field("bgImage1", &UIUpgradeButton::bgImage1);
  t.field("bgImage2", &UIUpgradeButton::bgImage2);
  t.field("priceTxt", &UIUpgradeButton::priceTxt);
  t.field("color1Enough", &UIUpgradeButton::color1Enough);
  t.field("color1NotEnough", &UIUpgradeButton::color1NotEnough);
  t.field("color2Enough", &UIUpgradeButton::color2Enough);
  t.field("color2NotEnough", &UIUpgradeButton::color2NotEnough);
  t.field("isMaximum", &UIUpgradeButton::isMaximum);
  t.op("SetMaximum", &UIUpgradeButton::SetMaximum);
  t.op("SetPrice", &UIUpgradeButton::SetPrice);
}

void UIUpgradeButton::SetMaximum(bool isMax) {
  isMaximum = isMax;
  // Passing false brings the block back, which is needed when the panel moves from a maxed bird to
  // another.
  if (eng::Object* block = upBlock.get()) block->SetActive(!isMax);
}

void UIUpgradeButton::SetPrice(int price) {
  if (isMaximum) return;
  if (eng::Text* label = priceTxt.get()) label->text = std::to_string(price);
  Data* data = Data::Instance();
  // Coins equal to the price are enough: 200 coins cover a price of 200. Without a profile the
  // upgrade counts as not affordable.
  SetEnoughRes(data && data->coins >= price);
}

void UIUpgradeButton::SetEnoughRes(bool isEnough) {
  if (isMaximum) return;
  // Only the button object is switched; both backgrounds are still recoloured, so the lack of
  // coins shows in their tint.
  if (eng::Object* b = button.get()) b->SetActive(isEnough);
  if (eng::Image* image = bgImage1.get()) image->color = isEnough ? color1Enough : color1NotEnough;
  if (eng::Image* image = bgImage2.get()) image->color = isEnough ? color2Enough : color2NotEnough;
}

}  // namespace skybird
