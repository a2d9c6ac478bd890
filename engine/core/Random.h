#pragma once
/*
 * The game's one shared random stream. Backfires, damage draws, camera shake,
 * clip choice and AI decisions all draw from it, so one seed (--seed)
 * reproduces a whole run. Particles and other visual effects have their own
 * streams (EffectRandom), so what a camera sees never shifts these draws.
 *
 * Generator: xoshiro128** (Blackman and Vigna, 2018), 128 bits of state, seeded
 * through SplitMix64. Every draw is built from its 32-bit integer outputs with
 * integer arithmetic or single correctly rounded float operations, so a seed
 * gives the same numbers on amd64 and arm64 with any standard library.
 */
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
 public:
  struct State {
    std::array<uint32_t, 4> words;
    uint32_t seed;
  };

  /// Restarts the stream; the same seed gives the same sequence of draws.
  static void SetSeed(uint32_t seed);
  /// The seed the stream was last started with.
  static uint32_t Seed();
  /// Save and restore the stream (tests that must not disturb other draws).
  static State GetState();
  static void SetState(const State& state);

  /// Raw 32 bits.
  static uint32_t NextUInt();
  /// Uniform on [0, 1], both ends included (2^24 equally likely values k / (2^24 - 1)).
  static float Value();
  /// Uniform integer on [lo, hi); lo when hi <= lo. Range(0, n) picks an index.
  static int Range(int lo, int hi);
  /// Uniform on [lo, hi], both ends included (either order of the arguments).
  static float Range(float lo, float hi);
  /// Uniform in the solid unit ball.
  static Vector3 InsideUnitSphere();
  /// Uniform direction (unit length).
  static Vector3 OnUnitSphere();
  /// Uniform in the unit disc.
  static Vector2 InsideUnitCircle();
};

}  // namespace engine
