// The HUD's height scale: current-height marker, record marker and the "km" label.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

/// Works in the scale's own frame: y = 0 is the top of the scale and y = -240 the ground's 0 km.
/// The top stands for 240 km (one unit a kilometre), or for the level's finish when that is
/// higher, so on tall levels the bird, the finish and the record stay on the scale; a height
/// above the top (a record from a taller level) is shown at the top. Without a finish the top
/// rises with the bird. Reads the bird's height at every physics step, so it stands still while
/// game time is stopped.
class HeightScroll : public eng::Component {
 public:
  /// Marker of the bird's current height (x 9.16).
  eng::Handle<eng::Object> slider;
  /// The current height as "<km>km".
  eng::Handle<eng::Text> heightLabel;
  /// Marker of the height record (x 8.4).
  eng::Handle<eng::Object> record;
  /// Marks of the level's stars, placed at the stars' heights when the scale starts, lowest
  /// star first; a mark goes when its star is taken, and marks without a star are hidden.
  std::vector<eng::Handle<eng::Object>> starMarks;
  /// Mark of the finish line's height; hidden when the level has none.
  eng::Handle<eng::Object> finishMark;
  /// x of the star and finish marks on the scale.
  float marksX = 0;
  /// The kilometres the top of the scale stands for (worked out when the scale starts).
  int topKm = kTopKm;

  static constexpr float kSliderX = 9.16f;
  static constexpr float kRecordX = 8.4f;
  /// The least height the top of the scale (y = 0) stands for, and the scale's length.
  static constexpr int kTopKm = 240;

  /// Displayed kilometres for a bird at world height y: trunc(y) x 135 / 400 + 5, in integer
  /// arithmetic that rounds toward zero.
  static int HeightKm(float y);
  /// y on the scale of KM kilometres when the top stands for TOP_KM: the ground's 0 km at -240,
  /// TOP_KM at 0, and heights above TOP_KM at 0 too.
  static float ScaleY(double km, int topKm);

  void Start() override;
  void FixedUpdate() override;

  static void Describe(eng::TypeBuilder<HeightScroll>& t);

 private:
  /// Finds the level's stars and finish and the top of the scale.
  void FindMarks();
  /// Puts the record, star and finish marks where they stand on the scale.
  void PlaceMarks();
  /// The star each mark stands for, and its height in kilometres.
  std::vector<eng::Handle<eng::Object>> markedStars_;
  std::vector<int> starKm_;
  int finishKm_ = 0;
  bool hasFinish_ = false;
};

}  // namespace skybird
