/*
 * Wraps values by remainder and forwards clamping and rounding to the engine's math functions.
 * Both Repeat overloads measure the offset from minValue, reduce it by the period and lift a
 * negative remainder by one period.
 */
#include "game/core/MathExtentions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
  // 64-bit arithmetic is needed because the period of the full int range is 2^32, which an int
  // cannot hold.
  const int64_t period = static_cast<int64_t>(maxValue) - minValue + 1;
  if (period <= 0) return minValue;
  int64_t offset = (static_cast<int64_t>(value) - minValue) % period;
  // A remainder takes the dividend's sign: for Repeat(-7, 0, 4), -7 % 5 is -2, lifted to 3.
  if (offset < 0) offset += period;
  return static_cast<int>(minValue + offset);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
  const float period = maxValue - minValue;
  // The negated comparison also catches a NaN period, which a test for period <= 0 would let
  // through.
  if (!(period > 0.0f) || !std::isfinite(value) || !std::isfinite(period)) return minValue;
  float offset = std::fmod(value - minValue, period);  // exact; sign of the dividend
  if (offset < 0.0f) offset += period;
  const float result = minValue + offset;
  // A tiny negative offset plus the period can round up to exactly the period.
  return result < maxValue ? result : minValue;
}

float MathExtentions::Abs(float value) { return std::fabs(value); }
int MathExtentions::Abs(int value) {
  if (value == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();  // -min overflows
  return value < 0 ? -value : value;
}

float MathExtentions::Clamp(float value) { return engine::math::Clamp01(value); }
float MathExtentions::Clamp(float value, float minValue, float maxValue) {
  return engine::math::Clamp(value, minValue, maxValue);
}
// The sign is dropped before clamping, so -0.4 gives 0.4 and -3 gives 1.
float MathExtentions::AbsClamp(float value) { return engine::math::Clamp01(std::fabs(value)); }
float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
  return engine::math::Clamp(std::fabs(value), minValue, maxValue);
}

int MathExtentions::ToInt(float value) { return engine::math::RoundToInt(value); }
