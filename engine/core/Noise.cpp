#include "engine/core/Noise.h"

#include <cmath>
#include <cstdint>

// Unfused arithmetic, so amd64 and arm64 builds produce the same bits.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace engine::math {

namespace {

// The reference permutation of the improved noise (Perlin 2002).
constexpr uint8_t cPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

inline int Hash(int x, int y) { return cPermutation[(cPermutation[x & 255] + y) & 255]; }

/// t^3 (t (6t - 15) + 10): zero first and second derivatives at 0 and 1.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float Mix(float a, float b, float t) { return a + t * (b - a); }

/// Dot of one of eight gradients (the diagonals and the axes) with the offset (x, y).
/// With these the raw noise stays within [-1, 1]. A table, not a switch: the
/// hash is random, so a branch per corner would mostly be mispredicted. The
/// products by +-1 and 0 are exact, so this is x + y, -x + y, ..., -y to the
/// bit (up to the sign of a zero, which the clamp below does not see).
constexpr float cGradX[8] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f};
constexpr float cGradY[8] = {1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f};
inline float Gradient(int hash, float x, float y) { return cGradX[hash & 7] * x + cGradY[hash & 7] * y; }

/// The lattice index mod 256 of an integral value. Two's complement & 255 is
/// the floored modulo; only beyond int64's range does fmod keep it exact.
inline int Lattice(float f) {
  if (std::fabs(f) < 4.0e18f) return static_cast<int>(static_cast<int64_t>(f) & 255);
  return static_cast<int>(std::fmod(static_cast<double>(f), 256.0) + 256.0) & 255;
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  // Only the lattice index mod 256 matters.
  const int ix = Lattice(fx);
  const int iy = Lattice(fy);
  const float dx = x - fx;
  const float dy = y - fy;
  const float u = Fade(dx);
  const float v = Fade(dy);
  const float n00 = Gradient(Hash(ix, iy), dx, dy);
  const float n10 = Gradient(Hash(ix + 1, iy), dx - 1.0f, dy);
  const float n01 = Gradient(Hash(ix, iy + 1), dx, dy - 1.0f);
  const float n11 = Gradient(Hash(ix + 1, iy + 1), dx - 1.0f, dy - 1.0f);
  const float n = Mix(Mix(n00, n10, u), Mix(n01, n11, u), v);
  const float r = (n + 1.0f) * 0.5f;
  return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

}  // namespace engine::math
