// The height scale: the bird's height in kilometres, its marker, and the record marker.
#include "game/play/height_scroll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/play/bird.h"
#include "game/play/game_controller.h"
#include "game/profile/data.h"

namespace skybird {

int HeightScroll::HeightKm(float y) {
  // Heights far outside any flight are held at a bound so the arithmetic cannot overflow;
  // a height that is not a number reads as the ground.
  if (std::isnan(y)) y = 0;
  const double bounded = std::fmax(-1e9, std::fmin(1e9, static_cast<double>(y)));
  const long long whole = static_cast<long long>(std::trunc(bounded));
  return static_cast<int>(whole * 135 / 400 + 5);
}

void HeightScroll::Start() {
  Data* data = Data::Instance();
  // In floating point: the stored record may be any int, and near the lowest one the
  // subtraction would overflow.
  const float recordKm = data ? static_cast<float>(data->heightRecord) : 0.0f;
  if (record) record->transform().setLocalPosition({kRecordX, recordKm - kTopKm, 0});
  PlaceMarks();
}

void HeightScroll::PlaceMarks() {
  std::vector<eng::Object*> found;
  eng::Object* finish = nullptr;
  for (eng::Object* o : world().AllObjects(false)) {
    if (o->CompareTag("Star")) found.push_back(o);
    if (!finish && o->CompareTag("LevelComplete")) finish = o;
  }
  std::sort(found.begin(), found.end(), [](eng::Object* a, eng::Object* b) {
    return a->transform().position().y < b->transform().position().y;
  });
  const auto place = [this](eng::Object& mark, const eng::Object& at) {
    const float km = static_cast<float>(HeightKm(at.transform().position().y));
    mark.transform().setLocalPosition({marksX, km - kTopKm, 0});
  };
  markedStars_.assign(starMarks.size(), {});
  for (std::size_t i = 0; i < starMarks.size(); ++i) {
    eng::Object* mark = starMarks[i].get();
    if (!mark) continue;
    mark->SetActive(i < found.size());
    if (i >= found.size()) continue;
    place(*mark, *found[i]);
    markedStars_[i] = found[i];
  }
  if (eng::Object* mark = finishMark.get()) {
    mark->SetActive(finish != nullptr);
    if (finish) place(*mark, *finish);
  }
}

void HeightScroll::FixedUpdate() {
  GameController* gc = GameController::Instance();
  Bird* bird = gc ? gc->bird.get() : nullptr;
  if (!bird) return;
  for (std::size_t i = 0; i < markedStars_.size() && i < starMarks.size(); ++i) {
    eng::Object* mark = starMarks[i].get();
    if (mark && mark->activeSelf() && !markedStars_[i]) mark->SetActive(false);
  }
  const int km = HeightKm(bird->transform().position().y);
  const float markerY = static_cast<float>(km - kTopKm);
  if (heightLabel) heightLabel->text = std::to_string(km) + "km";
  if (slider) slider->transform().setLocalPosition({kSliderX, markerY, 0});
  if (km > gc->attemptHeight) gc->attemptHeight = km;
  Data* data = Data::Instance();
  if (data && km > data->heightRecord) {
    if (record) record->transform().setLocalPosition({kRecordX, markerY, 0});
    gc->isNewRecord = true;
    // Only in memory: the game controller stores and submits it when the attempt is banked.
    data->heightRecord = km;
  }
}

void HeightScroll::Describe(eng::TypeBuilder<HeightScroll>& t) {
  t.field("slider", &HeightScroll::slider);
  t.field("heightLabel", &HeightScroll::heightLabel);
  t.field("record", &HeightScroll::record);
  t.field("starMarks", &HeightScroll::starMarks);
  t.field("finishMark", &HeightScroll::finishMark);
  t.field("marksX", &HeightScroll::marksX);
}

namespace {
const eng::TypeRegistration<HeightScroll> kReg("HeightScroll",
                                               [](auto& t) { HeightScroll::Describe(t); });
}  // namespace

}  // namespace skybird
