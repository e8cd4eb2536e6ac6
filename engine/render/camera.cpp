// Camera projection and the main camera.
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/letterbox.h"
#include "engine/render/render_system.h"

namespace eng {
namespace {

// Converts between world units and pixels of the fixed game view, for a camera listed with the
// world's RenderSystem while it is enabled. Main asks that same system for its choice.
// WorldToScreenMatrix builds on pixelsPerUnit and keeps its last result, which WorldToScreen
// applies and ScreenToWorld inverts.
std::uint64_t NextCreationIndex() {
  static std::uint64_t next = 0;
  return next++;
}

const TypeRegistration<Camera> kReg("Camera", [](auto& t) {
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("backgroundColor", &Camera::backgroundColor);
});

}  // namespace

Camera::Camera() : creationIndex_(NextCreationIndex()) {}

Camera* Camera::Main(const World& world) {
  if (auto* rs = world.subsystem<RenderSystem>()) return rs->mainCamera();
  return nullptr;
}

float Camera::pixelsPerUnit() const {
  const float size = orthographicSize > 0 ? orthographicSize : 5.0f;
  return kGameViewHeight / (2 * size);
}

Mat4 Camera::WorldToScreenMatrix() const {
  const Transform& t = transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  const float ppu = pixelsPerUnit();
  // The remembered scale starts at 0 while a real one is positive, so the first call always builds
  // the matrix.
  if (position == madeFrom_.position && rotation == madeFrom_.rotation &&
      ppu == madeFrom_.pixelsPerUnit)
    return worldToScreen_;
  // Only the turn about z counts: a 2D camera never tilts out of the picture plane.
  const float angle = glm::radians(EulerDegreesFromQuat(rotation).z);
  Mat4 cameraToWorld = glm::translate(Mat4(1.0f), position);
  cameraToWorld = glm::rotate(cameraToWorld, angle, Vec3(0, 0, 1));
  // Centres the view and turns y downwards. At size 5 the scale is 720 / 10 = 72, so an unturned
  // camera at the origin puts world (1, 1) at pixel (712, 288).
  Mat4 toScreen = glm::translate(Mat4(1.0f), Vec3(kGameViewWidth / 2, kGameViewHeight / 2, 0));
  toScreen = glm::scale(toScreen, Vec3(ppu, -ppu, 1));
  worldToScreen_ = toScreen * glm::inverse(cameraToWorld);
  madeFrom_ = {position, rotation, ppu};
  return worldToScreen_;
}

Vec2 Camera::WorldToScreen(const Vec3& world) const {
  return Vec2(WorldToScreenMatrix() * glm::vec4(world, 1));
}

Vec3 Camera::ScreenToWorld(Vec2 gamePixel, float z) const {
  const Mat4 inv = glm::inverse(WorldToScreenMatrix());
  Vec3 w = Vec3(inv * glm::vec4(gamePixel, 0, 1));
  w.z = z;
  return w;
}

void Camera::OnEnable() {
  world().EnsureSubsystem<RenderSystem>().AddCamera(this);
}

void Camera::OnDisable() {
  // Looks the system up instead of ensuring it, so disabling a camera never creates one.
  if (auto* rs = world().subsystem<RenderSystem>()) rs->RemoveCamera(this);
}

}  // namespace eng
