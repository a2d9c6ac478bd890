#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {

constexpr uint32_t cDefaultSeed = 0x5EED;

struct Stream {
  uint32_t s[4];
  uint32_t seed;
};

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void SeedStream(Stream& st, uint32_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix64(x);
  const uint64_t b = SplitMix64(x);
  st.s[0] = static_cast<uint32_t>(a);
  st.s[1] = static_cast<uint32_t>(a >> 32);
  st.s[2] = static_cast<uint32_t>(b);
  st.s[3] = static_cast<uint32_t>(b >> 32);
  if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;  // all-zero state is a fixed point
  st.seed = seed;
}

Stream& TheStream() {
  static Stream stream = [] {
    Stream st{};
    SeedStream(st, cDefaultSeed);
    return st;
  }();
  return stream;
}

inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Next(Stream& st) {
  uint32_t* s = st.s;
  const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

/// Unbiased integer on [0, span) by Lemire's multiply-and-reject; span >= 1.
uint32_t Below(Stream& st, uint32_t span) {
  uint64_t m = static_cast<uint64_t>(Next(st)) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(Next(st)) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

// Points in the ball and disc are drawn on the integer lattice [-2^23, 2^23]^n and
// accepted by an exact integer test, so the number of draws a point consumes never
// depends on float rounding. Scaling by 2^-23 is exact.
constexpr int64_t cLatticeHalf = 1 << 23;
constexpr float cLatticeScale = 1.0f / static_cast<float>(cLatticeHalf);

int64_t LatticeCoordinate(Stream& st) {
  return static_cast<int64_t>(Below(st, 2 * cLatticeHalf + 1)) - cLatticeHalf;
}

}  // namespace

void Random::SetSeed(uint32_t seed) { SeedStream(TheStream(), seed); }

uint32_t Random::Seed() { return TheStream().seed; }

Random::State Random::GetState() {
  const Stream& st = TheStream();
  return State{{st.s[0], st.s[1], st.s[2], st.s[3]}, st.seed};
}

void Random::SetState(const State& state) {
  Stream& st = TheStream();
  for (int i = 0; i < 4; ++i) st.s[i] = state.words[i];
  if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
  st.seed = state.seed;
}

uint32_t Random::NextUInt() { return Next(TheStream()); }

float Random::Value() {
  // 24 bits fill a float mantissa exactly; one correctly rounded division, and
  // k = 2^24 - 1 gives exactly 1.
  const uint32_t k = Next(TheStream()) >> 8;
  return static_cast<float>(k) / 16777215.0f;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  return static_cast<int>(static_cast<int64_t>(lo) + Below(TheStream(), span));
}

float Random::Range(float lo, float hi) {
  const float u = Value();
  if (u == 1.0f) return hi;
  // fma rounds once on every target, where a * b + c might be fused on one and not
  // on the other.
  const float r = std::fma(hi - lo, u, lo);
  const float a = std::fmin(lo, hi), b = std::fmax(lo, hi);
  return r < a ? a : (r > b ? b : r);
}

Vector3 Random::InsideUnitSphere() {
  Stream& st = TheStream();
  constexpr int64_t r2 = cLatticeHalf * cLatticeHalf;
  for (;;) {
    const int64_t x = LatticeCoordinate(st), y = LatticeCoordinate(st), z = LatticeCoordinate(st);
    if (x * x + y * y + z * z <= r2) {
      return Vector3(static_cast<float>(x) * cLatticeScale, static_cast<float>(y) * cLatticeScale,
                     static_cast<float>(z) * cLatticeScale);
    }
  }
}

Vector3 Random::OnUnitSphere() {
  Stream& st = TheStream();
  constexpr int64_t r2 = cLatticeHalf * cLatticeHalf;
  // Directions of points uniform in the ball are uniform on the sphere; points very
  // near the centre are rejected because the lattice is coarse there.
  constexpr int64_t minR2 = r2 / (1 << 20);
  for (;;) {
    const int64_t x = LatticeCoordinate(st), y = LatticeCoordinate(st), z = LatticeCoordinate(st);
    const int64_t s = x * x + y * y + z * z;
    if (s <= r2 && s >= minR2) {
      // Exact integer s (< 2^53) to double, correctly rounded sqrt and divisions.
      const double len = std::sqrt(static_cast<double>(s));
      return Vector3(static_cast<float>(static_cast<double>(x) / len), static_cast<float>(static_cast<double>(y) / len),
                     static_cast<float>(static_cast<double>(z) / len));
    }
  }
}

Vector2 Random::InsideUnitCircle() {
  Stream& st = TheStream();
  constexpr int64_t r2 = cLatticeHalf * cLatticeHalf;
  for (;;) {
    const int64_t x = LatticeCoordinate(st), y = LatticeCoordinate(st);
    if (x * x + y * y <= r2) {
      return Vector2(static_cast<float>(x) * cLatticeScale, static_cast<float>(y) * cLatticeScale);
    }
  }
}

}  // namespace engine
