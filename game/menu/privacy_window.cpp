// Privacy window: the statistics switch and what is sent.
#include "game/menu/privacy_window.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/menu/localize_now.h"
#include "game/profile/data.h"

namespace skybird {

namespace {
const eng::TypeRegistration<PrivacyWindow> kReg("PrivacyWindow",
                                                [](auto& t) { PrivacyWindow::Describe(t); });
}  // namespace

void PrivacyWindow::Describe(eng::TypeBuilder<PrivacyWindow>& t) {
  t.field("statistics", &PrivacyWindow::statistics);
  t.op("Open", &PrivacyWindow::Open);
  t.op("UpdateValues", &PrivacyWindow::UpdateValues);
  t.op("OnStatistics", &PrivacyWindow::OnStatistics);
}

void PrivacyWindow::Open() {
  UpdateValues();
  object().SetActive(true);
  // Opened by a press in the middle of a frame: its labels start only in the next one.
  LocalizeNow(object());
}

void PrivacyWindow::UpdateValues() {
  const Data* data = Data::Instance();
  if (!data) return;
  if (eng::Toggle* t = statistics.get()) t->SetIsOnWithoutNotify(data->SendsStatistics());
}

void PrivacyWindow::OnStatistics(bool on) {
  Data* data = Data::Instance();
  if (!data) {
    eng::Log::Warning("PrivacyWindow: no profile; the statistics switch cannot change");
    return;
  }
  data->SetSendsStatistics(on);
}

}  // namespace skybird
