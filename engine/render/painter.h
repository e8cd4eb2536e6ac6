// Drawing calls for one picture: textured and plain quads in game pixels, clipping.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/letterbox.h"
#include "engine/render/render_backend.h"
#include "engine/render/screen_rect.h"

struct SDL_Texture;

namespace eng {

struct DrawCommand;
class DrawRunner;
using DrawList = std::vector<DrawCommand>;

class Sprite;

/// Corners of a quad in game pixels: bottom-left, bottom-right, top-right, top-left of the
/// thing drawn (in its own upright frame; on screen they may be turned or mirrored).
using Quad = std::array<Vec2, 4>;

/// Which part of a texture a quad shows: u across (0 left, 1 right; u0 at the quad's left
/// edge), v down (0 top; vTop at the quad's top edge). Swapping a pair mirrors the picture.
struct QuadUv {
  float u0 = 0, u1 = 1;
  float vTop = 0, vBottom = 1;
};

/// Draws one picture into a backend. Everything is given in game pixels and lands in the
/// letterboxed view; drawing outside what the output shows (or the current clip) is cut off.
/// A wide output shows game pixels beyond the view's sides (Letterbox::shown). With `record`,
/// the drawing calls are added to that list instead of being made (textures are still made
/// and kept in the backend's cache), for whoever draws the list later.
class Painter {
 public:
  explicit Painter(RenderBackend& backend, DrawList* record = nullptr);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  const Letterbox& letterbox() const { return box_; }
  /// Output pixels per game pixel: what a texture's size is rasterised for.
  float outputScale() const { return box_.scale; }
  TextureCache& textures() { return backend_.textures(); }

  /// Black bars outside what is shown, `background` inside it.
  void Clear(Color background);
  void FillQuad(const Quad& corners, Color color);
  void DrawTexture(SDL_Texture* texture, const Quad& corners, const QuadUv& uv, Color tint);
  /// Draws the sprite rasterised for `outputPixels` (its drawn size in output pixels, turns and
  /// squashes left out); a placeholder sprite draws as a magenta block.
  void DrawSprite(const Sprite& sprite, const Quad& corners, Vec2 outputPixels, const QuadUv& uv,
                  Color tint);

  /// Limits drawing to `rect` (game pixels) within the current clip, until the matching PopClip.
  void PushClip(const ScreenRect& rect);
  /// Limits drawing to `rect` within what the output shows, whatever the current clip is (a
  /// backdrop reaching past a clipped layer's edges), until the matching PopClip.
  void PushClipFromShown(const ScreenRect& rect);
  void PopClip();
  const ScreenRect& clip() const { return clips_.back(); }
  /// True when the quad's bounds reach into `area` (game pixels).
  static bool Overlaps(const Quad& q, const ScreenRect& area);
  /// Quads drawn so far (plain or textured) that were not cut off whole; the background of
  /// Clear does not count.
  int drawn() const { return drawn_; }

  /// Rasterisation scale for a vector picture drawn at `scale` times its own size: the next
  /// step of 1.25 up, so small changes of size (a pulse, a zoom) reuse one texture.
  static int ScaleStep(float scale);
  static float StepScale(int step);
  /// The texture cache key of a sprite at a size step (bitmaps: step 0).
  static std::string TextureKey(const Sprite& sprite, int step);
  /// The texture family of a sprite: its textures at every size step.
  static std::string TextureFamily(const Sprite& sprite);

 private:
  void ApplyClip();
  /// Draws the command under the current clip now, or adds it to the list being recorded.
  void Emit(DrawCommand& command);
  /// A texture of the sprite at a nearby size step to draw while the one for `step` is made in
  /// the background; nullptr when the backend draws exactly or none has been made yet.
  const TextureCache::Entry* StandIn(const Sprite& sprite, int step, int w, int h);
  RenderBackend& backend_;
  Letterbox box_;
  std::vector<ScreenRect> clips_;
  std::array<int, 4> clipRect_{0, 0, 1, 1};  // the current clip in output pixels: x, y, w, h
  DrawList* record_;
  std::unique_ptr<DrawRunner> runner_;  // draws at once when nothing is recorded
  int drawn_ = 0;
};

}  // namespace eng
