// Image drawing.
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/render/letterbox.h"
#include "engine/render/painter.h"
#include "engine/ui/ui_frame.h"

namespace eng {

Json FieldCodec<ImageType>::Write(ImageType t) {
  return t == ImageType::Simple ? "Simple" : "Filled";
}

// Accepts more spellings than Write produces: "FilledHorizontal" and the numbers 0 and 1 also
// load, but are saved again as "Simple" or "Filled". On failure t keeps its value.
bool FieldCodec<ImageType>::Read(ImageType& t, const Json& j, FieldReader& r) {
  if (j == "Simple" || j == 0) {
    t = ImageType::Simple;
    return true;
  }
  if (j == "Filled" || j == "FilledHorizontal" || j == 1) {
    t = ImageType::FilledHorizontal;
    return true;
  }
  r.Fail(R"(expected "Simple" or "Filled")");
  return false;
}

namespace {

const TypeRegistration<Image> kReg("Image", [](auto& t) {
  t.field("sprite", &Image::sprite);
  t.field("color", &Image::color);
  t.field("type", &Image::type);
  t.field("preserveAspect", &Image::preserveAspect);
  t.field("bleed", &Image::bleed);
  t.property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
});

}  // namespace

void Image::setFillAmount(float f) {
  // NaN needs its own test because clamp's comparisons are all false for it and would let it
  // through.
  fillAmount_ = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 1.0f);
}

void Image::Draw(Painter& painter, const UiFrame& frame, Color tint) const {
  const Color c = color * tint;
  if (c.a <= 0) return;
  if (type == ImageType::FilledHorizontal && fillAmount_ <= 0) return;
  Vec2 lo = frame.min, hi = frame.max;
  if (preserveAspect && sprite) {
    const Vec2 want = sprite->pixelSize();
    const Vec2 have = hi - lo;
    // The smaller ratio makes both sides fit: a 200 x 100 sprite in a 300 x 300 rectangle gets s =
    // 1.5, so it is 300 x 150 and starts 75 units in on y.
    const float s = std::min(have.x / want.x, have.y / want.y);
    const Vec2 fit = want * s;
    lo += (have - fit) * 0.5f;
    hi = lo + fit;
  }
  if (bleed) {
    // Reaching an edge of the view (within a pixel) carries the picture on to the widest
    // screen's edge on that side; the shown area cuts it where the screen ends.
    const Quad drawn = frame.ScreenQuad(lo, hi);
    const ScreenRect at = ScreenRect::Bounding(drawn.begin(), drawn.end());
    const ScreenRect widest = WidestViewRect();
    const float perUnit = std::fabs(frame.screenScale().x);
    if (perUnit > 0) {
      // The distances are in view pixels and lo is in frame units, hence the division: 200 pixels
      // at 0.5 pixels per unit move the edge 400 units.
      if (at.min.x <= 1) lo.x -= (at.min.x - widest.min.x) / perUnit;
      if (at.max.x >= kGameViewWidth - 1) hi.x += (widest.max.x - at.max.x) / perUnit;
    }
    painter.PushClipFromShown(widest);
  }
  // Taken after the bleed, so a partial fill is a share of the widened rectangle.
  const Vec2 full = hi - lo;
  QuadUv uv;
  if (type == ImageType::FilledHorizontal) {
    hi.x = lo.x + full.x * fillAmount_;
    // Cutting the texture by the same share crops the picture instead of squeezing it: at 0.25 a
    // 400 unit bar shows its first 100 units.
    uv.u1 = fillAmount_;
  }
  const Quad q = frame.ScreenQuad(lo, hi);
  if (!sprite) {
    painter.FillQuad(q, c);
  } else {
    // Uses the whole size, not the filled part, so the value stays the same while a bar fills.
    const Vec2 outputPixels = glm::abs(full) * frame.screenScale() * painter.outputScale();
    painter.DrawSprite(*sprite, q, outputPixels, uv, c);
  }
  // Pairs with the push above; a return added between the two would leave the clip in place for
  // later drawing.
  if (bleed) painter.PopClip();
}

}  // namespace eng
