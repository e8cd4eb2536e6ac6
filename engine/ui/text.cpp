// Text label drawing.
#include "engine/ui/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/render/painter.h"
#include "engine/ui/ui_frame.h"

namespace eng {
namespace {

const char* const kNames[] = {"TopLeft",    "TopCenter",    "TopRight",
                              "MiddleLeft", "MiddleCenter", "MiddleRight",
                              "BottomLeft", "BottomCenter", "BottomRight"};
const char* const kOtherNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                   "MiddleLeft", "MiddleCenter", "MiddleRight",
                                   "LowerLeft",  "LowerCenter",  "LowerRight"};

const TypeRegistration<Text> kReg("Text", [](auto& t) {
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("color", &Text::color);
  t.field("alignment", &Text::alignment);
  t.field("bold", &Text::bold);
  t.field("wrap", &Text::wrap);
  t.field("bestFit", &Text::bestFit);
  t.field("minFontSize", &Text::minFontSize);
});

// Texts larger than this on screen are drawn from a texture of this size, scaled up.
constexpr int kMaxPixelSize = 400;

/// The smallest size of 16 x (9/8)^k pixels that is at least `px` (sizes to 16 are their own).
int LadderSize(int px) {
  if (px <= 16) return px;
  double step = 16;
  while (std::lround(step) < px) step *= 9.0 / 8.0;
  return std::min(static_cast<int>(std::lround(step)), kMaxPixelSize);
}

}  // namespace

Json FieldCodec<TextAlignment>::Write(TextAlignment a) {
  return kNames[static_cast<int>(a)];
}

bool FieldCodec<TextAlignment>::Read(TextAlignment& a, const Json& j, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    for (int i = 0; i < 9; ++i) {
      if (s == kNames[i] || s == kOtherNames[i]) {
        a = static_cast<TextAlignment>(i);
        return true;
      }
    }
  } else if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < 9) {
    a = static_cast<TextAlignment>(j.get<int>());
    return true;
  }
  r.Fail("expected an alignment such as \"MiddleCenter\" or \"TopLeft\"");
  return false;
}

HorizontalAlign Text::Horizontal(TextAlignment a) {
  return static_cast<HorizontalAlign>(static_cast<int>(a) % 3);
}

int Text::Vertical(TextAlignment a) {
  return static_cast<int>(a) / 3;
}

int Text::FittedPixels(int px, int least, int wrapPx, int boxW, int boxH) const {
  if (fit_.result > 0 && fit_.text == text && fit_.bold == bold && fit_.px == px &&
      fit_.least == least && fit_.wrapPx == wrapPx && fit_.boxW == boxW && fit_.boxH == boxH)
    return fit_.result;
  FontLibrary& fonts = FontLibrary::Get();
  auto fits = [&](int size) {
    const FontLibrary::Extent e = fonts.Measure(text, size, bold, wrapPx);
    return e.w <= boxW && e.h <= boxH;
  };
  int result = px;
  if (!fits(px)) {
    // The largest size that fits: sizes below `lo` are known to fit or are the floor, sizes
    // from `hi` up are known not to.
    int lo = least, hi = px;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      (fits(mid) ? lo : hi) = mid;
    }
    result = lo;
  }
  fit_ = {text, bold, px, least, wrapPx, boxW, boxH, result};
  return result;
}

void Text::Draw(Painter& painter, const UiFrame& frame, Color tint) const {
  const Color c = color * tint;
  if (text.empty() || c.a <= 0 || fontSize <= 0) return;
  // Rasterise at the size the letters have in output pixels, so text stays sharp at any
  // window size.
  const Vec2 unitsToOutput = frame.screenScale() * painter.outputScale();
  if (unitsToOutput.y <= 0 || unitsToOutput.x <= 0) return;
  const float wanted = fontSize * unitsToOutput.y;
  int px = std::clamp(static_cast<int>(std::lround(wanted)), 1, kMaxPixelSize);
  const float upscale = wanted / px;
  int wrapPx = wrap ? static_cast<int>(frame.size().x * unitsToOutput.x / upscale) : 0;
  if (bestFit) {
    const int boxW = static_cast<int>(frame.size().x * unitsToOutput.x / upscale);
    const int boxH = static_cast<int>(frame.size().y * unitsToOutput.y / upscale);
    const int least =
        std::clamp(static_cast<int>(std::lround(minFontSize * unitsToOutput.y / upscale)), 1, px);
    px = FittedPixels(px, least, wrapPx, boxW, boxH);
  }
  // While a label grows or shrinks (a count-down's "GO!", a pulse), a texture per whole pixel
  // would be one per picture, each held until its family lets it go: it is drawn from the next
  // size up a ladder instead, a little smaller, with its lines broken at the same width, and
  // at its own size again once it has held still for a few pictures. A single change of size
  // (a new text, a resized window) is drawn at the new size at once.
  constexpr int kStillPictures = 3;
  if (px == lastPixels_) {
    heldPictures_ = std::min(heldPictures_ + 1, kStillPictures);
    if (heldPictures_ == kStillPictures) resizing_ = false;
  } else {
    resizing_ = lastPixels_ > 0 && heldPictures_ < kStillPictures;
    heldPictures_ = lastPixels_ > 0 ? 0 : kStillPictures;
    lastPixels_ = px;
  }
  float scale = upscale;
  if (resizing_) {
    const int ladder = LadderSize(px);
    scale *= static_cast<float>(px) / static_cast<float>(ladder);
    wrapPx = static_cast<int>(std::lround(static_cast<double>(wrapPx) * ladder / px));
    px = ladder;
  }
  const HorizontalAlign h = Horizontal(alignment);
  const std::string key = "text:" + std::to_string(px) + (bold ? "b" : "r") + ":" +
                          std::to_string(wrapPx) + ":" + std::to_string(static_cast<int>(h)) + ":" +
                          text;
  const TextureCache::Entry* e = painter.textures().Find(key);
  if (!e) {
    SDL_Surface* s = FontLibrary::Get().Render(text, px, bold, wrapPx, h);
    if (!s) return;
    // A label that grows or shrinks makes a texture per size: they are one family, so the
    // sizes it has passed go soon.
    e = painter.textures().Put(key, s,
                               std::string("text:") + (bold ? "b" : "r") + ":" +
                                   std::to_string(static_cast<int>(h)) + ":" + text);
    SDL_FreeSurface(s);
    if (!e) return;
  }
  // The texture's size back in local units.
  const Vec2 size = Vec2(e->width, e->height) * scale / unitsToOutput;
  Vec2 lo;
  switch (h) {
    case HorizontalAlign::Left:
      lo.x = frame.min.x;
      break;
    case HorizontalAlign::Center:
      lo.x = (frame.min.x + frame.max.x - size.x) * 0.5f;
      break;
    case HorizontalAlign::Right:
      lo.x = frame.max.x - size.x;
      break;
  }
  switch (Vertical(alignment)) {
    case 0:
      lo.y = frame.max.y - size.y;
      break;
    case 1:
      lo.y = (frame.min.y + frame.max.y - size.y) * 0.5f;
      break;
    default:
      lo.y = frame.min.y;
      break;
  }
  painter.DrawTexture(e->texture, frame.ScreenQuad(lo, lo + size), QuadUv{}, c);
}

}  // namespace eng
