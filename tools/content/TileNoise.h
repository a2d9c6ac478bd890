#pragma once
/*
 * Seeded, periodic 2D noise for tileable textures. engine::math::PerlinNoise
 * repeats only every 256 units and has no seed; a texture needs noise that
 * repeats exactly over its own width, with a different pattern per texture.
 * Gradient noise on an integer lattice taken modulo the period, hashed with
 * the seed (integer arithmetic only, so every platform gives the same bits).
 */
#include <cstdint>

namespace engine::content {

/// 32-bit integer hash (a lowbias32 finaliser); the basis of every seeded draw here.
uint32_t HashU32(uint32_t x);
uint32_t Hash3(uint32_t a, uint32_t b, uint32_t c);
/// Hash mapped to [0, 1).
float HashUnit(uint32_t a, uint32_t b, uint32_t c);

/// Gradient noise in [-1, 1] (roughly), period `period` lattice cells on both axes.
float TileGradient(float x, float y, int period, uint32_t seed);

/// Fractal sum of `octaves` layers, each at twice the frequency (and twice the
/// period, so the sum still tiles over `period` base cells) and `gain` times the
/// amplitude; normalised to about [-1, 1].
float TileFbm(float x, float y, int period, int octaves, float gain, uint32_t seed);

/// Cellular noise: distance (in cells) to the nearest and second-nearest of one
/// random point per cell, cells wrapping every `period`. cellId gets a hash of
/// the nearest cell so callers can colour each cell.
void TileCells(float x, float y, int period, uint32_t seed, float& nearest, float& second, uint32_t& cellId);

}  // namespace engine::content
