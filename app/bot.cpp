// The balance bot's policy: what it looks at and when it presses.
//
// What it sees, each frame, the way a player sees the screen:
// - the bird (the object tagged "Player"): its position and vertical speed;
// - its ammunition: the number on the HUD's shots counter ("Shots/Count/Label");
// - every switched-on collider within about a screen of the bird: where it is, how big, and
//   how fast it moved since the last frame. Stars, the finish line, pickups and bonuses
//   (tag "CollectingItem"), droppings and the press areas are harmless; small flying things
//   (tag "Fly") cost a little ammunition on contact, obstacles (tag "Obstacle": the blimps) a
//   tenth of it; everything else (helicopters, planes,
//   storms, comets, the ground, characters and what they throw) costs a hit point;
// - the windows on screen: the continue offer and the result window.
// It never reads or writes the rules' counters (ammunition, hit points, stars, power): it
// learns how the bird flies from watching it (its coasting acceleration with the boost held and
// without, and its climb speed just after a tap).
//
// What it does:
// - waits out the count-down (2.4 s of game time after the level appears; presses before the
//   "GO!" would only lift a bird that gravity does not pull yet);
// - holds the second press area (through its key binding, as a desktop player holds it next to
//   the pointer) for the free climb boost, and lets go of it to stop rising under a hazard;
// - taps the main press area (pointer down, up the next frame) at the top of each rise, when
//   the bird's upward speed is spent: a shot stops the bird before it kicks it, so a tap any
//   earlier throws climb away, and one at the top gains the most height per dropping;
// - before every frame's choice it looks 2 s ahead: for the boost held and let go, and for each
//   "first tap after w seconds" (w from the top of the rise onwards in 0.1 s steps, then
//   earlier ones), it flies the bird forward (that tap, then one at every top while the
//   ammunition lasts) and every hazard along its seen velocity, and prices the contacts (a hit
//   point 100, a small flyer 3, an obstacle 8, sooner is dearer, falling near the ground 200).
//   It takes the first cheapest choice, boost held before let go: the top of the rise when the
//   way is clear, waiting below a hazard that drifts across, or tapping early to rise out of the
//   way of one coming in at its height;
// - gives up once the ammunition shown has been 0 for 3 s: it lets go of the boost and presses
//   nothing more, so the bird falls and the attempt ends (held on, the boost alone would keep a
//   dry bird aloft below height 100 for ever);
// - declines every offer: the free-shots button is never pressed, and the continue window is
//   left to run out, so each attempt ends with its own result;
// - stops once the result window is up.
// SKYBIRD_BOT_TRACE=1 logs what it sees and chooses every frame, for tuning a level.
#include "app/bot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/key_binding.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/ui/text.h"

