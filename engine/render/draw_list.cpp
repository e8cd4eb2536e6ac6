// Comparing pictures command by command, and drawing them whole or in part.
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Same(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Same(const SDL_Color& a, const SDL_Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool Same(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y &&
         Same(a.color, b.color) && a.tex_coord.x == b.tex_coord.x &&
         a.tex_coord.y == b.tex_coord.y;
}

// The pixels a shape reaching from (x0, y0) to (x1, y1) may touch, one pixel wider each way
// for the filtering at its edges.
SDL_Rect Around(float x0, float y0, float x1, float y1) {
  const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
  const int r = static_cast<int>(std::ceil(x1)) + 1, b = static_cast<int>(std::ceil(y1)) + 1;
  return {l, t, r - l, b - t};
}

SDL_Rect Cut(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
  return out;
}

bool Empty(const SDL_Rect& r) {
  return r.w <= 0 || r.h <= 0;
}

// True when the rectangles overlap or share an edge: drawn as one they cost no more.
bool Meet(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

SDL_Rect Join(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

void AddPart(std::vector<SDL_Rect>& parts, SDL_Rect r) {
  if (Empty(r)) return;
  // Joining two may make the result meet a third, so look again after every join.
  for (bool joined = true; joined;) {
    joined = false;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
      if (Meet(*it, r)) {
        r = Join(*it, r);
        parts.erase(it);
        joined = true;
        break;
      }
    }
  }
  parts.push_back(r);
}

}  // namespace

bool DrawCommand::operator==(const DrawCommand& o) const {
  if (kind != o.kind || !Same(color, o.color)) return false;
  switch (kind) {
    case Kind::Clear:
      return Same(dst, o.dst);
    case Kind::Fill:
      return Same(clip, o.clip) && Same(dst, o.dst);
    case Kind::Copy:
      return Same(clip, o.clip) && texture == o.texture && Same(src, o.src) && Same(dst, o.dst) &&
             flip == o.flip && opaque == o.opaque;
    case Kind::Geometry:
      return Same(clip, o.clip) && texture == o.texture &&
             std::equal(vertices.begin(), vertices.end(), o.vertices.begin(),
                        [](const SDL_Vertex& a, const SDL_Vertex& b) { return Same(a, b); });
  }
  return false;
}

SDL_Rect DrawCommand::Bounds(SDL_Point output) const {
  const SDL_Rect all{0, 0, output.x, output.y};
  switch (kind) {
    case Kind::Clear:
      return all;
    case Kind::Fill:
    case Kind::Copy:
      return Cut(Cut(Around(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h), clip), all);
    case Kind::Geometry: {
      float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
      for (const SDL_Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
      }
      return Cut(Cut(Around(x0, y0, x1, y1), clip), all);
    }
  }
  return all;
}

long long PictureChange::area() const {
  long long sum = 0;
  for (const SDL_Rect& r : parts) sum += static_cast<long long>(r.w) * r.h;
  return sum;
}

PictureChange ChangeBetween(const DrawList& before, const DrawList& after, SDL_Point output,
                            std::size_t maxParts) {
  PictureChange change;
  if (before.size() != after.size()) {
    change.whole = true;
    return change;
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    AddPart(change.parts, before[i].Bounds(output));
    AddPart(change.parts, after[i].Bounds(output));
  }
  if (change.parts.size() > maxParts) {
    SDL_Rect all = change.parts.front();
    for (const SDL_Rect& r : change.parts) all = Join(all, r);
    change.parts = {all};
  }
  return change;
}

namespace {

// The pixels an opaque copy sets whole: those whose centres lie inside it and not on its edge
// (which way a centre on the edge goes depends on the renderer), within its clip.
SDL_Rect Covered(const DrawCommand& c) {
  const SDL_Rect inside{static_cast<int>(std::floor(c.dst.x - 0.5f)) + 1,
                        static_cast<int>(std::floor(c.dst.y - 0.5f)) + 1, 0, 0};
  const int r = static_cast<int>(std::ceil(c.dst.x + c.dst.w - 0.5f));
  const int b = static_cast<int>(std::ceil(c.dst.y + c.dst.h - 0.5f));
  return Cut({inside.x, inside.y, r - inside.x, b - inside.y}, c.clip);
}

// The pixels a clear's fill of the view may set: those whose centres lie inside or on its edge.
SDL_Rect Filled(const SDL_FRect& f) {
  const int l = static_cast<int>(std::ceil(f.x - 0.5f));
  const int t = static_cast<int>(std::ceil(f.y - 0.5f));
  const int r = static_cast<int>(std::floor(f.x + f.w - 0.5f)) + 1;
  const int b = static_cast<int>(std::floor(f.y + f.h - 0.5f)) + 1;
  return {l, t, r - l, b - t};
}

bool Inside(const SDL_Rect& inner, const SDL_Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

void DropHidden(DrawList& list, SDL_Point output) {
  // Only large covers are worth the comparisons: a backdrop, a full-screen shade.
  const long long worth = static_cast<long long>(output.x) * output.y / 16;
  std::vector<SDL_Rect> covers;  // of the copies after the command looked at
  std::vector<bool> hidden(list.size(), false);
  for (std::size_t i = list.size(); i-- > 0;) {
    DrawCommand& c = list[i];
    const SDL_Rect bounds = c.kind == DrawCommand::Kind::Clear ? Filled(c.dst) : c.Bounds(output);
    bool under = false;
    for (const SDL_Rect& cover : covers) under = under || Inside(bounds, cover);
    if (under) {
      // The black of a clear still shows on the bars; only its fill of the view goes.
      if (c.kind == DrawCommand::Kind::Clear)
        c.dst = {0, 0, 0, 0};
      else
        hidden[i] = true;
      continue;
    }
    if (c.kind == DrawCommand::Kind::Copy && c.opaque) {
      const SDL_Rect cover = Covered(c);
      if (static_cast<long long>(cover.w) * cover.h >= worth) covers.push_back(cover);
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!hidden[i]) list[kept++] = list[i];
  list.resize(kept);
}

DrawRunner::DrawRunner(SDL_Renderer* renderer, std::optional<SDL_Rect> within)
    : renderer_(renderer), within_(within) {}

DrawRunner::~DrawRunner() {
  SDL_RenderSetClipRect(renderer_, nullptr);
}

bool DrawRunner::Clip(const SDL_Rect& clip) {
  const SDL_Rect r = within_ ? Cut(clip, *within_) : clip;
  if (Empty(r)) return false;
  if (!clip_ || !Same(*clip_, r)) {
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
  }
  return true;
}

void DrawRunner::Run(const DrawCommand& c) {
  SDL_Renderer* r = renderer_;
  switch (c.kind) {
    case DrawCommand::Kind::Clear:
      if (within_) {
        // Clearing ignores the clip, so the part is painted black instead.
        SDL_RenderSetClipRect(r, &*within_);
        clip_ = within_;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderFillRect(r, &*within_);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      } else {
        SDL_RenderSetClipRect(r, nullptr);
        clip_.reset();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
      }
      if (c.dst.w > 0 && c.dst.h > 0) {
        SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, 255);
        SDL_RenderFillRectF(r, &c.dst);
      }
      return;
    case DrawCommand::Kind::Fill:
      if (!Clip(c.clip)) return;
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_RenderFillRectF(r, &c.dst);
      return;
    case DrawCommand::Kind::Copy:
      if (!Clip(c.clip)) return;
      SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(c.texture, c.color.a);
      // Blending a pixel of full alpha gives the pixel itself: the same, for less work.
      if (c.opaque) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
      SDL_RenderCopyExF(r, c.texture, &c.src, &c.dst, 0.0, nullptr,
                        static_cast<SDL_RendererFlip>(c.flip));
      if (c.opaque) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(c.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(c.texture, 255);
      return;
    case DrawCommand::Kind::Geometry: {
      if (!Clip(c.clip)) return;
      static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(r, c.texture, c.vertices.data(), 4, kIndices, 6);
      return;
    }
  }
}

}  // namespace eng
