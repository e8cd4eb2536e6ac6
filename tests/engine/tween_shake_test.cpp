// Rotation shake: swings within strength, about `vibrato` a second, fading, and back to rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/tween/shake_path.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"

using namespace eng;

namespace {

// Turn of `q` relative to `start`, in degrees about z (signed), and how much of it is off z.
struct Relative {
  float z;
  // Sum of the absolute quaternion x and y parts, not an angle; it is 0 for a pure z turn.
  float offAxis;
};
Relative RelativeTurn(const Quat& start, const Quat& q) {
  // The inverse on the left gives the turn in the frame of `start`, so a camera that starts tilted
  // still reads 0 at rest.
  Quat d = glm::inverse(start) * q;
  // `d` and `-d` are the same rotation. Without the flip a turn of -10 degrees stored with
  // negative w would read as 350 and fail the strength check.
  if (d.w < 0) d = -d;
  return {glm::degrees(2 * std::atan2(d.z, d.w)), std::fabs(d.x) + std::fabs(d.y)};
}

TEST(ShakeRotation, CameraShakeStaysWithinStrengthSwingsAndEndsExactlyAtItsStart) {
  for (std::uint64_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    World world;
    world.EnsureSubsystem<TweenSystem>().random().Seed(seed);
    Object* camera = world.CreateObject("Main Camera");
    // A start other than identity tells a return to the start apart from a reset to zero.
    camera->transform().setLocalEulerAngles({0, 0, 20});
    const Quat start = camera->transform().localRotation();

    int completed = 0;
    TweenHandle h = Tweens::ShakeRotation(*camera, 0.5f, {0, 0, 10}, 10, 90, true).OnComplete([&] {
      ++completed;
    });
    float largest = 0;
    int reversals = 0;
    float lastSign = 0;
    // 30 frames of 1/60 s cover the whole 0.5 s. The extra frame after the loop makes up for
    // rounding in the summed steps.
    for (int i = 0; i < 30; ++i) {
      world.Frame(1.0 / 60);
      const Relative r = RelativeTurn(start, camera->transform().localRotation());
      EXPECT_LE(std::fabs(r.z), 10.0f + 1e-3f) << "frame " << i;
      EXPECT_LT(r.offAxis, 1e-5f) << "a z-only shake tipped the camera";
      largest = std::max(largest, std::fabs(r.z));
      // Samples within half a degree of rest are skipped, so jitter around zero is not counted as
      // a reversal.
      if (std::fabs(r.z) > 0.5f) {
        const float sign = r.z > 0 ? 1.0f : -1.0f;
        if (lastSign != 0 && sign != lastSign) ++reversals;
        lastSign = sign;
      }
    }
    world.Frame(1.0 / 60);
    EXPECT_GT(largest, 2.0f) << "the shake hardly moved";
    EXPECT_GE(reversals, 2) << "a 0.5 s shake at vibrato 10 swings back and forth";
    // Compared exactly, without a tolerance: the end has to restore the stored start, not merely
    // come near it.
    EXPECT_EQ(camera->transform().localRotation(), start);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
  }
}

TEST(ShakeRotation, ShakeStandsAtTimeScaleZero) {
  World world;
  Object* camera = world.CreateObject("Main Camera");
  Tweens::ShakeRotation(*camera, 0.5f, {0, 0, 10});
  // One frame at normal speed first, so the rotation being held is one from inside the shake.
  world.Frame(1.0 / 60);
  const Quat held = camera->transform().localRotation();
  world.time().timeScale = 0;
  for (int i = 0; i < 10; ++i) world.Frame(1.0 / 60);
  EXPECT_EQ(camera->transform().localRotation(), held);
}

TEST(ShakeRotation, LeavesTheGameDrawsOfASeededRunAlone) {
  World shaken, calm;
  shaken.random().Seed(9);
  calm.random().Seed(9);
  Tweens::ShakeRotation(*shaken.CreateObject("Main Camera"), 0.5f, {0, 0, 10});
  shaken.Frame(1.0 / 60);
  // Both worlds have the same seed, so their next draws agree only if the shake took its numbers
  // from somewhere other than `World::random()`.
  EXPECT_EQ(shaken.random().Range(0, 1000000), calm.random().Range(0, 1000000));
}

struct SwingCountCase {
  float duration;
  int vibrato;
  // Turning points including the final rest: duration times vibrato, but at least 2. So 0.5 s at
  // 10 gives 5, while 0.05 s at 10 would give 0.5 and is raised to 2.
  std::size_t points;
};

TEST(ShakePath, MakesAboutVibratoSwingsPerSecondAndAtLeastOneOutAndBack) {
  const SwingCountCase cases[] = {{0.5f, 10, 5}, {2, 10, 20}, {1, 3, 3}, {0.05f, 10, 2}, {1, 0, 2}};
  for (const SwingCountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " s at vibrato " << c.vibrato);
    Random random(3);
    const ShakePath path(c.duration, {0, 0, 10}, c.vibrato, 90, true, random);
    EXPECT_EQ(path.points().size(), c.points);
    EXPECT_EQ(path.points().back(), Vec3(0));
  }
}