namespace skybird {
namespace {

/// Game seconds of the count-down before shots are allowed.
constexpr double kCountDown = 2.4;
/// How far ahead a plan is flown, and its step.
constexpr float kHorizon = 2.0f;
constexpr float kStep = 1.0f / 30.0f;
/// Wait choices are tried this far beyond the top of the rise, in this step.
constexpr float kMaxExtraWait = 1.5f;
constexpr float kWaitStep = 0.1f;
/// Seconds without ammunition after which the attempt is given up.
constexpr double kGiveUpDry = 3.0;
/// Prices of a contact, and of falling near the ground.
constexpr float kHazardCost = 100;
constexpr float kFlyerCost = 3;
constexpr float kObstacleCost = 8;
constexpr float kFloorCost = 200;
/// Below this height a tap ends the attempt, and the ground is near.
constexpr float kFloor = -7.5f;
/// Clearance kept around the bird's outline.
constexpr float kMargin = 0.35f;
/// What counts as near the bird: about a screen.
constexpr float kSeeX = 36, kSeeBelow = 20, kSeeAbove = 30;

bool IsPartOf(const eng::Object* o, const eng::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

/// The price of touching it; 0 for harmless things.
float ContactCost(const eng::Object& o) {
  const std::string& tag = o.tag();
  if (tag == "Star" || tag == "LevelComplete" || tag == "CollectingItem" || tag == "Controller")
    return 0;
  if (o.name().find("Bullet") != std::string::npos) return 0;
  if (tag == "Fly") return kFlyerCost;
  if (tag == "Obstacle") return kObstacleCost;
  return kHazardCost;
}

std::uint64_t Key(const eng::Component& c) {
  const eng::HandleId id = c.handleId();
  return (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
}

bool Active(eng::World& w, const char* name) {
  eng::Object* o = w.FindByPath(name);
  return o && o->activeInHierarchy();
}

/// The number on the HUD's shots counter; -1 when it cannot be read (then taps go on).
int AmmunitionShown(eng::World& w) {
  eng::Object* shots = w.FindByPath("Shots");
  eng::Object* count = shots ? shots->FindChild("Count") : nullptr;
  eng::Object* label = count ? count->FindChild("Label") : nullptr;
  const eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr;
  if (!text) return -1;
  int n = -1;
  const std::string& s = text->text;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() ? n : -1;
}

}  // namespace

void Bot::Step(eng::World& world) {
  if (finished_) return;
  eng::Object* bird = nullptr;
  for (eng::Object* o : world.AllObjects(false))
    if (o->CompareTag("Player")) {
      bird = o;
      break;
    }
  const double now = world.time().time;
  if (!bird) {
    // The bird gone after the level began (a scene change): the attempt is over.
    if (started_) {
      EndAttempt(world);
      finished_ = true;
    }
    return;
  }
  if (!started_) {
    started_ = true;
    levelStart_ = now;
    goTime_ = now + kCountDown;
    endTime_ = goTime_;
  }
  if (Active(world, "FinalWindow")) {
    EndAttempt(world);
    finished_ = true;
    return;
  }
  if (Active(world, "ContinueWindow")) {
    // Declined by letting its countdown run out.
    EndAttempt(world);
    return;
  }
  if (now < goTime_) return;
  Play(world, *bird);
}

void Bot::EndAttempt(eng::World& world) {
  if (playing_) {
    endTime_ = world.time().time;
    playing_ = false;
  }
  if (boostHeld_) {
    hands_.Key(boostKey_, false);
    boostHeld_ = false;
  }
  if (tappedLastFrame_) {
    if (eng::Object* main = world.FindByPath("BirdController")) hands_.Release(*main);
    tappedLastFrame_ = false;
  }
}

void Bot::Learn(double now, float vy, float& accel) {
  flight_.emplace_back(now, vy);
  while (flight_.size() > 2 && flight_.front().first < now - 0.4) flight_.pop_front();
  const double span = flight_.back().first - flight_.front().first;
  if (span < 0.15) return;
  const float a = static_cast<float>((flight_.back().second - flight_.front().second) / span);
  accel += 0.2f * (a - accel);
  // Without the boost a coasting bird always sinks; a reading that says otherwise was a tap's
  // kick caught at the window's edge. With it the bird may well keep rising.
  if (!boostHeld_) accel = std::min(accel, -0.5f);
}

void Bot::Look(eng::World& world, eng::Object& bird) {
  const double now = world.time().time;
  for (eng::Collider* c : world.FindObjectsOfType<eng::Collider>(false)) {
    eng::Object& o = c->object();
    if (!o.activeInHierarchy() || IsPartOf(&o, &bird)) continue;
    const float cost = ContactCost(o);
    eng::Vec2 lo, hi;
    if (cost <= 0 || !c->worldBounds(lo, hi)) continue;
    const eng::Vec2 centre = (lo + hi) * 0.5f;
    const eng::Vec2 d = centre - birdPos_;
    if (std::abs(d.x) > kSeeX || d.y < -kSeeBelow || d.y > kSeeAbove) continue;
    auto [it, fresh] = seen_.try_emplace(Key(*c));
    Seen& s = it->second;
    if (!fresh && now - s.seenAt > 1e-6 && now - s.seenAt < 0.5) {
      const eng::Vec2 v = (centre - s.centre) / static_cast<float>(now - s.seenAt);
      s.velocity += 0.5f * (v - s.velocity);
    } else if (!fresh && now - s.seenAt >= 0.5) {
      s.velocity = {0, 0};
    }
    if (fresh || now - s.seenAt > 1e-6) {
      s.centre = centre;
      s.seenAt = now;
    }
    s.half = (hi - lo) * 0.5f;
    s.cost = cost;
  }
  // Forget what has not been seen for a while (gone, or out of sight).
  for (auto it = seen_.begin(); it != seen_.end();)
    it = now - it->second.seenAt > 1.0 ? seen_.erase(it) : std::next(it);
}

float Bot::PlanCost(float wait, bool boost, float y, float vy, int ammo) const {
  const float accel = boost ? boostAccel_ : coastAccel_;
  const int steps = static_cast<int>(kHorizon / kStep);
  std::vector<float> ys(static_cast<std::size_t>(steps));
  bool first = false;
  float cost = 0;
  bool belowFloor = false;
  for (int i = 0; i < steps; ++i) {
    const float t = static_cast<float>(i) * kStep;
    const bool canTap = ammo != 0;  // -1: unknown, taps go on
    if (!first && t + 1e-4f >= wait) {
      first = true;
      if (canTap) {
        vy = kickSpeed_;
        if (ammo > 0) --ammo;
      }
    } else if (first && vy <= 0 && canTap) {
      vy = kickSpeed_;
      if (ammo > 0) --ammo;
    }
    ys[static_cast<std::size_t>(i)] = y;
    if (y < kFloor && !belowFloor) {
      belowFloor = true;
      cost += kFloorCost * (2 - t / kHorizon);
    }
    y += vy * kStep + 0.5f * accel * kStep * kStep;
    vy += accel * kStep;
  }
  for (const auto& [key, s] : seen_) {
    if (s.seenAt < now_) continue;  // not in sight this frame
    const float reachX = birdHalf_.x + s.half.x + kMargin;
    const float reachY = birdHalf_.y + s.half.y + kMargin;
    for (int i = 0; i < steps; ++i) {
      const float t = static_cast<float>(i) * kStep;
      const eng::Vec2 c = s.centre + s.velocity * t;
      if (std::abs(c.x - birdPos_.x) < reachX &&
          std::abs(c.y - ys[static_cast<std::size_t>(i)]) < reachY) {
        cost += s.cost * (2 - t / kHorizon);
        break;
      }
    }
  }
  return cost;
}

void Bot::Play(eng::World& world, eng::Object& bird) {
  const double now = world.time().time;
  now_ = now;
  if (!playing_) {
    playing_ = true;
    // The boost area's key, as the controls show it; without one the bot plays with taps only.
    if (eng::Object* left = world.FindByPath("LeftClick"))
      if (auto* binding = left->GetComponent<eng::KeyBinding>()) boostKey_ = binding->key;
  }
  endTime_ = now;
  eng::Object* main = world.FindByPath("BirdController");
  if (tappedLastFrame_) {
    // A tap is a press and a release; holding would fire again and again.
    if (main) hands_.Release(*main);
    tappedLastFrame_ = false;
  }
  const eng::Vec3 p = bird.transform().position();
  birdPos_ = {p.x, p.y};
  if (auto* c = bird.GetComponentInChildren<eng::Collider>(false)) {
    eng::Vec2 lo, hi;
    if (c->worldBounds(lo, hi)) {
      birdPos_ = (lo + hi) * 0.5f;
      birdHalf_ = (hi - lo) * 0.5f;
    }
  }
  maxHeight_ = std::max(maxHeight_, p.y);
  const auto* body = bird.GetComponent<eng::Rigidbody2D>();
  const float vy = body ? body->velocity().y : 0.0f;

  // Right after a tap the climb speed shows; the coasting in between shows the pull.
  if (!flight_.empty() && flight_.back().first < now - 0.5) flight_.clear();
  if (now - lastTap_ < 0.07) {
    kickSample_ = std::max(kickSample_, vy);
    flight_.clear();
  } else {
    if (kickSample_ > 0) kickSpeed_ += 0.5f * (kickSample_ - kickSpeed_);
    kickSample_ = 0;
    Learn(now, vy, boostHeld_ ? boostAccel_ : coastAccel_);
  }

  Look(world, bird);
  const int ammo = AmmunitionShown(world);
  if (!main) return;
  if (ammo != 0) {
    dryAt_ = -1;
  } else if (dryAt_ < 0) {
    dryAt_ = now;
  } else if (now - dryAt_ > kGiveUpDry) {
    if (boostHeld_) {
      hands_.Key(boostKey_, false);
      boostHeld_ = false;
    }
    return;
  }

  // Choices in order of preference: with the boost (the free climb) before without, and for
  // each the first tap at the top of the rise, then later, then earlier.
  float best = 0, bestCost = 1e30f;
  bool bestBoost = true;
  const bool canBoost = !boostKey_.empty();
  for (const bool boost : {true, false}) {
    if (boost && !canBoost) continue;
    const float accel = boost ? boostAccel_ : coastAccel_;
    // A bird still gaining speed has no top of its rise in sight.
    const float topIn = vy <= 0 ? 0.0f : accel < -0.5f ? vy / -accel : kHorizon;
    std::vector<float> waits;
    for (float extra = 0; extra <= kMaxExtraWait + 1e-4f; extra += kWaitStep)
      waits.push_back(topIn + extra);
    for (float w = topIn - kWaitStep; w > 0; w -= kWaitStep) waits.push_back(w);
    if (topIn > 0) waits.push_back(0);
    for (float w : waits) {
      const float cost = PlanCost(w, boost, birdPos_.y, vy, ammo);
      if (cost < bestCost - 0.01f) {
        bestCost = cost;
        best = w;
        bestBoost = boost;
      }
    }
  }
  if (canBoost && bestBoost != boostHeld_) {
    hands_.Key(boostKey_, bestBoost);
    boostHeld_ = bestBoost;
    flight_.clear();
  }
  if (std::getenv("SKYBIRD_BOT_TRACE")) {
    std::string line = "bot t=" + std::to_string(now) + " y=" + std::to_string(birdPos_.y) +
                       " vy=" + std::to_string(vy) + " a=" + std::to_string(coastAccel_) +
                       " kick=" + std::to_string(kickSpeed_) + " ammo=" + std::to_string(ammo) +
                       " boost=" + std::to_string(bestBoost) +
                       " ab=" + std::to_string(boostAccel_) + " wait=" + std::to_string(best) +
                       " cost=" + std::to_string(bestCost);
    for (const auto& [k, h] : seen_)
      if (std::abs(h.centre.y - birdPos_.y) < 8)
        line += " [" + std::to_string(h.centre.x) + "," + std::to_string(h.centre.y) + " v" +
                std::to_string(h.velocity.x) + " c" + std::to_string(h.cost) + "]";
    eng::Log::Info(line);
  }
  if (ammo != 0 && best <= world.time().deltaTime * 0.5f + 1e-3f) {
    hands_.Press(*main);
    tappedLastFrame_ = true;
    lastTap_ = now;
    ++taps_;
  }
}

}  // namespace skybird
