// Engine assembly: every module's loaders and subsystems, and the window when there is one.
#include "app/engine_setup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/anim/anim_loaders.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_loaders.h"
#include "engine/audio/audio_system.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/device/device.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input.h"
#include "engine/input/sdl_pads.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_loaders.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/storage/prefs_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/font_library.h"
#include "engine/ui/ui_system.h"
#include "game/profile/birds_data_so.h"
#include "platform/backend/backend_client.h"
#include "platform/gameservices/game_services_client.h"

namespace skybird {

namespace {
/// Game pixels a press area spans at least (see the UI set-up below).
constexpr float kThumbTarget = 82;
// What the task bar and the window's title bar call the game.
constexpr const char* kWindowTitle = "Sky Bird";
}  // namespace

struct EngineSetup::Impl {
  eng::World& world;
  eng::ContentLibrary& content;
  bool headless;
  eng::InputSystem* input = nullptr;
  eng::RenderSystem* render = nullptr;
  std::unique_ptr<eng::SdlPads> pads;
  int screenWidth = 1280;
  int screenHeight = 720;
};

EngineSetup::EngineSetup(eng::World& world, eng::ContentLibrary& content, bool headless)
    : EngineSetup(world, content, SetupOptions{headless, true, nullptr}) {}

EngineSetup::EngineSetup(eng::World& world, eng::ContentLibrary& content,
                         const SetupOptions& options)
    : impl_(std::make_unique<Impl>(
          Impl{world, content, options.headless, nullptr, nullptr, nullptr})) {
  // Input first so presses reach the frame before anything else runs; the rest in the order
  // the frame uses them.
  impl_->input = &world.EnsureSubsystem<eng::InputSystem>();
  world.EnsureSubsystem<eng::PhysicsSystem>();
  world.EnsureSubsystem<eng::AnimatorSystem>();
  world.EnsureSubsystem<eng::TweenSystem>();
  world.EnsureSubsystem<eng::AudioSystem>();
  impl_->render = &world.EnsureSubsystem<eng::RenderSystem>();
  // A thumb needs 44 CSS pixels: 82 game pixels on a phone held landscape 390 CSS pixels
  // tall, where the 720-pixel view is drawn at 0.54. Small buttons take presses that narrowly
  // miss them, up to that size; nothing on screen moves or grows for it.
  world.EnsureSubsystem<eng::UiSystem>().SetMinimumTouchTarget(kThumbTarget);

  const std::string& dir = content.dir();
  if (options.sharedAssets) {
    world.assets().ShareWith(*options.sharedAssets);
    if (world.assets().HasLoader(typeid(eng::Sprite))) {
      eng::PrefsStore::Shared().Open(eng::PrefsStore::DefaultPath(eng::DataDir::Current()));
      return;  // the loaders and fonts of an earlier run in this process serve this one
    }
  }
  // Labels draw with the content's own fonts, never the system's.
  eng::FontLibrary::Get().SetFiles(eng::FontLibrary::InFolder(dir + "/fonts"));
  eng::InstallRenderLoaders(world, dir, /*strict=*/false, options.pictures);
  // Rendered sounds are kept beside the profile, so later starts read them back.
  // SKYBIRD_SOUND_CACHE names another folder for them: the tests share one, so each test's
  // fresh profile does not render every sound again.
  const char* shared = std::getenv("SKYBIRD_SOUND_CACHE");
  const std::string sounds =
      shared && *shared ? std::string(shared) : eng::DataDir::Current() + "/cache/audio";
  eng::InstallAudioLoaders(world, dir, sounds, /*prefetch=*/true);
  eng::InstallAnimLoaders(world, dir);
  InstallProfileLoaders(world, dir);
  eng::PrefsStore::Shared().Open(eng::PrefsStore::DefaultPath(eng::DataDir::Current()));
}

EngineSetup::~EngineSetup() = default;

void EngineSetup::RegisterCheckedAssets() {
  // The check wants a broken sprite reported, not drawn as a placeholder.
  eng::InstallRenderLoaders(impl_->world, impl_->content.dir(), /*strict=*/true);
  impl_->content.AddCheckedAssetFolder("sprites", typeid(eng::Sprite), {".svg", ".png"});
  impl_->content.AddCheckedAssetFolder("audio", typeid(eng::AudioClip), {".json", ".wav", ".ogg"});
  impl_->content.AddCheckedAssetFolder("anims", typeid(eng::AnimatorController), {".json"});
}

void EngineSetup::SetScreenSize(int width, int height) {
  impl_->screenWidth = width;
  impl_->screenHeight = height;
  impl_->render->SetPictureSize({static_cast<float>(width), static_cast<float>(height)});
}

bool EngineSetup::OpenWindow() {
  eng::WindowOptions options;
  options.width = impl_->screenWidth;
  options.height = impl_->screenHeight;
  options.title = kWindowTitle;
  options.icon = impl_->content.dir() + "/sprites/ui/icon.svg";
#ifdef __EMSCRIPTEN__
  // Each frame is one of the browser's animation frames (app/web/browser_loop.cpp): a sleep
  // there would be a busy loop on the page's only thread.
  options.pacedByCaller = true;
#endif
  auto backend = eng::CreateWindowBackend(options);
  if (!backend) return false;
  impl_->render->SetBackend(std::move(backend));
  impl_->headless = false;
  eng::Device::SetUrlOpener(eng::Device::SdlUrlOpener());
  eng::RenderBackend* window = impl_->render->backend();
  eng::Device::SetFullscreenSwitch([window](bool on) { return window->SetFullscreen(on); });
#ifndef __EMSCRIPTEN__
  // A desktop's pointer is a mouse until a finger says otherwise; a browser's starts as touch.
  impl_->input->SetLastControl(eng::InputSystem::Control::Mouse);
#endif
  impl_->pads = std::make_unique<eng::SdlPads>();
  if (!impl_->pads->Open()) impl_->pads.reset();
  if (!impl_->world.EnsureSubsystem<eng::AudioSystem>().OpenDevice())
    eng::Log::Warning("no sound device: the game runs silent");
  return true;
}

bool EngineSetup::PumpWindowEvents() {
  eng::RenderBackend* backend = impl_->render->backend();
  if (!backend) return true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (impl_->pads && impl_->pads->Feed(e, *impl_->input)) continue;
    if (!eng::FeedSdlEvent(e, *impl_->input, *backend)) return false;
  }
  return true;
}

