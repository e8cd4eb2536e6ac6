// Uniform draws built on a 64-bit Mersenne twister, mapped by hand so that a seed gives the
// same sequence with every standard library.
#include "engine/core/random.h"

namespace eng {

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps the draw exactly uniform.
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  std::uint64_t v;
  do v = engine_();
  while (v >= limit);
  return static_cast<int>(a + static_cast<std::int64_t>(v % span));
}

float Random::Range(float a, float b) {
  // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  const double t = static_cast<double>(engine_() >> 40) / static_cast<double>((1u << 24) - 1);
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

}  // namespace eng
