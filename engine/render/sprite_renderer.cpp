// Sprite drawing through the camera.
#include "engine/render/sprite_renderer.h"

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace eng {
namespace {

// Places a sprite's rectangle on screen and hands it to the painter. Turning on registers the
// component with the world's RenderSystem, which sorts the registered sprites and calls Draw with
// the main camera; turning off takes it out again. The creation index set at construction breaks
// ties in that order.
std::uint64_t NextCreationIndex() {
  static std::uint64_t next = 0;
  return next++;
}

const TypeRegistration<SpriteRenderer> kReg("SpriteRenderer", [](auto& t) {
  t.field("sprite", &SpriteRenderer::sprite);
  t.field("color", &SpriteRenderer::color);
  t.field("sortingOrder", &SpriteRenderer::sortingOrder);
  t.field("flipX", &SpriteRenderer::flipX);
  t.field("flipY", &SpriteRenderer::flipY);
  t.field("size", &SpriteRenderer::size);
});

}  // namespace

SpriteRenderer::SpriteRenderer() : creationIndex_(NextCreationIndex()) {}

Vec2 SpriteRenderer::drawSize() const {
  // Both sides must be positive for the override to count: {2, 0} falls back to the sprite's world
  // size.
  if (size.x > 0 && size.y > 0) return size;
  if (sprite) return sprite->worldSize();
  return {1, 1};
}

Quad SpriteRenderer::ScreenCorners(const Camera& camera) const {
  const Mat4 m = camera.WorldToScreenMatrix() * transform().localToWorld();
  const Vec2 s = drawSize();
  const Vec2 pivot = sprite ? sprite->pivot() : Vec2(0.5f, 0.5f);
  // Puts the pivot at the transform's origin: size 2 x 1 with a centred pivot runs from (-1, -0.5)
  // to (1, 0.5).
  const Vec2 lo = -pivot * s;
  const Vec2 hi = lo + s;
  const Vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  Quad q;
  // Orthographic: the projection simply drops the depth of each corner.
  for (int i = 0; i < 4; ++i) q[i] = Vec2(m * glm::vec4(local[i], 0, 1));
  return q;
}

void SpriteRenderer::Draw(Painter& painter, const Camera& camera) const {
  if (!sprite || color.a <= 0) return;
  const Quad q = ScreenCorners(camera);
  // Rasterise for the size the sprite would have unturned, so a card-flip turn about y does
  // not make a new texture every frame.
  const Mat4 w = transform().localToWorld();
  const float unitsToOutput = camera.pixelsPerUnit() * painter.outputScale();
  const Vec2 s = drawSize();
  // A matrix column's length is the scale along that axis without the turn. Width 2 at scale 1.5,
  // with 200 output pixels per unit, gives 600.
  const Vec2 outputPixels{glm::length(Vec3(w[0])) * s.x * unitsToOutput,
                          glm::length(Vec3(w[1])) * s.y * unitsToOutput};
  if (outputPixels.x < 0.25f || outputPixels.y < 0.25f) return;
  QuadUv uv;
  // Swapping texture coordinates mirrors the picture inside the same corners, so the pivot does
  // not move the rectangle.
  if (flipX) std::swap(uv.u0, uv.u1);
  if (flipY) std::swap(uv.vTop, uv.vBottom);
  painter.DrawSprite(*sprite, q, outputPixels, uv, color);
}

void SpriteRenderer::OnEnable() {
  world().EnsureSubsystem<RenderSystem>().AddSprite(this);
}

void SpriteRenderer::OnDisable() {
  if (auto* rs = world().subsystem<RenderSystem>()) rs->RemoveSprite(this);
}

}  // namespace eng