bool EngineSetup::Screenshot(const std::string& path) {
  return impl_->render->Screenshot(path);
}

void EngineSetup::Shutdown() {
  // Whatever the game changed but did not write yet is kept.
  if (eng::PrefsStore::Shared().HasUnflushedChanges()) eng::PrefsStore::Shared().Flush();
}

void EngineSetup::ExitProcess(int code) {
  eng::World& world = impl_->world;
  // The hooks first, as the world's own teardown runs them, so what they change is stored.
  for (eng::Object* root : std::vector<eng::Object*>(world.roots())) world.DestroyImmediate(root);
  Shutdown();
  eng::PrefsStore::Shared().CloseFile();
  // Each joins its worker once the queued requests have run, and closes its file.
  platform::BackendClient::InstallShared(nullptr);
  platform::GameServicesClient::InstallShared(nullptr);
  std::fflush(nullptr);
  std::_Exit(code);
}

void EngineSetup::PressObject(eng::Object& o) {
  if (auto p = impl_->input->PressPointOf(o))
    impl_->input->PointerDown(*p);
  else
    eng::Log::Error("script: '" + o.path() + "' has no collider or UI rectangle to press");
}

void EngineSetup::ReleaseObject(eng::Object& o) {
  if (auto p = impl_->input->PressPointOf(o))
    impl_->input->PointerUp(*p);
  else
    eng::Log::Error("script: '" + o.path() + "' has no collider or UI rectangle to release");
}

void EngineSetup::Back() {
  impl_->input->BackButton();
}

void EngineSetup::Key(const std::string& keyName, bool down) {
  impl_->input->Key(keyName, down);
}

eng::InputSystem& EngineSetup::input() {
  return *impl_->input;
}

std::string EngineSetup::PressReaches(eng::Vec2 p) {
  if (auto* ui = impl_->world.subsystem<eng::UiSystem>())
    if (eng::Component* c = ui->HitTest(p)) return c->object().path();
  if (eng::Collider* c = impl_->input->ColliderAt(p)) return c->object().path();
  return "";
}

}  // namespace skybird
