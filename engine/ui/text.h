// UI text label.
#pragma once

#include <string>
#include <vector>

#include "engine/render/texture_cache.h"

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

/// Text in the font library's fonts (bold on request), each character in the first font that
/// has it. The rendered text is kept as a texture until the text, the size or the style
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
  /// When the text (wrapped, with `wrap`) does not fit the rectangle at `fontSize`, it is drawn
  /// at the largest size down to `minFontSize` at which it does (at `minFontSize` when none
  /// does). Text that fits is drawn at `fontSize`, as without it. For labels whose text
  /// changes with the language.
  bool bestFit = false;
  /// The smallest letter size best fit goes down to, in canvas units.
  int minFontSize = 10;

  void Draw(Painter& painter, const UiFrame& frame, Color tint) const override;

  /// The size in local units of WORDS drawn as this label draws its text (best fit
  /// included) in FRAME, in a picture of OUTPUT_SCALE output pixels per game pixel.
  Vec2 DrawnSize(const std::string& words, const UiFrame& frame, float outputScale = 1) const;
  /// The letter size in game pixels at which WORDS are drawn in FRAME (best fit included), in a
  /// picture of OUTPUT_SCALE output pixels per game pixel; 0 for nothing drawn.
  float DrawnLetterSize(const std::string& words, const UiFrame& frame,
                        float outputScale = 1) const;
  /// Whether they stay inside FRAME's rectangle (with half an output pixel of slack).
  bool Fits(const std::string& words, const UiFrame& frame, float outputScale = 1) const;

  /// Makes ahead of time, at the next picture, every texture the label needs to show WORDS
  /// while its scale goes between FROM_SCALE and TO_SCALE (1: its size when nothing above it in
  /// its canvas is scaled), shown or hidden: a count-down's digits that pop in make no picture
  /// in the frame they first show. The textures are kept until they go unused for the
  /// cache's idle time.
  void Prepare(const std::string& words, float fromScale = 1, float toScale = 1);
  bool preparing() const { return !prepare_.empty() || !pictures_.empty(); }
  /// The UI system's part of Prepare, a few pictures at a time so no frame waits long: makes
  /// at most BUDGET textures (and takes them off it). FRAME is the label's,
  /// REST_UNITS_TO_OUTPUT the output pixels per canvas unit of its canvas.
  void MakePrepared(Painter& painter, const UiFrame& frame, Vec2 restUnitsToOutput, int& budget);

  static HorizontalAlign Horizontal(TextAlignment a);
  /// 0 top, 1 middle, 2 bottom.
  static int Vertical(TextAlignment a);

 private:
  /// The letter size in pixels at which WORDS fit a box of boxW x boxH pixels, from `px` down
  /// to `least`.
  int FittedPixels(const std::string& words, int px, int least, int wrapPx, int boxW,
                   int boxH) const;
  /// How WORDS are rasterised: letter size and wrap width in pixels, and the scale from the
  /// texture's pixels to output pixels.
  struct Raster {
    int px = 0, wrapPx = 0;
    float scale = 1;
  };
  bool SizeFor(const std::string& words, Vec2 unitsToOutput, Vec2 box, Raster& out) const;
  /// The same words from the next size up the ladder of sizes.
  static Raster OnLadder(Raster r);
  /// The cached texture of WORDS at R, made when missing; GROWS puts it in the family of the
  /// label's sizes.
  const TextureCache::Entry* Texture(Painter& painter, const std::string& words, const Raster& r,
                                     bool grows) const;
  /// The cache key of WORDS at R.
  std::string KeyFor(const std::string& words, const Raster& r) const;
  struct Request {
    std::string text;
    float fromScale = 1, toScale = 1;
  };
  std::vector<Request> prepare_;
  /// The textures the requests come to, still to be made, in order.
  struct Picture {
    std::string text;
    Raster raster;
  };
  std::vector<Picture> pictures_;

  // The last fit, so a label that does not change is measured once.
  struct Fit {
    std::string text;
    bool bold = false;
    int px = 0, least = 0, wrapPx = 0, boxW = 0, boxH = 0;
    int result = 0;
    unsigned fonts = 0;  // FontLibrary::generation() it was measured with
  };
  mutable Fit fit_;
  // The letter size in pixels of the last picture and for how many pictures it has held, to
  // tell a label that is changing size.
  mutable int lastPixels_ = 0;
  mutable int heldPictures_ = 0;
  mutable bool resizing_ = false;
};

}  // namespace eng
