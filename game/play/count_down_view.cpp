// The count-down on screen and the hint of a profile's first attempts.
#include "game/play/count_down_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/menu/localize_now.h"
#include "game/play/game_controller.h"
#include "game/play/gameplay_ui.h"
#include "game/play/text_shadow.h"
#include "game/profile/data.h"
#include "game/windows/free_for_ads.h"

namespace skybird {
namespace {

void SetActive(const eng::Handle<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->SetActive(active);
}

// The pop: from kPopFrom times the size down to the size, in kPopSeconds of game time.
constexpr float kPopFrom = 1.6f;
constexpr float kPopSeconds = 0.25f;

// The labels of OBJECT that are not shadows: a shadow of the same size shares their pictures.
std::vector<eng::Text*> OwnLabels(eng::Object* object) {
  std::vector<eng::Text*> all, own;
  if (object) object->GetComponentsInChildren(all, true);
  for (eng::Text* t : all)
    if (!t->object().GetComponent<TextShadow>()) own.push_back(t);
  return own;
}

// A step's words change in the middle of a frame, after the shadows have taken theirs.
void RefreshShadows(eng::Object* object) {
  std::vector<TextShadow*> shadows;
  if (object) object->GetComponentsInChildren(shadows, true);
  for (TextShadow* s : shadows) s->Copy();
}

}  // namespace

void CountDownView::Awake() {
  // "GO!" and the hint appear in the middle of a frame, before their labels start.
  LocalizeNow(object());
  // Each step pops in from a larger size: its pictures at every size it passes are made
  // before the count-down starts, so no frame of it waits for letters to be drawn.
  if (eng::Text* label = numberLabel.get())
    for (const char* digit : {"3", "2", "1"}) label->Prepare(digit, 1, kPopFrom);
  for (eng::Text* label : OwnLabels(go.get())) label->Prepare(label->text, 1, kPopFrom);
  SetActive(number, false);
  SetActive(go, false);
  SetActive(waitLine, false);
  SetActive(hint, false);
}

void CountDownView::Update() {
  eng::Object* shownHint = hint.get();
  if (!shownHint || !shownHint->activeSelf()) return;
  const GameController* gc = GameController::Instance();
  if (gc && gc->isGameOvered) shownHint->SetActive(false);
  // The free-shots offer slides in where the hint's boxes sit; the offer is what the player
  // needs then.
  const GameplayUI* ui = GameplayUI::Instance();
  const FreeForAds* offer = ui ? ui->AdsWindow.get() : nullptr;
  if (offer && offer->IsOffered()) shownHint->SetActive(false);
}

void CountDownView::Show(int step) {
  if (step == 3) {
    // A new count-down is a new attempt of this profile.
    Data* data = Data::Instance();
    isHintAttempt = data && data->started() && data->CountLevelAttempt() < hintAttempts;
    SetActive(hint, isHintAttempt);
    SetActive(waitLine, isHintAttempt);
  }
  shown = step;
  if (step > 0) {
    if (eng::Text* label = numberLabel.get()) label->text = std::to_string(step);
    RefreshShadows(number.get());
    SetActive(go, false);
    SetActive(number, true);
  } else {
    SetActive(number, false);
    SetActive(waitLine, false);
    RefreshShadows(go.get());
    SetActive(go, true);
    StartRoutine(AfterGo());
  }
  if (pop_) StopRoutine(pop_);
  pop_ = StartRoutine(Pop(step > 0 ? number : go));
}

void CountDownView::OnEarlyPress() {
  if (shown > 0) SetActive(waitLine, true);
}

eng::Routine CountDownView::Pop(eng::Handle<eng::Object> target) {
  float t = 0;
  while (target) {
    const float k = std::min(t / kPopSeconds, 1.0f);
    const float s = kPopFrom + (1 - kPopFrom) * k * (2 - k);  // eases out
    target->transform().setLocalScale({s, s, 1});
    if (k >= 1) co_return;
    co_await eng::WaitNextFrame();
    t += static_cast<float>(world().time().deltaTime);
  }
}

eng::Routine CountDownView::AfterGo() {
  co_await eng::WaitSeconds(goSeconds);
  SetActive(go, false);
  shown = -1;
  co_await eng::WaitSeconds(std::max(0.0f, hintSeconds - goSeconds));
  SetActive(hint, false);
}

void CountDownView::Describe(eng::TypeBuilder<CountDownView>& t) {
  t.field("number", &CountDownView::number);
  t.field("numberLabel", &CountDownView::numberLabel);
  t.field("go", &CountDownView::go);
  t.field("waitLine", &CountDownView::waitLine);
  t.field("hint", &CountDownView::hint);
  t.field("hintAttempts", &CountDownView::hintAttempts);
  t.field("goSeconds", &CountDownView::goSeconds);
  t.field("hintSeconds", &CountDownView::hintSeconds);
  t.field("shown", &CountDownView::shown);
  t.field("isHintAttempt", &CountDownView::isHintAttempt);
  t.op("Show", &CountDownView::Show);
  t.op("OnEarlyPress", &CountDownView::OnEarlyPress);
}

namespace {
const eng::TypeRegistration<CountDownView> kReg("CountDownView",
                                                [](auto& t) { CountDownView::Describe(t); });
}  // namespace

}  // namespace skybird
