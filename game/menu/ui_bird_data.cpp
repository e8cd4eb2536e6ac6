// Upgrade panel: the stats, bars and prices of the selected bird, and buying upgrades.
#include "game/menu/ui_bird_data.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "game/menu/menu_bird_selector.h"
#include "game/profile/birds_data_so.h"
#include "game/profile/data.h"

namespace skybird {

namespace {

// Keeps the upgrade panel in step with the selected bird and carries out purchases. Start
// subscribes the panel to the selector and to the profile's coins. UpdateBirdData works out prices
// and upgradable flags from the profile record and the catalogue entry, keeps them in fields, and
// sets labels, bars, icons and buttons. UpdateCoins and Upgrade read those fields instead of
// working them out again, so both rely on an earlier redraw. A purchase takes the coins, raises
// the level, redraws and saves.
const eng::TypeRegistration<UIBirdData> kReg("UIBirdData",
                                             [](auto& t) { UIBirdData::Describe(t); });

constexpr float kLabelSeconds = 0.2f;
constexpr float kCurrentBarSeconds = 0.3f;
// Longer than the current bar's time, so the preview is still moving after the current bar has
// settled.
constexpr float kNextBarSeconds = 0.7f;
constexpr int kHpIcons = 3;

// The number before the first "/" of a "value/maximum" label; FALLBACK when it has none.
int LeadingNumber(const std::string& text, int fallback) {
  // Without a "/" find gives npos and the whole text is taken, so a plain "12" reads as 12.
  const std::string head = text.substr(0, text.find('/'));
  int n = 0;
  const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), n);
  // The number must fill the whole head: "12/40" gives 12, while "12x/40" and an empty label give
  // the fallback.
  return ec == std::errc() && end == head.data() + head.size() ? n : fallback;
}

// Rolls LABEL from the number it shows now to VALUE, writing "<n>/<max>" at every step.
void RollLabel(eng::Component& owner, const eng::Handle<eng::Text>& label, int value, int max) {
  eng::Text* text = label.get();
  if (!text) return;
  // With the target as fallback, a label that cannot be read starts at its final value instead of
  // rolling up from an arbitrary number.
  const int from = LeadingNumber(text->text, value);
  // The tween runs on after this call returns, so it keeps a handle and tests it at each step in
  // case the label has gone by then.
  eng::Handle<eng::Text> target(text);
  eng::Tweens::ToInt(
      owner, [from] { return from; },
      [target, max](int v) {
        if (target) target->text = std::to_string(v) + "/" + std::to_string(max);
      },
      value, kLabelSeconds);
}

void FillTo(eng::Component& owner, const eng::Handle<eng::Image>& bar, float end, float seconds) {
  eng::Image* image = bar.get();
  if (!image) return;
  eng::Handle<eng::Image> target(image);
  eng::Tweens::To(
      owner, [target] { return target ? target->fillAmount() : 0.f; },
      [target](float v) {
        if (target) target->setFillAmount(v);
      },
      end, seconds);
}

// A maximum of zero or less gives an empty bar instead of a division by zero. There is no upper
// limit here: 9 + 2 out of 10 gives 1.1.
float Ratio(int value, int max) {
  return max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.f;
}

}  // namespace

void UIBirdData::Describe(eng::TypeBuilder<UIBirdData>& t) {
  t.field("birdSelector", &UIBirdData::birdSelector);
  t.field("uIUpgradeButtons", &UIBirdData::uIUpgradeButtons);
  t.field("shotsData", &UIBirdData::shotsData);
  t.field("shotsCurrentFill", &UIBirdData::shotsCurrentFill);
  t.field("shotsNextFill", &UIBirdData::shotsNextFill);
  t.field("powerData", &UIBirdData::powerData);
  t.field("powerCurrentFill", &UIBirdData::powerCurrentFill);
  t.field("powerNextFill", &UIBirdData::powerNextFill);
  t.field("HPData", &UIBirdData::HPData);
  t.field("hps", &UIBirdData::hps);
  t.field("upgradeButton", &UIBirdData::upgradeButton);
  t.field("coinsBlock", &UIBirdData::coinsBlock);
  t.field("isUpgradableShots", &UIBirdData::isUpgradableShots);
  t.field("isUpgradablePower", &UIBirdData::isUpgradablePower);
  t.field("isUpgradableHP", &UIBirdData::isUpgradableHP);
  t.field("selectedIndex", &UIBirdData::selectedIndex);
  t.field("priceShotsValue", &UIBirdData::priceShotsValue);
  t.field("pricePowerValue", &UIBirdData::pricePowerValue);
  t.field("priceHPValue", &UIBirdData::priceHPValue);
  t.op("UpdateBirdData", &UIBirdData::UpdateBirdData);
  t.op("UpdateCoins", &UIBirdData::UpdateCoins);
  t.op("OnUpgradeShotsClick", &UIBirdData::OnUpgradeShotsClick);
  t.op("OnUpgradePowerClick", &UIBirdData::OnUpgradePowerClick);
  t.op("OnUpgradeHPClick", &UIBirdData::OnUpgradeHPClick);
}

