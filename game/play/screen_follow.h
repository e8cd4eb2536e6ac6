// Keeps a UI label on the screen point of a world object (the floating pop-ups over the bird).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/type_registry.h"

namespace eng {
class Canvas;
class UiRect;
}  // namespace eng

namespace skybird {

/// UI labels live on canvases, which fill the screen; a pop-up made as a child of the bird
/// still has to show at the bird. This pins the label's rectangle (its UiRect anchored
/// position, anchors at the canvas centre) to where `target` appears through the main camera,
/// every frame after the frame hooks (so after the camera has followed the bird). The label's
/// own local position stays free for the template's animation, and the canvas it sits on is
/// drawn through the main camera, under the HUD.
class ScreenFollow : public eng::Component {
 public:
  /// The world object to show at; the parent of the label's canvas when not set.
  eng::Handle<eng::Object> target;

  void Awake() override;

  static void Describe(eng::TypeBuilder<ScreenFollow>& t);

 private:
  eng::Routine Follow();
  void Place();

  // The label's rectangle and canvas, found once: it is placed every frame. Found again when
  // either goes or the label moves to another parent.
  eng::Handle<eng::UiRect> rect_;
  eng::Handle<eng::Canvas> canvas_;
  const eng::Object* foundUnder_ = nullptr;
};

}  // namespace skybird
