// Quads through SDL_RenderGeometry, letterboxed and clipped.
#include "engine/render/painter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/smooth_picture.h"
#include "engine/render/sprite.h"

namespace eng {
namespace {

SDL_Color ToSdl(Color c) {
  auto ch = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

constexpr float kStep = 1.25f;
// Larger pictures (a sky that overhangs the view) are stretched from this size: past the
// screen's own width the extra pixels cost far more time and memory than they show.
constexpr float kMaxTextureSide = 2048;
// How far from the wanted size step a texture already made may stand in while the wanted one
// is rasterised in the background.
constexpr int kStandInSteps = 8;
// Pixels a first picture may have before it is made small first (about 480 x 270).
constexpr float kQuickArea = 480.0f * 270.0f;
const Color kPlaceholderColor{1, 0, 1, 1};

}  // namespace

Painter::Painter(RenderBackend& backend, DrawList* record)
    : backend_(backend), box_(backend.letterbox()), record_(record) {
  if (!record_) runner_ = std::make_unique<DrawRunner>(backend_.renderer());
  backend_.textures().NextFrame();
  if (RasterQueue* q = backend_.rasterQueue()) q->Collect(backend_.textures());
  clips_.push_back(box_.shown);
  ApplyClip();
}

Painter::~Painter() = default;

void Painter::Emit(DrawCommand& command) {
  command.clip = {clipRect_[0], clipRect_[1], clipRect_[2], clipRect_[3]};
  if (record_)
    record_->push_back(command);
  else
    runner_->Run(command);
}

void Painter::Clear(Color background) {
  const glm::vec4 v = box_.shownRect();
  DrawCommand c;
  c.kind = DrawCommand::Kind::Clear;
  c.color = ToSdl(background);
  c.color.a = 255;
  c.dst = {v.x, v.y, v.z, v.w};
  Emit(c);
}

void Painter::FillQuad(const Quad& q, Color color) {
  DrawTexture(nullptr, q, QuadUv{}, color);
}

namespace {

// True when the quad is an upright rectangle on screen (maybe mirrored): then a plain copy
// draws it, which is exact and avoids the software renderer's trouble with large textured
// triangles (seams, and crashes in SDL 2.26 once a texture is wider than the picture).
bool Upright(const Vec2 p[4]) {
  constexpr float kEps = 0.01f;
  const bool rowsFlat = std::fabs(p[0].y - p[1].y) < kEps && std::fabs(p[2].y - p[3].y) < kEps;
  const bool colsFlat = std::fabs(p[1].x - p[2].x) < kEps && std::fabs(p[3].x - p[0].x) < kEps;
  return rowsFlat && colsFlat;
}

}  // namespace

bool Painter::Overlaps(const Quad& q, const ScreenRect& area) {
  const ScreenRect bounds = ScreenRect::Bounding(q.begin(), q.end());
  return bounds.max.x > area.min.x && bounds.min.x < area.max.x && bounds.max.y > area.min.y &&
         bounds.min.y < area.max.y;
}

void Painter::DrawTexture(SDL_Texture* texture, const Quad& q, const QuadUv& uv, Color tint) {
  if (tint.a <= 0 || clip().empty() || !Overlaps(q, clip())) return;
  const SDL_Color c = ToSdl(tint);
  Vec2 p[4];
  for (int i = 0; i < 4; ++i) p[i] = box_.GameToOutput(q[i]);
  DrawCommand cmd;
  cmd.color = c;
  cmd.texture = texture;

  if (Upright(p)) {
    const float x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
    const float y0 = std::min(p[0].y, p[3].y), y1 = std::max(p[0].y, p[3].y);
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0) return;
    ++drawn_;
    cmd.dst = dst;
    if (!texture) {
      cmd.kind = DrawCommand::Kind::Fill;
      Emit(cmd);
      return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // The picture is mirrored when the quad's corners run against the screen's axes, or when
    // the texture coordinates do.
    const bool quadFlipX = (p[1].x < p[0].x);
    const bool quadFlipY = (p[3].y > p[0].y);
    const bool uvFlipX = (uv.u1 < uv.u0);
    const bool uvFlipY = (uv.vTop > uv.vBottom);
    const float u0 = std::min(uv.u0, uv.u1), u1 = std::max(uv.u0, uv.u1);
    const float v0 = std::min(uv.vTop, uv.vBottom), v1 = std::max(uv.vTop, uv.vBottom);
    cmd.src = {static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
               std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
               std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
    int flip = SDL_FLIP_NONE;
    if (quadFlipX != uvFlipX) flip |= SDL_FLIP_HORIZONTAL;
    if (quadFlipY != uvFlipY) flip |= SDL_FLIP_VERTICAL;
    cmd.kind = DrawCommand::Kind::Copy;
    cmd.flip = flip;
    cmd.opaque = c.a == 255 && textures().opaque(texture);
    Emit(cmd);
    return;
  }

  const Vec2 t[4] = {{uv.u0, uv.vBottom}, {uv.u1, uv.vBottom}, {uv.u1, uv.vTop}, {uv.u0, uv.vTop}};
  cmd.kind = DrawCommand::Kind::Geometry;
  for (int i = 0; i < 4; ++i) cmd.vertices[i] = {{p[i].x, p[i].y}, c, {t[i].x, t[i].y}};
  ++drawn_;
  Emit(cmd);
}

int Painter::ScaleStep(float scale) {
  if (!(scale > 0)) return -60;
  return static_cast<int>(std::ceil(std::log(scale) / std::log(kStep) - 1e-4f));
}

float Painter::StepScale(int step) {
  return std::pow(kStep, static_cast<float>(step));
}

void Painter::DrawSprite(const Sprite& sprite, const Quad& q, Vec2 outputPixels, const QuadUv& uv,
                         Color tint) {
  if (sprite.placeholder()) {
    FillQuad(q, {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, tint.a});
    return;
  }
  // Sprites off the view cost neither a draw nor a texture: a level column holds far more
  // than one screen shows. One within half a view of it has its texture made already, so
  // it is ready, not made in the very frame it comes into view.
  const ScreenRect& view = clip();
  const bool inView = Overlaps(q, view);
  const Vec2 ahead = view.size() * 0.5f;
  if (!inView && !Overlaps(q, {view.min - ahead, view.max + ahead})) return;
  const Vec2 natural = sprite.pixelSize();
  int step = 0;
  int w = 0, h = 0;
  if (sprite.vector()) {
    float scale = std::max(outputPixels.x / natural.x, outputPixels.y / natural.y);
    const float widest = std::max(natural.x, natural.y);
    step = ScaleStep(std::min(scale, kMaxTextureSide / widest));
    if (StepScale(step) * widest > kMaxTextureSide + 0.5f) --step;  // the step rounds up
    const float s = StepScale(step);
    w = std::max(1, static_cast<int>(std::lround(natural.x * s)));
    h = std::max(1, static_cast<int>(std::lround(natural.y * s)));
  }
  const std::string key = TextureKey(sprite, step);
  const TextureCache::Entry* e = textures().Find(key);
  if (!e && sprite.vector()) e = StandIn(sprite, step, w, h);
  if (!e) {
    SDL_Surface* s = sprite.Rasterise(w, h);
    if (SDL_Surface* small = ShrinkSmoothPicture(s)) {
      SDL_FreeSurface(s);
      s = small;
    }
    e = textures().Put(key, s, TextureFamily(sprite));
    if (s) SDL_FreeSurface(s);
  }
  if (!inView) return;
  if (!e) {
    FillQuad(q, {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, tint.a});
    return;
  }
  DrawTexture(e->texture, q, uv, tint);
}

std::string Painter::TextureKey(const Sprite& sprite, int step) {
  std::string key = "sprite:";
  key += std::to_string(sprite.id());
  key += ':';
  key += std::to_string(step);
  return key;
}

std::string Painter::TextureFamily(const Sprite& sprite) {
  return "sprite:" + std::to_string(sprite.id());
}

const TextureCache::Entry* Painter::StandIn(const Sprite& sprite, int step, int w, int h) {
  RasterQueue* queue = backend_.rasterQueue();
  if (!queue) return nullptr;
  const std::string key = TextureKey(sprite, step);
  for (int d = 1; d <= kStandInSteps; ++d) {
    for (int s : {step + d, step - d}) {
      if (const TextureCache::Entry* e = textures().Find(TextureKey(sprite, s))) {
        queue->Request(key, sprite.source(), w, h, TextureFamily(sprite));
        return e;
      }
    }
  }
  // Nothing to show meanwhile. A small picture is made at once; a big one is first made at a
  // fraction of its size, which is quick, and sharpened in the background.
  if (static_cast<float>(w) * static_cast<float>(h) <= kQuickArea) return nullptr;
  float qw = static_cast<float>(w), qh = static_cast<float>(h);
  int quickStep = step;
  while (qw * qh > kQuickArea) {
    qw /= kStep;
    qh /= kStep;
    --quickStep;
  }
  SDL_Surface* quick = sprite.Rasterise(std::max(1, static_cast<int>(std::lround(qw))),
                                        std::max(1, static_cast<int>(std::lround(qh))));
  const TextureCache::Entry* e =
      textures().Put(TextureKey(sprite, quickStep), quick, TextureFamily(sprite));
  if (quick) SDL_FreeSurface(quick);
  if (e) queue->Request(key, sprite.source(), w, h, TextureFamily(sprite));
  return e;
}

void Painter::PushClip(const ScreenRect& rect) {
  clips_.push_back(clip().Intersect(rect));
  ApplyClip();
}

void Painter::PushClipFromShown(const ScreenRect& rect) {
  clips_.push_back(clips_.front().Intersect(rect));
  ApplyClip();
}

void Painter::PopClip() {
  if (clips_.size() > 1) clips_.pop_back();
  ApplyClip();
}

void Painter::ApplyClip() {
  const ScreenRect& c = clip();
  const Vec2 a = glm::round(box_.GameToOutput(c.min));
  const Vec2 b = glm::round(box_.GameToOutput(c.max));
  // SDL treats an empty clip rectangle as "no clipping"; DrawTexture skips drawing instead.
  clipRect_ = {static_cast<int>(a.x), static_cast<int>(a.y),
               std::max(1, static_cast<int>(b.x - a.x)), std::max(1, static_cast<int>(b.y - a.y))};
}

}  // namespace eng
