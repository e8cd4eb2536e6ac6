// The level picture: tiles of the level's own camera stacked into one column, with marks.
#include "app/preview.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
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
constexpr int kMaxPictureHeight = 16000;
/// Room kept below the ground and above the highest thing.
constexpr float kBelow = 4, kAbove = 10;
/// The tallest column drawn, world units: four times the tallest level, so the picture keeps
/// at least 4 px per unit (256 px wide) in a few dozen tiles. Anything higher is cut off.
constexpr float kMaxColumnUnits = 4000;
/// Heights further from 0 than this are beyond any level (and past what a float steps through
/// a unit at a time): they do not stretch the column.
constexpr float kFarthest = 1e7f;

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
  float top = 0;
  float ppu = 1;
  int Y(float worldY) const { return Pixel((top - worldY) * ppu); }
  int X(float worldX, float centreX) const { return Pixel((worldX - centreX + kHalfWidth) * ppu); }
  /// Far outside the picture is kept a little outside it, so the drawing clips it.
  static int Pixel(float v) {
    return static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f)));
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

/// What the picture shows: the column from below the ground to above the finish line, the
/// spawner bands and everything placed, and the outline of each placed thing.
struct Column {
  float bottom = 0, top = 0;
  /// Set when the column is cut: what it would have run between (the lowest ground and the
  /// highest thing), in words.
  std::string cut;
  std::vector<std::pair<eng::Object*, std::pair<eng::Vec2, eng::Vec2>>> outlines;
  std::vector<FlyingSpawner*> spawners;
  float height() const { return top - bottom; }
};

bool WithinReach(float y) {
  return std::isfinite(y) && std::abs(y) <= kFarthest;
}

Column MeasureColumn(eng::World& world) {
  Column column;
  float bottom = 1e9f, top = -1e9f;
  float highest = -std::numeric_limits<float>::infinity();
  std::string highestIs, lowestIs;
  auto reaches = [&](float y, const std::string& what) {
    if (WithinReach(y)) top = std::max(top, y);
    if (y > highest || std::isnan(y)) {
      highest = std::isnan(y) ? std::numeric_limits<float>::infinity() : y;
      highestIs = what;
    }
  };
  for (eng::Collider* c : world.FindObjectsOfType<eng::Collider>(false)) {
    eng::Object& o = c->object();
    if (!o.activeInHierarchy() || o.CompareTag("Controller")) continue;
    eng::Vec2 lo, hi;
    if (!c->worldBounds(lo, hi)) continue;
    if (o.CompareTag("ground") && WithinReach(lo.y) && lo.y < bottom) {
      bottom = lo.y;
      lowestIs = "the ground '" + o.path() + "' at " + std::to_string(lo.y);
    }
    reaches(hi.y, "'" + o.path() + "', whose top is at " + std::to_string(hi.y));
    column.outlines.push_back({&o, {lo, hi}});
  }
  column.spawners = world.FindObjectsOfType<FlyingSpawner>(false);
  for (const FlyingSpawner* s : column.spawners)
    reaches(static_cast<float>(s->maxHeight), "the spawner '" + s->object().path() +
                                                  "', whose maxHeight is " +
                                                  std::to_string(s->maxHeight));
  if (bottom > 1e8f) bottom = -10;
  if (top < bottom) top = bottom + 40;
  column.bottom = bottom - kBelow;
  column.top = std::min(top + kAbove, column.bottom + kMaxColumnUnits);
  if (highest > column.top)
    column.cut = "the level runs from " + (lowestIs.empty() ? "no ground" : lowestIs) + " up to " +
                 highestIs;
  return column;
}

/// Hides what must not be in the picture (the HUD, and the sky that rides on the camera and
/// would repeat in every tile) and points the camera straight, at the scale asked for; puts
/// everything back as it was when it goes.
class PictureCamera {
 public:
  PictureCamera(eng::World& world, eng::Camera& camera, float viewHeight, float ppu)
      : camera_(camera),
        object_(camera.object()),
        position_(object_.transform().position()),
        rotation_(object_.transform().rotation()),
        size_(camera.orthographicSize) {
    for (eng::Canvas* canvas : world.FindObjectsOfType<eng::Canvas>(false))
      if (canvas->object().activeSelf()) Hide(canvas->object());
    for (eng::Object* child : std::vector<eng::Object*>(object_.children()))
      if (child->activeSelf() && child->GetComponent<eng::SpriteRenderer>()) Hide(*child);
    camera_.orthographicSize = viewHeight / 2 / ppu;
    object_.transform().setRotation(eng::Quat(1, 0, 0, 0));
  }
  ~PictureCamera() {
    object_.transform().setPosition(position_);
    object_.transform().setRotation(rotation_);
    camera_.orthographicSize = size_;
    for (eng::Object* o : hidden_) o->SetActive(true);
  }
  PictureCamera(const PictureCamera&) = delete;
  PictureCamera& operator=(const PictureCamera&) = delete;

