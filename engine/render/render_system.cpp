// Drawing the world and its layers.
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/kept_picture.h"
#include "engine/render/painter.h"
#include "engine/render/render_layer.h"
#include "engine/render/software_backend.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

// Draws the enabled cameras, sprites and layers as one picture, and avoids presenting it when the
// window already shows the same. Components come and go through the Add and Remove calls, and
// Paint reads the resulting lists for the window and for screenshots alike. Render records the
// picture first when the backend keeps the last one, and otherwise draws at once. The lists hold
// plain pointers without owning them, so an object must be taken out before it is destroyed.
RenderSystem::RenderSystem(World&) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = std::move(backend);
}

Camera* RenderSystem::mainCamera() const {
  return cameras_.empty() ? nullptr : cameras_.front();
}

std::vector<SpriteRenderer*> RenderSystem::DrawOrder() const {
  struct Keyed {
    int order;
    float z;
    std::uint64_t index;
    SpriteRenderer* s;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(sprites_.size());
  for (SpriteRenderer* s : sprites_)
    keyed.push_back({s->sortingOrder, s->transform().position().z, s->creationIndex(), s});
  // Lower sortingOrder draws first, then larger z, so (order 0, z 5) comes before (0, 1), which
  // comes before (1, 9). The creation index settles ties, since std::sort alone may swap equal
  // elements from one frame to the next.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.index < b.index;
  });
  std::vector<SpriteRenderer*> out;
  out.reserve(keyed.size());
  for (const Keyed& k : keyed) out.push_back(k.s);
  return out;
}

bool RenderSystem::Paint(Painter& painter) {
  const Camera* cam = mainCamera();
  painter.Clear(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
  if (cam)
    for (SpriteRenderer* s : DrawOrder()) s->Draw(painter, *cam);
  for (RenderLayer* layer : layers_) layer->DrawLayer(painter, cam);
  // With a camera on, the picture never counts as black, even if no sprite was drawn.
  return cam || painter.drawn() > 0;
}

bool RenderSystem::DrawPicture(RenderBackend& target) {
  if (!target.renderer()) return false;
  Painter painter(target);
  return Paint(painter);
}

SoftwareBackend* RenderSystem::pictureBackend() {
  if (!picture_) {
    auto b = std::make_unique<SoftwareBackend>(pictureSize_);
    // A failed backend is not stored, so the next call tries again.
    if (!b->ok()) return nullptr;
    picture_ = std::move(b);
  }
  return picture_.get();
}

void RenderSystem::SetPictureSize(Vec2 size) {
  // Rounding comes before the comparison, so 1280.2 x 720 still matches 1280 x 720 and keeps the
  // backend; a size of 0 becomes 1.
  size = glm::max(glm::round(size), Vec2(1, 1));
  if (size == pictureSize_) return;
  pictureSize_ = size;
  // Pointers handed out earlier by pictureBackend end here; the next use makes a backend of the
  // new size.
  picture_.reset();
}

bool RenderSystem::Screenshot(const std::string& path) {
  SoftwareBackend* b = pictureBackend();
  if (!b) {
    Log::Error("render: no picture for screenshot '" + path + "'");
    return false;
  }
  DrawPicture(*b);
  return b->SavePng(path);
}

void RenderSystem::Render(World& world) {
  // Cleared first, so every early return below reports a frame without a present.
  presented_ = false;
  if (!backend_) return;
  KeptPicture* kept = backend_->renderer() ? backend_->keptPicture() : nullptr;
  bool black = false;
  if (kept) {
    list_.clear();
    // With a list given, painting only records; the kept picture does the drawing further down,
    // once it can compare.
    Painter painter(*backend_, &list_);
    black = !Paint(painter);
  } else {
    black = !DrawPicture(*backend_);
  }
  const Vec2 size = backend_->outputSize();
  const SDL_Point output{static_cast<int>(size.x), static_cast<int>(size.y)};
  if (kept) DropHidden(list_, output);
  // Presenting costs the most of a frame with little to draw; the same black picture again
  // shows nothing new. A resized window has lost its picture, so it gets one.
  const bool sameBlack =
      black && showsBlack_ && (blackSize_ == size || blackSize_ == Vec2{0, 0});
  // A kept picture tells the same of any picture, and draws only what changed.
  const bool unchanged =
      !sameBlack && kept &&
      kept->Draw(list_, output, backend_->textures().freed()) == KeptPicture::Outcome::Unchanged;
  if (sameBlack || unchanged) {
    backend_->Discard();
    // A scene loading at the end of this frame may have something to show in the next.
    if (!world.pendingSceneLoad().empty()) return;
    if (sameBlack)
      backend_->HoldUnshownFrame();
    else
      backend_->HoldUnchangedFrame();
    return;
  }
  backend_->Present();
  presented_ = true;
  showsBlack_ = black;
  // Remembering the size makes a resize count as a change: black shown at 1280 x 720 is presented
  // again at 1920 x 1080.
  blackSize_ = black ? size : Vec2{0, 0};
}

void RenderSystem::AddLayer(RenderLayer* layer) {
  // Adding a layer twice changes nothing; it keeps its first place in the drawing order.
  if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
}

void RenderSystem::RemoveLayer(RenderLayer* layer) {
  std::erase(layers_, layer);
}

void RenderSystem::AddCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) != cameras_.end()) return;
  // Keeps the list sorted by creation index, whatever order cameras turn on in. With 3 and 7 on, 5
  // goes between them, while 1 goes to the front and becomes the main camera.
  auto at = std::upper_bound(cameras_.begin(), cameras_.end(), c, [](Camera* a, Camera* b) {
    return a->creationIndex() < b->creationIndex();
  });
  cameras_.insert(at, c);
}

void RenderSystem::RemoveCamera(Camera* c) {
  std::erase(cameras_, c);
}

void RenderSystem::AddSprite(SpriteRenderer* s) {
  if (std::find(sprites_.begin(), sprites_.end(), s) == sprites_.end()) sprites_.push_back(s);
}

void RenderSystem::RemoveSprite(SpriteRenderer* s) {
  std::erase(sprites_, s);
}

void RenderSystem::ComponentRemoved(Component& c) {
  // Normally the disable hook already took it out; this covers components removed while off.
  if (auto* cam = dynamic_cast<Camera*>(&c)) std::erase(cameras_, cam);
  if (auto* s = dynamic_cast<SpriteRenderer*>(&c)) std::erase(sprites_, s);
}

}  // namespace eng
