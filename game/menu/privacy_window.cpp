// Privacy window: the statistics switch, what is sent, and "delete my data" with its progress.
#include "game/menu/privacy_window.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/menu/localization.h"
#include "game/menu/localize_now.h"
#include "game/profile/data.h"
#include "game/services/backend_manager.h"

namespace skybird {

namespace {
// Connects the statistics switch to the profile and the deletion of the player's data to the
// backend. A deletion runs from the question through OnConfirmDelete to Follow, and the backend's
// answers come back later through Heard, or straight to Show on an error. Show alone changes the
// state, its name and the status line, which keeps the three in step. Opening the window also
// calls Follow, but only to look at a deletion asked for before.
const eng::TypeRegistration<PrivacyWindow> kReg("PrivacyWindow",
                                                [](auto& t) { PrivacyWindow::Describe(t); });

const char* StateName(PrivacyWindow::Deletion state) {
  switch (state) {
    case PrivacyWindow::Deletion::None: return "none";
    case PrivacyWindow::Deletion::Deleting: return "deleting";
    case PrivacyWindow::Deletion::Waiting: return "waiting";
    case PrivacyWindow::Deletion::Done: return "done";
    case PrivacyWindow::Deletion::Failed: return "failed";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new state is left out.
  return "none";
}
}  // namespace

void PrivacyWindow::Describe(eng::TypeBuilder<PrivacyWindow>& t) {
  t.field("statistics", &PrivacyWindow::statistics);
  t.field("confirm", &PrivacyWindow::confirm);
  t.field("status", &PrivacyWindow::status);
  t.field("deletingWords", &PrivacyWindow::deletingWords);
  t.field("waitingWords", &PrivacyWindow::waitingWords);
  t.field("doneWords", &PrivacyWindow::doneWords);
  t.field("failedWords", &PrivacyWindow::failedWords);
  // Bound to the name, not to the enumeration, so a state set without going through Show would
  // leave this field stale.
  t.field("deletion", &PrivacyWindow::deletionName_);
  t.op("Open", &PrivacyWindow::Open);
  t.op("UpdateValues", &PrivacyWindow::UpdateValues);
  t.op("OnStatistics", &PrivacyWindow::OnStatistics);
  t.op("OnDeleteData", &PrivacyWindow::OnDeleteData);
  t.op("OnConfirmDelete", &PrivacyWindow::OnConfirmDelete);
  t.op("OnCancelDelete", &PrivacyWindow::OnCancelDelete);
}

void PrivacyWindow::Open() {
  UpdateValues();
  // Hides a question left open when the window was last closed, so the window does not reopen on
  // it.
  if (eng::Object* question = confirm.get()) question->SetActive(false);
  object().SetActive(true);
  // Opened by a press in the middle of a frame: its labels start only in the next one.
  LocalizeNow(object());
  // A deletion asked for in an earlier run may still wait for the server.
  if (deletion_ == Deletion::None || deletion_ == Deletion::Failed) Follow(true);
}

void PrivacyWindow::UpdateValues() {
  const Data* data = Data::Instance();
  if (!data) return;
  // Set without notifying, so that showing the stored choice is not taken for a change by the
  // player.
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

void PrivacyWindow::OnDeleteData() {
  if (eng::Object* question = confirm.get()) {
    question->SetActive(true);
    LocalizeNow(*question);
  }
}

void PrivacyWindow::OnCancelDelete() {
  if (eng::Object* question = confirm.get()) question->SetActive(false);
}

void PrivacyWindow::OnConfirmDelete() {
  OnCancelDelete();
  // The state must be Deleting before Follow runs: Heard relies on it to ignore an outdated None,
  // and Follow itself may replace it with Failed when there is no backend manager.
  Show(Deletion::Deleting);
  Follow(false);
}

void PrivacyWindow::Follow(bool followOnly) {
  BackendManager* backend = BackendManager::Instance();
  if (!backend) {
    eng::Log::Error("PrivacyWindow: no backend manager; the data cannot be deleted");
    // Only a deletion the player has just confirmed is shown as failed here; a mere look leaves
    // the status line alone.
    if (!followOnly) Show(Deletion::Failed);
    return;
  }
  // The answers may come after the window is gone (a scene change); then they are dropped.
  const eng::Handle<PrivacyWindow> self(this);
  backend->DeleteAccount(
      followOnly,
      [self](platform::AccountDeletion state) {
        if (PrivacyWindow* w = self.get()) w->Heard(state);
      },
      [self](const platform::BackendError&) {
        if (PrivacyWindow* w = self.get()) w->Show(Deletion::Failed);
      });
}

// The look made by Open and a confirmed deletion can both be under way, so their answers may
// arrive in either order. For example, if the player confirms before the look answers None, the
// line stays at Deleting instead of going blank.
void PrivacyWindow::Heard(platform::AccountDeletion state) {
  switch (state) {
    case platform::AccountDeletion::None:
      if (deletion_ == Deletion::Deleting) return;  // a late answer to an earlier look
      Show(Deletion::None);
      break;
    case platform::AccountDeletion::Waiting:
      // Done is kept when a slower answer still says Waiting.
      if (deletion_ != Deletion::Done) Show(Deletion::Waiting);
      break;
    case platform::AccountDeletion::Done:
      Show(Deletion::Done);
      break;
  }
}

void PrivacyWindow::Show(Deletion state) {
  // Recorded before the label is checked, so the tests in Heard and Open work even without a
  // status line.
  deletion_ = state;
  deletionName_ = StateName(state);
  eng::Text* label = status.get();
  if (!label) return;
  const Localization* words = nullptr;
  switch (state) {
    case Deletion::None: break;
    case Deletion::Deleting: words = deletingWords.get(); break;
    case Deletion::Waiting: words = waitingWords.get(); break;
    case Deletion::Done: words = doneWords.get(); break;
    case Deletion::Failed: words = failedWords.get(); break;
  }
  // The words stay null for None and for an empty handle, and the line is then cleared rather than
  // left with the previous state's text.
  label->text = words ? words->TextFor(LabelLanguage()) : std::string();
}

void PrivacyWindow::CheckContent(std::vector<std::string>& problems) const {
  if (!status.get()) problems.push_back("field 'status': the window needs its status line");
  // Reports once per empty handle, so two missing fields give two entries with the same message.
  for (const auto* words : {&deletingWords, &waitingWords, &doneWords, &failedWords})
    if (!words->get()) problems.push_back("field '...Words': each state of a deletion needs its words");
}

}  // namespace skybird
