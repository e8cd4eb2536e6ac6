// Cost of one frame of a level at its busiest, against Box2D stepping the same bodies alone.
//
// Each level scene (Level1, Level2, Beach) is loaded on the real content, headless, with the
// first bird and the sound cues of the start-up scene. The bird is held hovering in the middle of
// the level's spawner bands with the main press down, so droppings stream from it (its ammunition
// is topped up and its harm off, so the attempt never ends), and the level runs 60 s of game time
// first: the spawners have filled their bands and the oldest copies have left on the left, so what
// follows is the level at its fullest and steady. The hovering bird picks up the sunglasses now and
// then, which stop game time for 2.5 s of real time; that freeze is lifted right after the frame
// that began it, so every frame measured runs its physics step.
//
// BM_LevelFrame/<level> then runs World::Frame(0.02): one physics step with everything the
// frame carries (spawners, flying things, spins, the bird's rules, HUD, animations, tweens).
// BM_LevelBox2D/<level> copies every simulated body and trigger of that moment into a bare
// b2World (kinematic ones move by the velocity they had, Box2D's own way; those that leave on
// the left come back on the right, falling ones are put back where they were) and runs one
// b2World::Step of 0.02 s; BM_LevelBox2DPlaced/<level> does the same but puts the kinematic
// bodies where their velocity would take them before each step, as the engine pushes bodies
// that code moved. All report their bodies and triggers, the bare ones their contacts per step.
// The bare world runs in this process, so with Box2D's profiling clock stopped as in the game.
// Each of the three also reports "x_real_time" as if game time were nothing but its 0.02 s
// steps: for the bare worlds that is the most any attempt at this level could reach with the
// physics library doing only its own step, before one line of the engine or game runs.
// Goal: BM_LevelFrame costs at most 2x BM_LevelBox2D for the busiest level.
//
// BM_LevelAttempt/<level> plays whole attempts as a player holding the press from just after
// "GO!" would, each after loading the scene again as the replay button does: frames of 1/60 s
// (so some frames have no physics step, as at a display's rate), the bird's harm on, from the
// count-down until the attempt ends (or ten minutes of game time). A first attempt, which
// loads the level's pictures and templates, is played before timing. "x_real_time" is game
// seconds per second of CPU time: how many times faster than real time a headless attempt
// runs. Goal: above 2,000.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/audio/audio_loaders.h"
#include "engine/audio/clip_cache.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/device/data_dir.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/play/bird.h"
#include "game/play/bird_controller.h"
#include "game/play/game_controller.h"
#include "game/play/timer.h"
#include "game/profile/data.h"

#ifndef SKYBIRD_CONTENT_DIR
#define SKYBIRD_CONTENT_DIR "content"
#endif

