// Text label drawing.
#include "engine/ui/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/painter.h"
#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_system.h"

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

int Text::FittedPixels(const std::string& words, int px, int least, int wrapPx, int boxW,
                       int boxH) const {
  FontLibrary& fonts = FontLibrary::Get();
  if (fit_.result > 0 && fit_.text == words && fit_.bold == bold && fit_.px == px &&
      fit_.least == least && fit_.wrapPx == wrapPx && fit_.boxW == boxW && fit_.boxH == boxH &&
      fit_.fonts == fonts.generation())
    return fit_.result;
  auto fits = [&](int size) {
    const FontLibrary::Extent e = fonts.Measure(words, size, bold, wrapPx);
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
  fit_ = {words, bold, px, least, wrapPx, boxW, boxH, result, fonts.generation()};
  return result;
}

bool Text::SizeFor(const std::string& words, Vec2 unitsToOutput, Vec2 box, Raster& out) const {
  if (unitsToOutput.y <= 0 || unitsToOutput.x <= 0) return false;
  const float wanted = fontSize * unitsToOutput.y;
  out.px = std::clamp(static_cast<int>(std::lround(wanted)), 1, kMaxPixelSize);
  out.scale = wanted / out.px;
  out.wrapPx = wrap ? static_cast<int>(box.x * unitsToOutput.x / out.scale) : 0;
  if (bestFit) {
    const int boxW = static_cast<int>(box.x * unitsToOutput.x / out.scale);
    const int boxH = static_cast<int>(box.y * unitsToOutput.y / out.scale);
    const int least = std::clamp(
        static_cast<int>(std::lround(minFontSize * unitsToOutput.y / out.scale)), 1, out.px);
    out.px = FittedPixels(words, out.px, least, out.wrapPx, boxW, boxH);
  }
  return true;
}

Text::Raster Text::OnLadder(Raster r) {
  const int ladder = LadderSize(r.px);
  r.scale *= static_cast<float>(r.px) / static_cast<float>(ladder);
  r.wrapPx = static_cast<int>(std::lround(static_cast<double>(r.wrapPx) * ladder / r.px));
  r.px = ladder;
  return r;
}

std::string Text::KeyFor(const std::string& words, const Raster& r) const {
  // A picture drawn before a font came is drawn again with it.
  return "text:" + std::to_string(FontLibrary::Get().generation()) + ":" +
         std::to_string(r.px) + (bold ? "b" : "r") + ":" + std::to_string(r.wrapPx) +
         ":" + std::to_string(static_cast<int>(Horizontal(alignment))) + ":" + words;
}

const TextureCache::Entry* Text::Texture(Painter& painter, const std::string& words,
                                         const Raster& r, bool grows) const {
  const HorizontalAlign h = Horizontal(alignment);
  const std::string key = KeyFor(words, r);
  if (const TextureCache::Entry* e = painter.textures().Find(key)) return e;
  SDL_Surface* s = FontLibrary::Get().Render(words, r.px, bold, r.wrapPx, h);
  if (!s) return nullptr;
  // A label that grows or shrinks makes a texture per size: they are one family, so the
  // sizes it has passed go soon. Prepared pictures stand alone, kept until they have gone
  // unused for the cache's idle time, since their family's other sizes are drawn first.
  const TextureCache::Entry* e = painter.textures().Put(
      key, s,
      grows ? std::string("text:") + (bold ? "b" : "r") + ":" +
                  std::to_string(static_cast<int>(h)) + ":" + words
            : std::string());
  SDL_FreeSurface(s);
  return e;
}

Vec2 Text::DrawnSize(const std::string& words, const UiFrame& frame, float outputScale) const {
  const Vec2 unitsToOutput = frame.screenScale() * outputScale;
  Raster r;
  // A frame squashed flat shows nothing.
  if (words.empty() || !SizeFor(words, unitsToOutput, frame.size(), r)) return {0, 0};
  const FontLibrary::Extent e = FontLibrary::Get().Measure(words, r.px, bold, r.wrapPx);
  return Vec2(e.w, e.h) * r.scale / unitsToOutput;
}

float Text::DrawnLetterSize(const std::string& words, const UiFrame& frame,
                            float outputScale) const {
  const Vec2 unitsToOutput = frame.screenScale() * outputScale;
  Raster r;
  if (words.empty() || !SizeFor(words, unitsToOutput, frame.size(), r)) return 0;
  return static_cast<float>(r.px) * r.scale / outputScale;
}

bool Text::Fits(const std::string& words, const UiFrame& frame, float outputScale) const {
  const Vec2 size = DrawnSize(words, frame, outputScale);
  const Vec2 slack = 0.5f / (frame.screenScale() * outputScale);
  return size.x <= frame.size().x + slack.x && size.y <= frame.size().y + slack.y;
}

void Text::Prepare(const std::string& words, float fromScale, float toScale) {
  if (words.empty()) return;
  prepare_.push_back({words, std::min(fromScale, toScale), std::max(fromScale, toScale)});
  world().EnsureSubsystem<UiSystem>().AddPreparing(this);
}

void Text::MakePrepared(Painter& painter, const UiFrame& frame, Vec2 restUnitsToOutput,
                        int& budget) {
  // The sizes a label passes through while its scale goes from one end of the range to the
  // other: at each end its own size, and on the way the ladder's sizes (see Draw).
  constexpr int kSteps = 48;
  std::set<std::string> listed;
  for (const Picture& p : pictures_) listed.insert(KeyFor(p.text, p.raster));
  auto list = [&](const std::string& words, const Raster& r) {
    if (listed.insert(KeyFor(words, r)).second) pictures_.push_back({words, r});
  };
  for (const Request& q : prepare_) {
    for (int i = 0; i <= kSteps; ++i) {
      const float k = q.fromScale + (q.toScale - q.fromScale) * static_cast<float>(i) / kSteps;
      Raster r;
      if (!SizeFor(q.text, restUnitsToOutput * k, frame.size(), r)) continue;
      if (i == 0 || i == kSteps) list(q.text, r);
      if (q.toScale > q.fromScale) list(q.text, OnLadder(r));
    }
  }
  prepare_.clear();
  std::size_t done = 0;
  for (; done < pictures_.size(); ++done) {
    const Picture& p = pictures_[done];
    if (painter.textures().Find(KeyFor(p.text, p.raster))) continue;
    if (budget <= 0) break;
    Texture(painter, p.text, p.raster, /*grows=*/false);
    --budget;
  }
  pictures_.erase(pictures_.begin(), pictures_.begin() + static_cast<std::ptrdiff_t>(done));
}

void Text::Draw(Painter& painter, const UiFrame& frame, Color tint) const {
  const Color c = color * tint;
  if (text.empty() || c.a <= 0 || fontSize <= 0) return;
  // Rasterise at the size the letters have in output pixels, so text stays sharp at any
  // window size.
  const Vec2 unitsToOutput = frame.screenScale() * painter.outputScale();
  Raster r;
  if (!SizeFor(text, unitsToOutput, frame.size(), r)) return;
  // While a label grows or shrinks (a count-down's "GO!", a pulse), a texture per whole pixel
  // would be one per picture, each held until its family lets it go: it is drawn from the next
  // size up a ladder instead, a little smaller, with its lines broken at the same width, and
  // at its own size again once it has held still for a few pictures. A single change of size
  // (a new text, a resized window) after it has held still is drawn at the new size at once.
  constexpr int kStillPictures = 3;
  if (r.px == lastPixels_) {
    heldPictures_ = std::min(heldPictures_ + 1, kStillPictures);
    if (heldPictures_ == kStillPictures) resizing_ = false;
  } else {
    // A label that changes size in its first pictures is popping in: that counts as growing
    // or shrinking too.
    resizing_ = lastPixels_ > 0 && heldPictures_ < kStillPictures;
    heldPictures_ = 0;
    lastPixels_ = r.px;
  }
  if (resizing_) r = OnLadder(r);
  const float scale = r.scale;
  const HorizontalAlign h = Horizontal(alignment);
  const TextureCache::Entry* e = Texture(painter, text, r, /*grows=*/true);
  if (!e) return;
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
