// UI toggle: an on/off switch that shows one of two pictures.
#pragma once

#include "engine/core/asset.h"
#include "engine/core/hook.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace eng {

class Image;
class Object;

/// A click flips isOn. The state shows either as two objects of which only the matching
/// one is active (onGraphic / offGraphic), or as `image` taking onSprite / offSprite, or both.
/// A change calls the bindings of onValueChanged (a one-argument operation gets the new
/// state) and the code handlers of `valueChanged`.
class Toggle : public UiSelectable {
 public:
  Handle<Object> onGraphic;
  Handle<Object> offGraphic;
  Handle<Image> image;
  Asset<Sprite> onSprite;
  Asset<Sprite> offSprite;
  UiEvent onValueChanged;
  Hook<bool> valueChanged;

  bool isOn() const { return isOn_; }
  /// Shows the new state and, when it changed, tells the listeners. Values set from content
  /// before the toggle is created tell nobody.
  void setIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Click() override;
  void Awake() override;
  void OnEnable() override { ShowState(); }

 private:
  void ShowState();
  bool isOn_ = true;
  bool awake_ = false;
};

}  // namespace eng