namespace {

namespace fs = std::filesystem;

constexpr float kStep = 0.02f;
constexpr double kWarmUpSeconds = 60;
constexpr float kLeftEdge = -57;
constexpr float kPlayWidth = 114;
constexpr float kFallBack = 40;  // a falling body this far below where it was goes back

/// Where the bird hovers: the middle of the level's bands.
float HoverHeight(const std::string& level) {
  static const std::map<std::string, float> heights = {
      {"Level1", 28}, {"Level2", 50}, {"Beach", 40}};
  auto it = heights.find(level);
  return it == heights.end() ? 30 : it->second;
}

/// The data folder every run of this process shares, so the sounds are rendered once (as on
/// a player's machine after the first start), not in the middle of a measured attempt.
const fs::path& BenchDataDir() {
  static const fs::path dir =
      fs::temp_directory_path() / ("skybird_bench_" + std::to_string(::getpid()));
  return dir;
}

/// Renders every sound of the content into the shared data folder's cache.
void WarmSoundCache() {
  const eng::ClipCache cache((BenchDataDir() / "cache" / "audio").string());
  const fs::path content(SKYBIRD_CONTENT_DIR);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(content / "audio", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    std::string error;
    eng::LoadAudioClipFile(it->path().string(), it->path().filename().string(), error, &cache);
  }
}

/// One level attempt, in the state the benchmark measures.
class LevelRun {
 public:
  /// With `busy`, the bird is taken through the count-down and held hovering with the press
  /// down for the warm-up; without, the level is left at its first frame.
  explicit LevelRun(const std::string& level, bool busy = true) : level_(level) {
    eng::Log::SetSink(nullptr);
    world.SetSceneLoader(content.MakeSceneLoader());
    auto* data = world.CreateObject("Data")->AddComponent<skybird::Data>();
    data->birdsData.birds.assign(3, skybird::BirdDynamicData{true, 0, 0, 0});
    data->selectedBirdIndex = 0;
    world.CreateObject("Timer")->AddComponent<skybird::Timer>();
    // The sound cues the game plays from its start-up scene (their voices go nowhere here).
    std::string error;
    if (eng::Object* audio = world.Instantiate(content.GetTemplate("AudioManager", error)))
      world.DontDestroyOnLoad(audio);
    ok = world.LoadSceneNow(level);
    gc = skybird::GameController::Instance();
    bc = skybird::BirdController::Instance();
    ok = ok && gc && bc && gc->bird && gc->birdBody;
    if (!ok || !busy) return;
    world.Frame(kStep);
    // Through the count-down, then the press held for the rest of the run.
    for (int i = 0; i < 150; ++i) Frame();
    setup.PressObject(bc->object());
    for (long n = std::lround(kWarmUpSeconds / kStep); n > 0; --n) Frame();
  }
  ~LevelRun() { setup.Shutdown(); }

  /// One frame with the bird held where it hovers.
  void Frame() {
    skybird::Bird* bird = gc->bird.get();
    bird->isCollisionEnabled = false;
    gc->shotsCount = 20;
    eng::Rigidbody2D* body = gc->birdBody.get();
    body->MovePosition({bird->transform().position().x, HoverHeight(level_)});
    body->setVelocity({0, 0});
    world.Frame(kStep);
    world.time().timeScale = 1;
  }

 private:
  std::string level_;

