// Privacy notice: shown until dismissed, remembered in the profile at once.
#include "game/menu/privacy_notice.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/menu/localize_now.h"
#include "game/menu/privacy_window.h"
#include "game/menu/settings_window.h"
#include "game/profile/data.h"

namespace skybird {

namespace {
// Lets the profile decide whether the notice appears; both buttons go through Dismiss, which
// records the dismissal and hides the notice.
const eng::TypeRegistration<PrivacyNotice> kReg("PrivacyNotice",
                                                [](auto& t) { PrivacyNotice::Describe(t); });
}  // namespace

void PrivacyNotice::Describe(eng::TypeBuilder<PrivacyNotice>& t) {
  t.field("settings", &PrivacyNotice::settings);
  t.field("privacy", &PrivacyNotice::privacy);
  t.op("OnOk", &PrivacyNotice::OnOk);
  t.op("OnPrivacy", &PrivacyNotice::OnPrivacy);
}

bool PrivacyNotice::ShowIfNotSeen() {
  const Data* data = Data::Instance();
  // No profile also gives false, so the caller goes on as if the notice had been dismissed.
  if (!data || data->PrivacyNoticeSeen()) return false;
  object().SetActive(true);
  LocalizeNow(object());
  return true;
}

void PrivacyNotice::Dismiss() {
  if (Data* data = Data::Instance())
    data->SetPrivacyNoticeSeen();
  else
    eng::Log::Warning("PrivacyNotice: no profile; the notice will show again");
  object().SetActive(false);
}

void PrivacyNotice::OnOk() {
  Dismiss();
}

void PrivacyNotice::OnPrivacy() {
  // Dismissing comes first, so it is recorded even when a window handle is empty. The settings
  // open before the privacy window because that window lives inside them.
  Dismiss();
  if (SettingsWindow* s = settings.get()) s->Open();
  if (PrivacyWindow* p = privacy.get()) p->Open();
}

}  // namespace skybird
