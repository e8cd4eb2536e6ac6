// The level's count-down on screen ("3", "2", "1", "GO!") and the first attempts' hint.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace skybird {

/// On the HUD. The flight control tells it each step of its count-down as it logs it, so the
/// big number changes in the same frame as the log line. On the first attempts of a profile it
/// also shows where to press and that presses wait for "GO!"; on any attempt a press before
/// "GO!" brings up the "wait" line, so a press that does nothing is explained.
class CountDownView : public eng::Component {
 public:
  /// The object with the big digits (shown for 3, 2 and 1).
  eng::Handle<eng::Object> number;
  /// The digits' label.
  eng::Handle<eng::Text> numberLabel;
  /// The "GO!" object (a localized label).
  eng::Handle<eng::Object> go;
  /// The line that says presses wait for "GO!".
  eng::Handle<eng::Object> waitLine;
  /// Where to press and what holding does: shown on the first attempts only.
  eng::Handle<eng::Object> hint;
  /// Attempts of a profile that show the hint.
  int hintAttempts = 3;
  /// Seconds of game time "GO!" stays on screen.
  float goSeconds = 0.8f;
  /// Seconds of game time the hint stays after "GO!".
  float hintSeconds = 3.0f;
  /// The step on screen: 3, 2, 1, 0 for "GO!", -1 for nothing.
  int shown = -1;
  /// This attempt shows the hint (decided when the count-down begins).
  bool isHintAttempt = false;

  /// Step 3, 2 or 1 shows that number, 0 shows "GO!"; the first step decides on the hint.
  void Show(int step);
  /// A press before "GO!": the wait line shows until "GO!".
  void OnEarlyPress();

  void Awake() override;
  /// The hint goes when the attempt ends: the result and the offers take the screen.
  void Update() override;

  static void Describe(eng::TypeBuilder<CountDownView>& t);

 private:
  /// The shown object pops in from a larger size over a few frames of game time.
  eng::Routine Pop(eng::Handle<eng::Object> target);
  /// Hides "GO!" and then the hint once their time is over.
  eng::Routine AfterGo();
  eng::RoutineHandle pop_;
};

}  // namespace skybird
