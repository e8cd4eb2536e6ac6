// The HUD's height scale: current-height marker, record marker and the "km" label.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

/// Works in the scale's own frame: one unit of y is one kilometre of displayed height and
/// y = 0 stands for 240 km. Reads the bird's height at every physics step, so it stands still
/// while game time is stopped.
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

  static constexpr float kSliderX = 9.16f;
  static constexpr float kRecordX = 8.4f;
  /// Displayed height that sits at y = 0 of the scale.
  static constexpr int kTopKm = 240;

  /// Displayed kilometres for a bird at world height y: trunc(y) x 135 / 400 + 5, in integer
  /// arithmetic that rounds toward zero.
  static int HeightKm(float y);

  void Start() override;
  void FixedUpdate() override;

  static void Describe(eng::TypeBuilder<HeightScroll>& t);

 private:
  /// Puts the star and finish marks where the level holds them.
  void PlaceMarks();
  /// The star each mark stands for.
  std::vector<eng::Handle<eng::Object>> markedStars_;
};

}  // namespace skybird