// Doubles with each level: a start price of 50 costs 50 at level 0, 100 at level 1 and 400 at
// level 3.
int UIBirdData::Price(int level, int startPrice) {
  // Past 2^30 every price is out of reach anyway; this keeps the power finite.
  if (level > 30) return startPrice > 0 ? INT_MAX : 0;
  const double price =
      static_cast<double>(std::llround(std::pow(2.0, level))) * static_cast<double>(startPrice);
  // Compared while still a double, because converting a value that does not fit an int is
  // undefined. Level 30 with start price 2 is 2147483648, one above INT_MAX, and is held at
  // INT_MAX.
  if (price >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(price);
}

void UIBirdData::Start() {
  if (MenuBirdSelector* selector = birdSelector.get())
    selector->ChangBird.Add(this, &UIBirdData::UpdateBirdData);
  else
    eng::Log::Warning("UIBirdData: no bird selector; the panel follows no selection");
  if (Data* data = Data::Instance()) data->UpdateCoins.Add(this, &UIBirdData::UpdateCoins);
}

// The profile's event holds a pointer to this panel, so the subscription must end before the panel
// does.
void UIBirdData::OnDestroy() {
  if (Data* data = Data::Instance()) data->UpdateCoins.Remove(this, &UIBirdData::UpdateCoins);
}

void UIBirdData::UpdateCoins() {
  // The prices stay as the last redraw worked them out; only what the coins pay changes.
  const int prices[3] = {priceShotsValue, pricePowerValue, priceHPValue};
  // Prices and buttons pair up by position: shots, power, hit points. The second bound allows a
  // list with fewer than three buttons.
  for (std::size_t i = 0; i < 3 && i < uIUpgradeButtons.size(); ++i)
    if (UIUpgradeButton* b = uIUpgradeButtons[i].get()) b->SetPrice(prices[i]);
}

void UIBirdData::UpdateBirdData(int index) {
  if (index != -1) selectedIndex = index;
  const Data* data = Data::Instance();
  const MenuBirdSelector* selector = birdSelector.get();
  const BirdsDataSO* catalogue = selector ? selector->birdsData.get() : nullptr;
  // One index serves both the profile's birds and the catalogue, so it has to fit both lists. On
  // failure the panel keeps the prices, flags and labels of its last redraw.
  if (!data || !catalogue || selectedIndex < 0 ||
      selectedIndex >= static_cast<int>(data->birdsData.birds.size()) ||
      selectedIndex >= static_cast<int>(catalogue->info.size())) {
    eng::Log::Warning("UIBirdData: no profile record or catalogue entry for bird " +
                      std::to_string(selectedIndex));
    return;
  }
  const BirdDynamicData& record = data->birdsData.birds[selectedIndex];
  const BirdData& entry = catalogue->info[selectedIndex];

  // Prices follow the number of upgrades bought, while the limits below compare the resulting stat
  // with its maximum.
  priceShotsValue = Price(record.shotsValue, entry.startShotsPrice);
  pricePowerValue = Price(record.powerValue, entry.startPowerPrice);
  priceHPValue = Price(record.HpValue, entry.startHPPrice);

  const BirdStats stats = StatsFor(entry, record);

  RollLabel(*this, shotsData, stats.shots, entry.maxShots);
  RollLabel(*this, powerData, stats.power, entry.maxPower);
  RollLabel(*this, HPData, stats.hp, entry.maxHP);

  // A stat equal to its maximum is not upgradable. The flag hides the preview bar, marks the
  // button as maxed and makes Upgrade return early.
  isUpgradableShots = stats.shots < entry.maxShots;
  isUpgradablePower = stats.power < entry.maxPower;
  isUpgradableHP = stats.hp < entry.maxHP;

  if (eng::Image* bar = shotsNextFill.get()) bar->object().SetActive(isUpgradableShots);
  if (eng::Image* bar = powerNextFill.get()) bar->object().SetActive(isUpgradablePower);

  // The icons keep the hue of the first one; only their opacity tells full from empty.
  if (!hps.empty() && hps[0]) {
    const eng::Color hue = hps[0]->color;
    // k counts hit points from 1, so icon k - 1 is full when the bird has at least k. With 2 hit
    // points the first two icons show and the third is hidden.
    for (int k = 1; k <= kHpIcons && k <= static_cast<int>(hps.size()); ++k) {
      eng::Image* icon = hps[k - 1].get();
      if (!icon) continue;
      const bool full = stats.hp >= k;
      icon->object().SetActive(full);
      icon->color = {hue.r, hue.g, hue.b, full ? 1.f : 0.f};
    }
  }

  FillTo(*this, shotsCurrentFill, Ratio(stats.shots, entry.maxShots), kCurrentBarSeconds);
  FillTo(*this, powerCurrentFill, Ratio(stats.power, entry.maxPower), kCurrentBarSeconds);

  const bool maxed[3] = {!isUpgradableShots, !isUpgradablePower, !isUpgradableHP};
  const int prices[3] = {priceShotsValue, pricePowerValue, priceHPValue};
  // All maximum flags are set before any price, because a button at its maximum keeps its old
  // price text. Going from a maxed bird to an upgradable one in the other order would leave the
  // old price showing.
  for (std::size_t i = 0; i < 3 && i < uIUpgradeButtons.size(); ++i)
    if (UIUpgradeButton* b = uIUpgradeButtons[i].get()) b->SetMaximum(maxed[i]);
  for (std::size_t i = 0; i < 3 && i < uIUpgradeButtons.size(); ++i)
    if (UIUpgradeButton* b = uIUpgradeButtons[i].get()) b->SetPrice(prices[i]);

  // The preview runs on a hidden bar too, so it is right when the bar shows again.
  FillTo(*this, shotsNextFill, Ratio(stats.shots + entry.stepsShotsCount, entry.maxShots),
         kNextBarSeconds);
  FillTo(*this, powerNextFill, Ratio(stats.power + entry.stepsPowerCount, entry.maxPower),
         kNextBarSeconds);
}

void UIBirdData::OnUpgradeShotsClick() {
  Upgrade(Stat::Shots);
}

void UIBirdData::OnUpgradePowerClick() {
  Upgrade(Stat::Power);
}

void UIBirdData::OnUpgradeHPClick() {
  Upgrade(Stat::HP);
}

void UIBirdData::Upgrade(Stat stat) {
  const bool upgradable = stat == Stat::Shots   ? isUpgradableShots
                          : stat == Stat::Power ? isUpgradablePower
                                                : isUpgradableHP;
  if (!upgradable) return;
  Data* data = Data::Instance();
  // Checked before the coins are touched, so nothing is paid when there is no record to raise.
  if (!data || selectedIndex < 0 || selectedIndex >= static_cast<int>(data->birdsData.birds.size()))
    return;
  const int price = stat == Stat::Shots   ? priceShotsValue
                    : stat == Stat::Power ? pricePowerValue
                                          : priceHPValue;
  // The payment decides the purchase: when AddCoins returns false, level, panel and saved birds
  // stay as they were.
  if (!data->AddCoins(-price)) return;
  BirdDynamicData& record = data->birdsData.birds[selectedIndex];
  // A reference into the profile record, so the increment changes the profile itself and not a
  // copy.
  int& level = stat == Stat::Shots   ? record.shotsValue
               : stat == Stat::Power ? record.powerValue
                                     : record.HpValue;
  ++level;
  // Renews the stored price and flags, which the next press reads. With a start price of 50, going
  // from level 1 to 2 moves the price from 100 to 200.
  UpdateBirdData(selectedIndex);
  data->SaveBirds();
}

}  // namespace skybird