TEST(ShakePath, WithoutRandomnessItAlternatesAtFullOrEvenlyFadingStrength) {
  Random random(5);
  // The 0 after the vibrato turns randomness off; the flag after it chooses fading or steady
  // strength.
  const ShakePath fading(0.5f, {0, 4, 10}, 10, 0, true, random);
  const ShakePath steady(0.5f, {0, 4, 10}, 10, 0, false, random);
  // Five points are four swings and the rest, so swing i keeps (4 - i) / 4 of the strength.
  const float fade[] = {1, 0.75f, 0.5f, 0.25f};
  ASSERT_EQ(fading.points().size(), 5u);
  ASSERT_EQ(steady.points().size(), 5u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::fabs(fading.points()[i].z), 10 * fade[i], 1e-4f);
    EXPECT_NEAR(std::fabs(fading.points()[i].y), 4 * fade[i], 1e-4f);
    EXPECT_EQ(fading.points()[i].x, 0);
    EXPECT_NEAR(std::fabs(steady.points()[i].z), 10, 1e-4f);
    if (i > 0) {
      // A negative product means neighbouring points lie on opposite sides of rest.
      EXPECT_LT(fading.points()[i].z * fading.points()[i - 1].z, 0) << "did not reverse";
      EXPECT_LT(steady.points()[i].z * steady.points()[i - 1].z, 0) << "did not reverse";
    }
  }
}

TEST(ShakePath, RandomSwingsNeverPassTheirFadedStrength) {
  Random random(11);
  const ShakePath path(3, {6, 0, 10}, 10, 180, true, random);
  const auto& p = path.points();
  const float turns = static_cast<float>(p.size() - 1);
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    // 3 s at vibrato 10 gives 30 points, hence 29 swings: the first may use the full strength, the
    // last only 1/29 of it.
    const float fade = (turns - static_cast<float>(i)) / turns;
    EXPECT_LE(std::fabs(p[i].z), 10 * fade + 1e-4f);
    EXPECT_LE(std::fabs(p[i].x), 6 * fade + 1e-4f);
  }
  // Sampling between turning points stays inside as well, and ends at rest.
  for (int k = 0; k <= 300; ++k) {
    const Vec3 v = path.Sample(k / 300.0f, Ease::OutQuad);
    EXPECT_LE(std::fabs(v.z), 10 + 1e-4f);
  }
  // The path sets out from rest, though `points()` does not list that: its first entry is already
  // the first swing.
  EXPECT_EQ(path.Sample(0, Ease::OutQuad), Vec3(0));
  EXPECT_EQ(path.Sample(1, Ease::OutQuad), Vec3(0));
}

}  // namespace
