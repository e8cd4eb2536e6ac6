// UI image: a sprite or a plain colour filling its rectangle, optionally only in part.
#pragma once

#include "engine/core/asset.h"
#include "engine/core/field_codec.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_graphic.h"

namespace eng {

enum class ImageType {
  Simple,            ///< the whole picture
  FilledHorizontal,  ///< only the left fillAmount of it (bars that fill up)
};

/// Image types are written by name in content: "Simple" or "Filled".
template <>
struct FieldCodec<ImageType> {
  static Json Write(ImageType t);
  static bool Read(ImageType& t, const Json& j, FieldReader& r);
};

/// Draws its sprite stretched over the rectangle, or a block of `color` when it has none.
class Image : public UiGraphic {
 public:
  Asset<Sprite> sprite;
  ImageType type = ImageType::Simple;
  /// Keeps the sprite's proportions, centred in the rectangle.
  bool preserveAspect = false;
  /// A backdrop (the shade behind a window, a flash over the screen): where the screen is wider
  /// than the game view, it is drawn on past whichever of the view's side edges its rectangle
  /// reaches, out to the screen's side. Its layout and what presses reach stay as they are.
  bool bleed = false;

  float fillAmount() const { return fillAmount_; }
  /// Clamped to [0, 1]; shown as the left part when the type is FilledHorizontal.
  void setFillAmount(float f);

  void Draw(Painter& painter, const UiFrame& frame, Color tint) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace eng
