// Fuzzes the content loader: the bytes become a scene file and a template file in a copy of the
// shipped content (so they can name its templates, sprites, sounds and controllers) and are
// built through the real ContentLibrary with every component type of the game registered, as
// the content check builds them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/anim_loaders.h"
#include "engine/anim/animator_system.h"
#include "engine/audio/audio_loaders.h"
#include "engine/audio/audio_system.h"
#include "engine/content/content_library.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_loaders.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "fuzz/fuzz_support.h"
#include "game/profile/birds_data_so.h"

namespace {

/// One world for the whole run, with the subsystems and asset loaders of a game run, so assets
/// are loaded once and each input pays only for its own build.
eng::World& FuzzWorld() {
  static eng::World* world = [] {
    auto* w = new eng::World;
    const std::string dir = skybird_fuzz::ScratchContent().string();
    w->EnsureSubsystem<eng::InputSystem>();
    w->EnsureSubsystem<eng::PhysicsSystem>();
    w->EnsureSubsystem<eng::AnimatorSystem>();
    w->EnsureSubsystem<eng::TweenSystem>();
    w->EnsureSubsystem<eng::AudioSystem>();
    w->EnsureSubsystem<eng::RenderSystem>();
    w->EnsureSubsystem<eng::UiSystem>();
    eng::InstallRenderLoaders(*w, dir, /*strict=*/true);
    // Sounds come from the run's sound cache when it names one (tools/fuzz/run.sh does), so
    // only the first process renders them.
    const char* sounds = std::getenv("SKYBIRD_SOUND_CACHE");
    eng::InstallAudioLoaders(*w, dir, sounds ? sounds : "");
    eng::InstallAnimLoaders(*w, dir);
    skybird::InstallProfileLoaders(*w, dir);
    return w;
  }();
  return *world;
}

void Clear(eng::World& world) {
  for (eng::Object* r : std::vector<eng::Object*>(world.roots())) world.DestroyImmediate(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skybird_fuzz::QuietLog();
  eng::World& world = FuzzWorld();
  const auto& dir = skybird_fuzz::ScratchContent();
  skybird_fuzz::WriteFile(dir / "scenes" / "Fuzz.json", data, size);
  skybird_fuzz::WriteFile(dir / "templates" / "Fuzz.json", data, size);
  {
    eng::ContentLibrary lib(dir.string());
    std::vector<std::string> problems;
    const bool built = lib.BuildScene(world, "Fuzz", /*runHooks=*/false, &problems);
    if (built != problems.empty()) skybird_fuzz::Fail();  // a failed build always says why
    Clear(world);
    std::string error;
    if (eng::TemplateRef t = lib.GetTemplate("Fuzz", error)) t->Build(world, nullptr);
    Clear(world);
  }
  return 0;
}