 public:
  eng::World world;
  eng::ContentLibrary content{SKYBIRD_CONTENT_DIR};
  skybird::EngineSetup setup{world, content, /*headless=*/true};
  skybird::GameController* gc = nullptr;
  skybird::BirdController* bc = nullptr;
  bool ok = false;
};

// Game seconds per second of CPU time, one step of kStep per iteration.
benchmark::Counter StepsAsGameTime(const benchmark::State& state) {
  return benchmark::Counter(kStep * static_cast<double>(state.iterations()),
                            benchmark::Counter::kIsRate);
}

void BM_LevelFrame(benchmark::State& state, std::string level) {
  LevelRun run(level);
  if (!run.ok) {
    state.SkipWithError("the level did not load");
    return;
  }
  const auto* physics = run.world.subsystem<eng::PhysicsSystem>();
  const auto stepsBefore = run.world.time().physicsSteps;
  for (auto _ : state) run.Frame();
  const double steps = static_cast<double>(run.world.time().physicsSteps - stepsBefore);
  if (steps != static_cast<double>(state.iterations()))
    state.SkipWithError("not one step per frame");
  state.counters["bodies"] = static_cast<double>(physics->bodyCount());
  state.counters["triggers"] = static_cast<double>(physics->colliderCount());
  state.counters["objects"] = static_cast<double>(run.world.AllObjects().size());
  state.counters["x_real_time"] = StepsAsGameTime(state);
}

/// Plays one attempt of the scene `run` has loaded, as a player holding the press from just
/// after "GO!" (about 2.7 s in); returns the game seconds it lasted.
double PlayAttempt(LevelRun& run) {
  constexpr double kFrame = 1.0 / 60;
  constexpr double kMostSeconds = 600;
  const double start = run.world.time().time;
  bool pressed = false;
  while (!run.gc->isGameOvered && run.world.time().time - start < kMostSeconds) {
    run.world.Frame(kFrame);
    if (!pressed && run.world.time().time - start >= 3.2) {
      run.setup.PressObject(run.bc->object());
      pressed = true;
    }
  }
  if (pressed) run.setup.ReleaseObject(run.bc->object());
  return run.world.time().time - start;
}

void BM_LevelAttempt(benchmark::State& state, std::string level) {
  LevelRun run(level, /*busy=*/false);
  if (!run.ok) {
    state.SkipWithError("the level did not load");
    return;
  }
  // The first attempt loads what the level shows as it comes (pictures, templates); later
  // ones, like a player's replays, find it loaded.
  PlayAttempt(run);
  double gameSeconds = 0;
  for (auto _ : state) {
    // As the replay button does: the scene again, then the attempt.
    if (!run.world.LoadSceneNow(level) || !(run.gc = skybird::GameController::Instance()) ||
        !(run.bc = skybird::BirdController::Instance())) {
      state.SkipWithError("the level did not load again");
      return;
    }
    gameSeconds += PlayAttempt(run);
  }
  state.counters["game_s/attempt"] = gameSeconds / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

class CountingListener : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override { ++contacts; }
  long contacts = 0;
};

/// A body of the bare world, with what it needs to be kept in the same steady state.
struct BareBody {
  b2Body* body;
  b2Vec2 start;
  b2Vec2 startVelocity;
};

/// The outline of an engine trigger as a Box2D shape on a body at `bodyPosition`.
void AddFixture(b2Body* body, const eng::Collider& c, eng::Vec2 bodyPosition) {
  const eng::Vec3 at = c.transform().position();
  const eng::Vec3 scale = glm::abs(c.transform().lossyScale());
  const eng::Vec2 centre = eng::Vec2(at.x, at.y) - bodyPosition + c.offset() * eng::Vec2(scale);
  b2FixtureDef fixture;
  fixture.isSensor = true;
  fixture.density = 1;
  if (const auto* circle = dynamic_cast<const eng::CircleCollider2D*>(&c)) {
    b2CircleShape s;
    s.m_p.Set(centre.x, centre.y);
    s.m_radius = std::max(0.01f, circle->radius() * std::max(scale.x, scale.y));
    fixture.shape = &s;
    body->CreateFixture(&fixture);
  } else if (const auto* box = dynamic_cast<const eng::BoxCollider2D*>(&c)) {
    b2PolygonShape s;
    s.SetAsBox(std::max(0.01f, box->size().x * scale.x / 2),
               std::max(0.01f, box->size().y * scale.y / 2), b2Vec2(centre.x, centre.y), 0);
    fixture.shape = &s;
    body->CreateFixture(&fixture);
  }
}

/// How the bare world moves its kinematic bodies.
enum class Motion {
  /// By their velocity, in the step: Box2D's own way.
  Velocity,
  /// Put where their velocity would take them before each step, as the engine pushes bodies
  /// that code moved.
  Placed,
};

void BM_LevelBox2D(benchmark::State& state, std::string level, Motion motion) {
  LevelRun run(level);
  if (!run.ok) {
    state.SkipWithError("the level did not load");
    return;
  }
  // How each kinematic body moves: measured over one more frame of the engine.
  std::map<const eng::Rigidbody2D*, eng::Vec2> before;
  for (auto* rb : run.world.FindObjectsOfType<eng::Rigidbody2D>())
    if (rb->simulated()) before[rb] = rb->position();
  run.Frame();

  b2World world(b2Vec2(0, eng::PhysicsSystem::kGravity));
  world.SetAllowSleeping(false);  // as the engine's world
  CountingListener listener;
  world.SetContactListener(&listener);
  std::vector<BareBody> bodies;
  int triggers = 0;
  for (auto* rb : run.world.FindObjectsOfType<eng::Rigidbody2D>()) {
    if (!rb->simulated() || rb->attachedColliders().empty()) continue;
    b2BodyDef def;
    const eng::Vec2 p = rb->position();
    def.position.Set(p.x, p.y);
    def.gravityScale = rb->gravityScale();
    def.linearDamping = rb->linearDrag();
    if (rb->bodyType() == eng::Rigidbody2D::BodyType::Kinematic) {
      def.type = b2_kinematicBody;
      auto it = before.find(rb);
      const eng::Vec2 v = it == before.end() ? eng::Vec2(0, 0) : (p - it->second) / kStep;
      def.linearVelocity.Set(v.x, v.y);
    } else if (rb->bodyType() == eng::Rigidbody2D::BodyType::Dynamic) {
      def.type = b2_dynamicBody;
      def.linearVelocity.Set(rb->velocity().x, rb->velocity().y);
    }
    b2Body* b = world.CreateBody(&def);
    for (const eng::Collider* c : rb->attachedColliders()) {
      AddFixture(b, *c, p);
      ++triggers;
    }
    bodies.push_back({b, def.position, def.linearVelocity});
    if (motion == Motion::Placed && def.type == b2_kinematicBody) b->SetLinearVelocity({0, 0});
  }
  for (auto* c : run.world.FindObjectsOfType<eng::Collider>()) {
    if (!c->simulated() || c->attachedRigidbody()) continue;
    b2BodyDef def;
    const eng::Vec3 at = c->transform().position();
    def.position.Set(at.x, at.y);
    b2Body* b = world.CreateBody(&def);
    AddFixture(b, *c, {at.x, at.y});
    ++triggers;
    bodies.push_back({b, def.position, b2Vec2(0, 0)});
  }

  auto step = [&] {
    if (motion == Motion::Placed)
      for (BareBody& bb : bodies)
        if (bb.body->GetType() == b2_kinematicBody && bb.startVelocity != b2Vec2(0, 0))
          bb.body->SetTransform(bb.body->GetPosition() + kStep * bb.startVelocity, 0);
    world.Step(kStep, eng::PhysicsSystem::kVelocityIterations,
               eng::PhysicsSystem::kPositionIterations);
    for (BareBody& bb : bodies) {
      b2Body* b = bb.body;
      if (b->GetType() == b2_kinematicBody && b->GetPosition().x < kLeftEdge) {
        b->SetTransform(b->GetPosition() + b2Vec2(kPlayWidth, 0), 0);
      } else if (b->GetType() == b2_dynamicBody && b->GetPosition().y < bb.start.y - kFallBack) {
        b->SetTransform(bb.start, 0);
        b->SetLinearVelocity(bb.startVelocity);
      }
    }
  };
  for (auto _ : state) step();
  state.counters["bodies"] = static_cast<double>(world.GetBodyCount());
  state.counters["triggers"] = triggers;
  state.counters["contacts/step"] =
      static_cast<double>(listener.contacts) / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = StepsAsGameTime(state);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any engine set-up: it opens the preferences store in the current data folder.
  fs::create_directories(BenchDataDir());
  eng::DataDir::SetCurrent(BenchDataDir().string());
  WarmSoundCache();
  for (const char* level : {"Level1", "Level2", "Beach"}) {
    benchmark::RegisterBenchmark(("BM_LevelFrame/" + std::string(level)).c_str(), BM_LevelFrame,
                                 level);
    benchmark::RegisterBenchmark(("BM_LevelBox2D/" + std::string(level)).c_str(), BM_LevelBox2D,
                                 level, Motion::Velocity);
    benchmark::RegisterBenchmark(("BM_LevelBox2DPlaced/" + std::string(level)).c_str(),
                                 BM_LevelBox2D, level, Motion::Placed);
    benchmark::RegisterBenchmark(("BM_LevelAttempt/" + std::string(level)).c_str(), BM_LevelAttempt,
                                 level)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(BenchDataDir(), ec);
  return 0;
}
