#pragma once
/*
 * Small numeric helpers used throughout the game: range wrapping, absolute
 * values, clamps and rounding to the nearest integer (halves to even).
 *
 * Repeat is computed in closed form (remainder arithmetic) instead of by
 * repeated addition: the results are the same for valid ranges, a far-away
 * value costs no loop, and an empty or inverted range (a caller bug) gives
 * minValue instead of spinning forever. Non-finite input also gives minValue.
 */
struct MathExtentions {
  /// Wraps into the closed range [minValue, maxValue], period maxValue - minValue + 1.
  /// Repeat(5, 0, 4) = 0, Repeat(-1, 0, 4) = 4.
  static int Repeat(int value, int minValue, int maxValue);
  /// Wraps into the half-open range [minValue, maxValue), period maxValue - minValue.
  static float Repeat(float value, float minValue, float maxValue);

  static float Abs(float value);
  static int Abs(int value);

  /// [0, 1].
  static float Clamp(float value);
  static float Clamp(float value, float minValue, float maxValue);
  /// |value| clamped to [0, 1].
  static float AbsClamp(float value);
  static float AbsClamp(float value, float minValue, float maxValue);

  /// Nearest integer, exact halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
  /// NaN gives 0; values beyond the int range saturate.
  static int ToInt(float value);
};