  /// Centres the view at that world height.
  void LookAt(float centreY) { object_.transform().setPosition({position_.x, centreY, position_.z}); }

 private:
  void Hide(eng::Object& o) {
    o.SetActive(false);
    hidden_.push_back(&o);
  }
  eng::Camera& camera_;
  eng::Object& object_;
  const eng::Vec3 position_;
  const eng::Quat rotation_;
  const float size_;
  std::vector<eng::Object*> hidden_;
};

/// Draws the column tile by tile through the level camera, each tile a view's height, into
/// the picture.
void DrawTiles(eng::World& world, eng::RenderSystem& render, eng::Camera& camera,
               eng::SoftwareBackend& tiles, const Column& column, const Scale& scale,
               SDL_Surface* picture) {
  const eng::Vec2 view = tiles.outputSize();
  const int width = picture->w;
  PictureCamera pose(world, camera, view.y, scale.ppu);
  const float tileUnits = view.y / scale.ppu;
  for (float tileTop = column.top; tileTop > column.bottom; tileTop -= tileUnits) {
    pose.LookAt(tileTop - tileUnits / 2);
    render.DrawPicture(tiles);
    tiles.Present();
    SDL_Rect from{static_cast<int>(std::lround(view.x / 2 - kHalfWidth * scale.ppu)), 0, width,
                  static_cast<int>(view.y)};
    SDL_Rect to{0, scale.Y(tileTop), width, static_cast<int>(view.y)};
    SDL_Surface* tile = tiles.surface();
    SDL_SetSurfaceBlendMode(tile, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(tile, &from, picture, &to);
  }
}

/// The step between the height scale's marks: finer where the picture is drawn larger.
int HeightStep(float ppu) { return ppu >= 8 ? 10 : ppu >= 3 ? 50 : 100; }

/// The outlines of placed things, a strip along the right edge for each spawner band with
/// faint lines across at its ends, and the height scale's marks on the left.
void DrawMarks(SDL_Surface* picture, const Column& column, const Scale& scale, float centreX) {
  std::unique_ptr<SDL_Renderer, RendererDeleter> pen(SDL_CreateSoftwareRenderer(picture));
  if (!pen) return;
  const int width = picture->w;
  SDL_SetRenderDrawBlendMode(pen.get(), SDL_BLENDMODE_BLEND);
  for (const auto& [o, box] : column.outlines) {
    const SDL_Color c = Mark(*o);
    SDL_SetRenderDrawColor(pen.get(), c.r, c.g, c.b, 230);
    const SDL_Rect r{
        scale.X(box.first.x, centreX), scale.Y(box.second.y),
        std::max(1, static_cast<int>(std::lround((box.second.x - box.first.x) * scale.ppu))),
        std::max(1, static_cast<int>(std::lround((box.second.y - box.first.y) * scale.ppu)))};
    SDL_RenderDrawRect(pen.get(), &r);
  }
  static constexpr SDL_Color kBand[] = {{80, 160, 255, 255},
                                        {255, 90, 200, 255},
                                        {120, 255, 200, 255},
                                        {255, 200, 80, 255},
                                        {190, 120, 255, 255}};
  for (std::size_t i = 0; i < column.spawners.size(); ++i) {
    const SDL_Color c = kBand[i % std::size(kBand)];
    const FlyingSpawner& s = *column.spawners[i];
    const int y0 = scale.Y(static_cast<float>(s.maxHeight));
    const int y1 = scale.Y(static_cast<float>(s.minHeight));
    const int x = width - 14 * static_cast<int>(i + 1);
    SDL_SetRenderDrawColor(pen.get(), c.r, c.g, c.b, 150);
    const SDL_Rect strip{x, y0, 10, std::max(1, y1 - y0)};
    SDL_RenderFillRect(pen.get(), &strip);
    SDL_SetRenderDrawColor(pen.get(), c.r, c.g, c.b, 90);
    SDL_RenderDrawLine(pen.get(), 0, y0, width, y0);
    SDL_RenderDrawLine(pen.get(), 0, y1, width, y1);
  }
  const int step = HeightStep(scale.ppu);
  SDL_SetRenderDrawColor(pen.get(), 255, 255, 255, 200);
  for (int h = static_cast<int>(std::ceil(column.bottom / step)) * step; h <= column.top; h += step)
    SDL_RenderDrawLine(pen.get(), 0, scale.Y(static_cast<float>(h)), 12,
                       scale.Y(static_cast<float>(h)));
  SDL_RenderPresent(pen.get());
}

/// A spawner's label: its name, band, time between copies (one decimal) and templates.
std::string SpawnerLabel(const FlyingSpawner& s) {
  const int tenths = static_cast<int>(std::lround(s.spawnTime * 10));
  std::string what = s.object().name() + " " + std::to_string(s.minHeight) + "-" +
                     std::to_string(s.maxHeight) + " every " + std::to_string(tenths / 10) + "." +
                     std::to_string(tenths % 10) + " s:";
  for (const eng::TemplateRef& t : s.barierTemplates)
    if (t) what += " " + ShortName(t->name());
  return what;
}

/// The heights beside the scale's marks and each spawner's label under its band's top.
void DrawLabels(SDL_Surface* picture, const Column& column, const Scale& scale) {
  const int step = HeightStep(scale.ppu);
  for (int h = static_cast<int>(std::ceil(column.bottom / step)) * step; h <= column.top; h += step)
    Label(picture, std::to_string(h), 15, scale.Y(static_cast<float>(h)) - 8);
  for (std::size_t i = 0; i < column.spawners.size(); ++i) {
    const FlyingSpawner& s = *column.spawners[i];
    Label(picture, SpawnerLabel(s), picture->w / 3,
          scale.Y(static_cast<float>(s.maxHeight)) + 2 + 16 * static_cast<int>(i % 2));
  }
}

bool SavePng(SDL_Surface* picture, const std::string& path) {
  SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
  const bool saved = out && IMG_SavePNG_RW(picture, out, 0) == 0;
  if (out && SDL_RWclose(out) != 0) {
    eng::Log::Error("preview: cannot write '" + path + "': " + SDL_GetError());
    return false;
  }
  if (!saved) {
    eng::Log::Error("preview: cannot write '" + path + "': " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace

bool WriteLevelPreview(eng::World& world, const std::string& path) {
  auto& render = world.EnsureSubsystem<eng::RenderSystem>();
  eng::Camera* camera = render.mainCamera();
  // Tiles are cut at the view's own size, whatever shape of screen the run was asked to draw.
  render.SetPictureSize(eng::GameViewSize());
  eng::SoftwareBackend* tiles = render.pictureBackend();
  if (!camera || !tiles) {
    eng::Log::Error("preview: the scene has no camera to draw it with");
    return false;
  }
  const Column column = MeasureColumn(world);
  if (!column.cut.empty())
    eng::Log::Warning("preview: only heights " + std::to_string(std::lround(column.bottom)) +
                      " to " + std::to_string(std::lround(column.top)) + " are drawn (at most " +
                      std::to_string(static_cast<int>(kMaxColumnUnits)) + " units): " +
                      column.cut);
  const float ppu =
      std::min(kMaxPixelsPerUnit, static_cast<float>(kMaxPictureHeight) / column.height());
  const Scale scale{column.top, ppu};
  const int width = static_cast<int>(std::lround(2 * kHalfWidth * ppu));
  const int height = static_cast<int>(std::ceil(column.height() * ppu));
  Surface picture(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!picture) {
    eng::Log::Error("preview: no picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " px: " + SDL_GetError());
    return false;
  }
  const float centreX = camera->object().transform().position().x;
  DrawTiles(world, render, *camera, *tiles, column, scale, picture.get());
  DrawMarks(picture.get(), column, scale, centreX);
  DrawLabels(picture.get(), column, scale);
  if (!SavePng(picture.get(), path)) return false;
  eng::Log::Info("preview: " + path + " (" + std::to_string(width) + " x " +
                 std::to_string(height) + ", " + std::to_string(ppu) + " px per unit)");
  return true;
}

}  // namespace skybird
