// Seedable uniform random draws with the game's bound rules.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

/// Uniform draws. Integer draws are half-open, [a, b), and return a when b <= a; real draws are
/// closed, [a, b], and may return either bound.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }

  int Range(int a, int b);
  float Range(float a, float b);
  /// 64 raw bits (a seed for another stream).
  std::uint64_t Draw64() { return engine_(); }
  /// [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace eng
