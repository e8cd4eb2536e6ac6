// Transfer window: ProfileTransfer's state on screen, its operations on the buttons.
#include "game/menu/transfer_window.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/menu/localize_now.h"
#include "game/services/profile_transfer.h"

namespace skybird {

namespace {

// Shows the state of the ProfileTransfer service on three panels and turns button presses into
// calls on that service. The service holds the shared data (state, failure, typed digits,
// counters); the window adds only mode_, which tells saving from entering. OpenSave and OpenEnter
// set mode_, drop the previous attempt, activate the object and redraw at once. The keypad and
// answer buttons leave the labels alone: they change the service, and the next Update shows the
// result.
const eng::TypeRegistration<TransferWindow> kReg("TransferWindow",
                                                 [](auto& t) { TransferWindow::Describe(t); });

// Update calls this every frame, so an object already in the wanted state is left alone. An empty
// handle is ignored, which lets content leave a part out.
void SetActive(const eng::Handle<eng::Object>& o, bool active) {
  if (eng::Object* object = o.get(); object && object->activeSelf() != active)
    object->SetActive(active);
}

void SetText(const eng::Handle<eng::Text>& t, const std::string& words) {
  if (eng::Text* text = t.get(); text && text->text != words) text->text = words;
}

// For the button operations, where a missing service deserves a warning. Update and StatusKey ask
// for the instance directly, since a warning there would repeat every frame.
ProfileTransfer* Transfer() {
  ProfileTransfer* t = ProfileTransfer::Instance();
  if (!t) eng::Log::Warning("TransferWindow: there is no ProfileTransfer in the loaded scenes");
  return t;
}


}  // namespace

void TransferWindow::Describe(eng::TypeBuilder<TransferWindow>& t) {
  t.field("savePanel", &TransferWindow::savePanel)
      .field("enterPanel", &TransferWindow::enterPanel)
      .field("confirmPanel", &TransferWindow::confirmPanel)
      .field("codeGroups", &TransferWindow::codeGroups)
      .field("validRow", &TransferWindow::validRow)
      .field("timeLeft", &TransferWindow::timeLeft)
      .field("validCaption", &TransferWindow::validCaption)
      .field("typed", &TransferWindow::typed)
      .field("localStars", &TransferWindow::localStars)
      .field("localCoins", &TransferWindow::localCoins)
      .field("localBirds", &TransferWindow::localBirds)
      .field("offerStars", &TransferWindow::offerStars)
      .field("offerCoins", &TransferWindow::offerCoins)
      .field("offerBirds", &TransferWindow::offerBirds)
      .field("mode", &TransferWindow::mode_)
      .op("OpenSave", &TransferWindow::OpenSave)
      .op("OpenEnter", &TransferWindow::OpenEnter)
      .op("Digit", &TransferWindow::Digit)
      .op("Erase", &TransferWindow::Erase)
      .op("Submit", &TransferWindow::Submit)
      .op("Replace", &TransferWindow::Replace)
      .op("Keep", &TransferWindow::Keep)
      .op("Close", &TransferWindow::Close);
}

void TransferWindow::OpenSave() {
  ProfileTransfer* t = Transfer();
  // Checked before mode_ changes, so a request under way keeps the panel it was started from.
  if (!t || t->busy()) return;
  mode_ = "save";
  // Cancel has to come before the save; in the other order it would be aimed at the save just
  // started.
  t->Cancel();
  t->SaveToAccount();
  object().SetActive(true);
  // Redrawn by hand so that the right panel and status line are already active when LocalizeNow
  // goes over the object.
  Update();
  LocalizeNow(object());
}

void TransferWindow::OpenEnter() {
  ProfileTransfer* t = Transfer();
  if (!t || t->busy()) return;
  mode_ = "enter";
  t->Cancel();
  object().SetActive(true);
  Update();
  LocalizeNow(object());
}

void TransferWindow::Digit(int digit) {
  if (ProfileTransfer* t = Transfer()) {
    // A key after a refusal starts the next try.
    if (t->state == "failed") t->Cancel();
    t->TypeDigit(digit);
  }
}

void TransferWindow::Erase() {
  ProfileTransfer* t = Transfer();
  if (!t) return;
  if (t->state == "failed") {
    // Mending the code refused: the refusal goes, the digits stay.
    const std::string typed = t->typed;
    t->Cancel();
    // Cancel may clear the typed digits, so the copy taken before it is written back before
    // EraseDigit works on them.
    t->typed = typed;
  }
  t->EraseDigit();
}

void TransferWindow::Submit() {
  if (ProfileTransfer* t = Transfer()) t->SubmitTyped();
}

void TransferWindow::Replace() {
  if (ProfileTransfer* t = Transfer()) t->Confirm();
}

// While the service is busy the question stays up. Without a service this does nothing, whereas
// Close still hides the window.
void TransferWindow::Keep() {
  ProfileTransfer* t = Transfer();
  if (!t || t->busy()) return;
  t->Cancel();
  Close();
}

void TransferWindow::Close() {
  ProfileTransfer* t = Transfer();
  if (t && t->busy()) return;  // an answer under way lands on the window it belongs to
  if (t) t->Cancel();
  object().SetActive(false);
}

// Returns the name of the status child to show. A failure wins over everything else; "storage" and
// "refused" share the line "failed", and other failures, such as "offline", are line names
// themselves. A code that still works and the "confirm" state give "", so no line shows.
std::string TransferWindow::StatusKey() const {
  const ProfileTransfer* t = ProfileTransfer::Instance();
  if (!t) return "";
  if (t->state == "failed") {
    if (t->failure == "storage" || t->failure == "refused") return "failed";
    return t->failure;
  }
  if (t->state == "code" && t->secondsLeft <= 0) return "expired";
  if (t->state == "saving" || t->state == "checking" || t->state == "linking") return t->state;
  return "";
}

// Runs every frame, so it has to give the same result when repeated. Taking the absolute value
// first does that: words at -60 and time at 60 stay there in English, and become 60 and -60 in
// Arabic however often this runs. Negating the positions alone would swap them on every call.
void TransferWindow::PlaceCaption() {
  Localization* words = validCaption.get();
  eng::Text* time = timeLeft.get();
  if (!words || !words->text || !time) return;
  eng::UiRect* wordsRect = words->object().GetComponent<eng::UiRect>();
  eng::UiRect* timeRect = time->object().GetComponent<eng::UiRect>();
  if (!wordsRect || !timeRect) return;
  // The words as content lays them out are on the left; a right-to-left language reads the
  // time after them, so on their left.
  const bool rightToLeft = LabelLanguage() == eng::Language::Arabic;
  const float side = rightToLeft ? -1.0f : 1.0f;
  wordsRect->anchoredPosition.x = -side * std::abs(wordsRect->anchoredPosition.x);
  timeRect->anchoredPosition.x = side * std::abs(timeRect->anchoredPosition.x);
  // Each text is aligned towards the other, so the gap between words and time stays the same
  // whatever their length.
  words->text->alignment =
      rightToLeft ? eng::TextAlignment::MiddleLeft : eng::TextAlignment::MiddleRight;
  time->alignment = rightToLeft ? eng::TextAlignment::MiddleRight : eng::TextAlignment::MiddleLeft;
}

void TransferWindow::Update() {
  const ProfileTransfer* t = ProfileTransfer::Instance();
  if (!t) return;
  // Going offline while linking turns the state to "failed", and the question stays up to show
  // that. The same failure while a code is being checked shows on the keypad, because the question
  // was not up. This reads confirmPanel as the last redraw left it, so it must be worked out
  // before the SetActive calls below.
  const bool asking = t->state == "confirm" || t->state == "linking" ||
                      (t->state == "failed" && mode_ == "enter" && t->failure == "offline" &&
                       confirmPanel.get() && confirmPanel.get()->activeSelf());
  SetActive(savePanel, mode_ == "save");
  SetActive(enterPanel, mode_ == "enter" && !asking);
  SetActive(confirmPanel, mode_ == "enter" && asking);
  // Each panel's status lines: the one named by the state or failure shows.
  const std::string key = StatusKey();
  for (const auto* p : {&savePanel, &enterPanel, &confirmPanel}) {
    eng::Object* panel = p->get();
    if (!panel) continue;
    for (eng::Object* group : panel->children()) {
      if (group->name() != "Status") continue;
      for (eng::Object* line : group->children()) {
        const bool show = line->name() == key;
        // Lines already right are skipped, so LocalizeNow runs only when a line appears and not on
        // every frame.
        if (line->activeSelf() == show) continue;
        line->SetActive(show);
        if (show) LocalizeNow(*line);
      }
    }
  }
  // An expired code stays readable, but the row with its remaining time goes.
  const bool codeGood = t->state == "code" && t->secondsLeft > 0;
  const std::size_t group = ProfileTransfer::kCodeDigits / 2;
  // With eight digits a group is 4: label 0 takes digits 0 to 3 and label 1 takes 4 to 7. The size
  // check keeps substr inside a code that is shorter than expected.
  for (std::size_t i = 0; i < codeGroups.size(); ++i)
    SetText(codeGroups[i], t->state == "code" && t->code.size() >= (i + 1) * group
                               ? t->code.substr(i * group, group)
                               : "");
  SetActive(validRow, codeGood);
  // Seconds below ten get a leading zero: 581 gives "9:41" and 65 gives "1:05".
  const std::string time = std::to_string(t->secondsLeft / 60) + ":" +
                           (t->secondsLeft % 60 < 10 ? "0" : "") +
                           std::to_string(t->secondsLeft % 60);
  SetText(timeLeft, time);
  PlaceCaption();
  for (std::size_t i = 0; i < typed.size(); ++i)
    SetText(typed[i], i < t->typed.size() ? t->typed.substr(i, 1) : "_");
  SetText(localStars, std::to_string(t->localStars));
  SetText(localCoins, std::to_string(t->localCoins));
  SetText(localBirds, std::to_string(t->localBirds));
  SetText(offerStars, std::to_string(t->offerStars));
  SetText(offerCoins, std::to_string(t->offerCoins));
  SetText(offerBirds, std::to_string(t->offerBirds));
}

}  // namespace skybird
