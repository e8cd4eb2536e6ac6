// UI text label.
#pragma once

#include <string>

#include "engine/core/field_codec.h"
#include "engine/ui/font_library.h"
#include "engine/ui/ui_graphic.h"

namespace eng {

/// Where the text block sits in the label's rectangle.
enum class TextAlignment {
  TopLeft,
  TopCenter,
  TopRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  BottomLeft,
  BottomCenter,
  BottomRight,
};

/// Written by name in content ("MiddleCenter"; "UpperLeft" / "LowerRight" spellings too).
template <>
struct FieldCodec<TextAlignment> {
  static Json Write(TextAlignment a);
  static bool Read(TextAlignment& a, const Json& j, FieldReader& r);
};

/// Text in DejaVu Sans (bold on request), falling back to a CJK font for characters DejaVu
/// lacks. The rendered text is kept as a texture until the text, the size or the style
/// changes; colour is applied when drawing, so fading a label costs nothing.
class Text : public UiGraphic {
 public:
  std::string text;
  /// Letter size in canvas units.
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::TopLeft;
  bool bold = false;
  /// Breaks lines between words to stay inside the rectangle's width.
  bool wrap = true;

  void Draw(Painter& painter, const UiFrame& frame, Color tint) const override;

  static HorizontalAlign Horizontal(TextAlignment a);
  /// 0 top, 1 middle, 2 bottom.
  static int Vertical(TextAlignment a);
};

}  // namespace eng
