#pragma once
/*
 * 2D gradient noise for procedural variation (crash deformation adds it to 0.5 to
 * vary the dent depth per vertex). Deterministic and seedless: the same (x, y)
 * gives the same value on every run and platform.
 */

namespace engine::math {

/// Ken Perlin's improved gradient noise, mapped to [0, 1] as (n + 1) / 2. Smooth
/// (C2), period 256 on both axes, exactly 0.5 at integer lattice points; a
/// non-finite coordinate gives 0.5.
float PerlinNoise(float x, float y);

}  // namespace engine::math
