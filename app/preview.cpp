// The level picture: tiles of the level's own camera stacked into one column, with marks.
#include "app/preview.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_library.h"
#include "game/world/flying_spawner.h"

namespace skybird {
namespace {

/// Half the width of the column shown, world units (the level camera's view at its usual size).
constexpr float kHalfWidth = 32;
/// Finest scale, and the tallest picture: longer levels are drawn smaller.
constexpr float kMaxPixelsPerUnit = 20;
// At 20 pixels per unit this is reached by a column of 800 units; one of 1600 units is drawn at
// 10.
constexpr int kMaxPictureHeight = 16000;
/// Room kept below the ground and above the highest thing.
constexpr float kBelow = 4, kAbove = 10;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
// The renderer draws into a surface it does not own, so it must be destroyed before that surface.
// Declaring it after the surface gives that order.
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// The outline colour follows the object's tag; any tag not named here, or none, gives red.
SDL_Color Mark(const eng::Object& o) {
  const std::string& tag = o.tag();
  if (tag == "Star") return {255, 220, 0, 255};
  if (tag == "LevelComplete") return {255, 255, 255, 255};
  if (tag == "CollectingItem") return {40, 220, 70, 255};
  if (tag == "Fly") return {255, 150, 0, 255};
  return {230, 30, 30, 255};
}

/// Where a world height lands in the picture.
struct Scale {
  // The world height of the picture's first row; ppu is the number of pixels per world unit.
  float top = 0;
  float ppu = 1;
  // World heights grow upwards and picture rows downwards, hence the subtraction: with top 110 and
  // ppu 20, height 100 lands on row 200.
  int Y(float worldY) const { return static_cast<int>(std::lround((top - worldY) * ppu)); }
  int X(float worldX, float centreX) const {
    return static_cast<int>(std::lround((worldX - centreX + kHalfWidth) * ppu));
  }
};

/// White text with a dark shadow, its top left at (x, y).
void Label(SDL_Surface* target, const std::string& text, int x, int y) {
  // One rendered surface serves for both passes: the colour modulation multiplies its pixels, by
  // zero for the shadow and by full white for the text.
  Surface s(eng::FontLibrary::Get().Render(text, 14, false, 0, eng::HorizontalAlign::Left));
  if (!s) return;
  SDL_SetSurfaceColorMod(s.get(), 0, 0, 0);
  SDL_Rect at{x + 1, y + 1, 0, 0};
  SDL_BlitSurface(s.get(), nullptr, target, &at);
  SDL_SetSurfaceColorMod(s.get(), 255, 255, 255);
  // The rectangle is set afresh because SDL_BlitSurface writes the clipped result back into it.
  at = {x, y, 0, 0};
  SDL_BlitSurface(s.get(), nullptr, target, &at);
}

std::string ShortName(const std::string& templateName) {
  const std::size_t slash = templateName.rfind('/');
  return slash == std::string::npos ? templateName : templateName.substr(slash + 1);
}

}  // namespace

// Measures the level from its colliders and spawners, picks a scale, photographs it tile by tile
// with the level's camera, then draws outlines, bands and labels over the result and saves it. The
// camera and hidden objects are put back before the marks are drawn. The early returns before the
// tiles leave the scene unchanged.
bool WriteLevelPreview(eng::World& world, const std::string& path) {
  auto& render = world.EnsureSubsystem<eng::RenderSystem>();
  eng::Camera* camera = render.mainCamera();
  eng::SoftwareBackend* tiles = render.pictureBackend();
  if (!camera || !tiles) {
    eng::Log::Error("preview: the scene has no camera to draw it with");
    return false;
  }

  // The column: from below the ground to above the finish line, the spawner bands and
  // everything placed.
  float bottom = 1e9f, top = -1e9f;
  std::vector<std::pair<eng::Object*, std::pair<eng::Vec2, eng::Vec2>>> outlines;
  for (eng::Collider* c : world.FindObjectsOfType<eng::Collider>(false)) {
    eng::Object& o = c->object();
    if (!o.activeInHierarchy() || o.CompareTag("Controller")) continue;
    eng::Vec2 lo, hi;
    if (!c->worldBounds(lo, hi)) continue;
    // Only the ground sets the lower edge; something placed deeper does not extend the picture
    // downwards.
    if (o.CompareTag("ground")) bottom = std::min(bottom, lo.y);
    top = std::max(top, hi.y);
    outlines.push_back({&o, {lo, hi}});
  }
  const std::vector<FlyingSpawner*> spawners = world.FindObjectsOfType<FlyingSpawner>(false);
  for (const FlyingSpawner* s : spawners) top = std::max(top, static_cast<float>(s->maxHeight));
  // The starting value of 1e9 is still there when no ground was found, so a fixed lower edge takes
  // over.
  if (bottom > 1e8f) bottom = -10;
  // With no collider or spawner, the column becomes -10 to 30 and, after the margins, -14 to 40.
  // Since top is never below bottom here, the height is at least 14 and the division below cannot
  // be by zero.
  if (top < bottom) top = bottom + 40;
  bottom -= kBelow;
  top += kAbove;
  const float height = top - bottom;
  const float ppu = std::min(kMaxPixelsPerUnit, static_cast<float>(kMaxPictureHeight) / height);
  const Scale scale{top, ppu};

  const eng::Vec2 view = tiles->outputSize();
  // At 20 pixels per unit the 64 units across give 1280 pixels.
  const int width = static_cast<int>(std::lround(2 * kHalfWidth * ppu));
  const int pictureHeight = static_cast<int>(std::ceil(height * ppu));
  Surface picture(
      SDL_CreateRGBSurfaceWithFormat(0, width, pictureHeight, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!picture) {
    eng::Log::Error(std::string("preview: no picture of that size: ") + SDL_GetError());
    return false;
  }

  // Tiles through the level camera at the size that gives this scale, HUD hidden.
  eng::Object& camObject = camera->object();
  // The position, rotation and size are kept because the tile loop changes the live camera.
  const eng::Vec3 keptPosition = camObject.transform().position();
  const eng::Quat keptRotation = camObject.transform().rotation();
  const float keptSize = camera->orthographicSize;
  std::vector<eng::Object*> hidden;
  for (eng::Canvas* canvas : world.FindObjectsOfType<eng::Canvas>(false))
    if (canvas->object().activeSelf()) {
      // Only canvases that were active are switched off and remembered, so the restore does not
      // turn on one that was already off.
      canvas->object().SetActive(false);
      hidden.push_back(&canvas->object());
    }
  // What rides on the camera (the sky) would repeat in every tile.
  for (eng::Object* child : std::vector<eng::Object*>(camObject.children()))
    if (child->activeSelf() && child->GetComponent<eng::SpriteRenderer>()) {
      child->SetActive(false);
      hidden.push_back(child);
    }
  // The orthographic size is half the visible height: a 720 pixel view at 20 pixels per unit needs
  // 18, and each tile then covers 36 units.
  camera->orthographicSize = view.y / 2 / ppu;
  camObject.transform().setRotation(eng::Quat(1, 0, 0, 0));
  const float tileUnits = view.y / ppu;
  const float centreX = keptPosition.x;
  // Tiles go from the top down. The last may reach below the bottom edge, and the blit clips what
  // falls outside: a 54 unit column takes two tiles of 36.
  for (float tileTop = top; tileTop > bottom; tileTop -= tileUnits) {
    camObject.transform().setPosition({centreX, tileTop - tileUnits / 2, keptPosition.z});
    render.DrawPicture(*tiles);
    tiles->Present();
    // Cuts the middle of the view: at 10 pixels per unit a 1280 wide view is read from column 320
    // for 640 pixels.
    SDL_Rect from{static_cast<int>(std::lround(view.x / 2 - kHalfWidth * ppu)), 0, width,
                  static_cast<int>(view.y)};
    // Each tile's row is computed from its world height, so rounding does not add up from tile to
    // tile.
    SDL_Rect to{0, scale.Y(tileTop), width, static_cast<int>(view.y)};
    SDL_Surface* tile = tiles->surface();
    // Without blending the pixels are copied as they are, alpha included, instead of being mixed
    // with the blank picture.
    SDL_SetSurfaceBlendMode(tile, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(tile, &from, picture.get(), &to);
  }
  camObject.transform().setPosition(keptPosition);
  camObject.transform().setRotation(keptRotation);
  camera->orthographicSize = keptSize;
  for (eng::Object* o : hidden) o->SetActive(true);

  // Marks.
  std::unique_ptr<SDL_Renderer, RendererDeleter> pen(SDL_CreateSoftwareRenderer(picture.get()));
  // If the renderer cannot be created, the picture is still saved, with labels but without lines
  // and outlines.
  if (pen) {
    // Blending is what makes the alpha values below count; without it the bands would cover the
    // level.
    SDL_SetRenderDrawBlendMode(pen.get(), SDL_BLENDMODE_BLEND);
    for (const auto& [o, box] : outlines) {
      const SDL_Color c = Mark(*o);
      SDL_SetRenderDrawColor(pen.get(), c.r, c.g, c.b, 230);
      const SDL_Rect r{
          scale.X(box.first.x, centreX), scale.Y(box.second.y),
          std::max(1, static_cast<int>(std::lround((box.second.x - box.first.x) * ppu))),
          std::max(1, static_cast<int>(std::lround((box.second.y - box.first.y) * ppu)))};
      SDL_RenderDrawRect(pen.get(), &r);
    }
    // Spawner bands: a strip each along the right edge and faint lines across at its ends.
    static constexpr SDL_Color kBand[] = {{80, 160, 255, 255},
                                          {255, 90, 200, 255},
                                          {120, 255, 200, 255},
                                          {255, 200, 80, 255},
                                          {190, 120, 255, 255}};
    for (std::size_t i = 0; i < spawners.size(); ++i) {
      const SDL_Color c = kBand[i % std::size(kBand)];
      const FlyingSpawner& s = *spawners[i];
      const int y0 = scale.Y(static_cast<float>(s.maxHeight));
      const int y1 = scale.Y(static_cast<float>(s.minHeight));
      // Strips are 10 pixels wide and 14 apart, stacked leftwards: in a 1280 wide picture they
      // start at 1266, 1252 and so on.
      const int x = width - 14 * static_cast<int>(i + 1);
      SDL_SetRenderDrawColor(pen.get(), c.r, c.g, c.b, 150);
      const SDL_Rect strip{x, y0, 10, std::max(1, y1 - y0)};
      SDL_RenderFillRect(pen.get(), &strip);
      SDL_SetRenderDrawColor(pen.get(), c.r, c.g, c.b, 90);
      SDL_RenderDrawLine(pen.get(), 0, y0, width, y0);
      SDL_RenderDrawLine(pen.get(), 0, y1, width, y1);
    }
    // Height scale on the left.
    const int step = ppu >= 8 ? 10 : ppu >= 3 ? 50 : 100;
    SDL_SetRenderDrawColor(pen.get(), 255, 255, 255, 200);
    for (int h = static_cast<int>(std::ceil(bottom / step)) * step; h <= top; h += step)
      SDL_RenderDrawLine(pen.get(), 0, scale.Y(static_cast<float>(h)), 12,
                         scale.Y(static_cast<float>(h)));
    // SDL may hold drawing commands back until now, so this must come before the labels are
    // blitted and the picture is saved.
    SDL_RenderPresent(pen.get());
  }
  // Must match the step used for the tick lines, or the numbers would not stand beside them. It
  // keeps marks at least 80 pixels apart: 8 pixels per unit times 10 units.
  const int step = ppu >= 8 ? 10 : ppu >= 3 ? 50 : 100;
  // Starts at the first multiple of the step inside the picture: from -14 with step 10, ceil(-1.4)
  // is -1, so -10.
  for (int h = static_cast<int>(std::ceil(bottom / step)) * step; h <= top; h += step)
    Label(picture.get(), std::to_string(h), 15, scale.Y(static_cast<float>(h)) - 8);
  for (std::size_t i = 0; i < spawners.size(); ++i) {
    const FlyingSpawner& s = *spawners[i];
    // The spawn time is shown to one decimal through integers: 2.46 becomes 25 tenths, printed as
    // "2.5".
    std::string what = s.object().name() + " " + std::to_string(s.minHeight) + "-" +
                       std::to_string(s.maxHeight) + " every " +
                       std::to_string(static_cast<int>(std::lround(s.spawnTime * 10)) / 10) + "." +
                       std::to_string(static_cast<int>(std::lround(s.spawnTime * 10)) % 10) + " s:";
    for (const eng::TemplateRef& t : s.barierTemplates)
      if (t) what += " " + ShortName(t->name());
    // Every second label sits 16 pixels lower, so two neighbours with the same top height stay
    // readable.
    Label(picture.get(), what, width / 3,
          scale.Y(static_cast<float>(s.maxHeight)) + 2 + 16 * static_cast<int>(i % 2));
  }

  SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
  // The 0 leaves the stream open after saving, so it is closed here and a failed close, such as a
  // last write that did not fit, is noticed.
  const bool saved = out && IMG_SavePNG_RW(picture.get(), out, 0) == 0;
  if (out && SDL_RWclose(out) != 0) {
    eng::Log::Error("preview: cannot write '" + path + "': " + SDL_GetError());
    return false;
  }
  if (!saved) {
    eng::Log::Error("preview: cannot write '" + path + "': " + IMG_GetError());
    return false;
  }
  eng::Log::Info("preview: " + path + " (" + std::to_string(width) + " x " +
                 std::to_string(pictureHeight) + ", " + std::to_string(ppu) + " px per unit)");
  return true;
}

}  // namespace skybird
