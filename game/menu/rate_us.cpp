// Rate-us window: tapped stars, the paid visit to the store page, the delayed close.
#include "game/menu/rate_us.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "game/profile/data.h"
#include "game/services/build_settings.h"

namespace skybird {

namespace {

const eng::TypeRegistration<RateUS> kReg("RateUS", [](auto& t) { RateUS::Describe(t); });

constexpr int kPastRateUsEntry = 3;
constexpr int kRateReward = 1000;
constexpr float kCloseDelaySeconds = 0.5f;

}  // namespace

void RateUS::Describe(eng::TypeBuilder<RateUS>& t) {
  t.field("stars", &RateUS::stars);
  t.op("ClickStar", &RateUS::ClickStar);
  t.op("On1000Click", &RateUS::On1000Click);
  t.op("CloseDelay", &RateUS::CloseDelay);
  t.op("Close", &RateUS::Close);
}

void RateUS::OnEnable() {
  if (Data* data = Data::Instance()) data->entries = kPastRateUsEntry;
}

void RateUS::ClickStar(int num) {
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (eng::Object* star = stars[i].get()) star->SetActive(static_cast<int>(i) < num);
}

void RateUS::On1000Click() {
  // The address is checked by the device layer: only http(s) addresses are opened.
  if (!eng::Device::OpenURL(BuildSettings::Current().storePageUrl))
    eng::Log::Warning("RateUS: the store page could not be opened");
  if (Data* data = Data::Instance()) data->AddCoins(kRateReward);
  Close();
}

void RateUS::CloseDelay() {
  Invoke("Close", kCloseDelaySeconds);
}

void RateUS::Close() {
  object().SetActive(false);
}

}  // namespace skybird
