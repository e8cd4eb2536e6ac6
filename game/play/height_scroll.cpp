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

float HeightScroll::ScaleY(double km, int top) {
  // In floating point: the stored record may be any int, and near the lowest one the
  // subtraction would overflow.
  const double length = kTopKm;
  const double y = km * length / std::max(top, 1) - length;
  return static_cast<float>(std::min(0.0, y));
}

void HeightScroll::Start() {
  FindMarks();
  PlaceMarks();
}

void HeightScroll::FindMarks() {
  std::vector<eng::Object*> found;
  eng::Object* finish = nullptr;
  for (eng::Object* o : world().AllObjects(false)) {
    if (o->CompareTag("Star")) found.push_back(o);
    if (!finish && o->CompareTag("LevelComplete")) finish = o;
  }
  std::sort(found.begin(), found.end(), [](eng::Object* a, eng::Object* b) {
    return a->transform().position().y < b->transform().position().y;
  });
  markedStars_.assign(starMarks.size(), {});
  starKm_.assign(starMarks.size(), 0);
  for (std::size_t i = 0; i < starMarks.size() && i < found.size(); ++i) {
    markedStars_[i] = found[i];
    starKm_[i] = HeightKm(found[i]->transform().position().y);
  }
  for (std::size_t i = 0; i < starMarks.size(); ++i)
    if (eng::Object* mark = starMarks[i].get()) mark->SetActive(i < found.size());
  hasFinish_ = finish != nullptr;
  finishKm_ = finish ? HeightKm(finish->transform().position().y) : 0;
  if (eng::Object* mark = finishMark.get()) mark->SetActive(hasFinish_);
  topKm = std::max(kTopKm, finishKm_);
}

void HeightScroll::PlaceMarks() {
  Data* data = Data::Instance();
  const double recordKm = data ? static_cast<double>(data->heightRecord) : 0.0;
  if (record) record->transform().setLocalPosition({kRecordX, ScaleY(recordKm, topKm), 0});
  for (std::size_t i = 0; i < starMarks.size() && i < starKm_.size(); ++i)
    if (eng::Object* mark = starMarks[i].get())
      mark->transform().setLocalPosition({marksX, ScaleY(starKm_[i], topKm), 0});
  if (eng::Object* mark = finishMark.get(); mark && hasFinish_)
    mark->transform().setLocalPosition({marksX, ScaleY(finishKm_, topKm), 0});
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
  // A level without a finish has no top of its own: the scale grows with the bird.
  if (!hasFinish_ && km > topKm) {
    topKm = km;
    PlaceMarks();
  }
  const float markerY = ScaleY(km, topKm);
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
  t.field("topKm", &HeightScroll::topKm);
}

namespace {
const eng::TypeRegistration<HeightScroll> kReg("HeightScroll",
                                               [](auto& t) { HeightScroll::Describe(t); });
}  // namespace

}  // namespace skybird
