#pragma once
/*
 * Floating-point RGBA colour, linear channels nominally in [0, 1] (not clamped:
 * emissive intensities go above 1). Used by materials, lights, lamps, UI and
 * debug drawing. Scaling by a float scales alpha too, so black * 0.5 is
 * (0, 0, 0, 0.5): the game's lamp fades rely on it.
 */
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Math.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  static const Color cBlack;   ///< (0, 0, 0, 1)
  static const Color cWhite;   ///< (1, 1, 1, 1)
  static const Color cRed;     ///< (1, 0, 0, 1)
  static const Color cGreen;   ///< (0, 1, 0, 1)
  static const Color cBlue;    ///< (0, 0, 1, 1)
  static const Color cYellow;  ///< (1, 0.92, 0.016, 1), the warm yellow artists expect
  static const Color cCyan;    ///< (0, 1, 1, 1)
  static const Color cMagenta; ///< (1, 0, 1, 1)
  static const Color cGray;    ///< (0.5, 0.5, 0.5, 1)
  static const Color cClear;   ///< (0, 0, 0, 0), transparent black

  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  /// Channel-wise product (tinting).
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  /// Scales all four channels, alpha included.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  Color& operator+=(const Color& o) { return *this = *this + o; }
  Color& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Color&) const = default;

  /// Perceived luminance (Rec. 601 weights), alpha ignored.
  constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr Vector4 ToVector4() const { return Vector4(r, g, b, a); }
  static constexpr Color FromVector4(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
  /// 8-bit channels as stored in textures and vertex colours (0..255 -> 0..1).
  static constexpr Color FromRgba8(uint8_t r8, uint8_t g8, uint8_t b8, uint8_t a8 = 255) {
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }
  /// Packed 0xRRGGBBAA; channels clamped to [0, 1] and rounded.
  uint32_t ToRgba8() const {
    auto q = [](float c) { return static_cast<uint32_t>(math::Clamp01(c) * 255.0f + 0.5f); };
    return (q(r) << 24) | (q(g) << 16) | (q(b) << 8) | q(a);
  }
  static constexpr Color FromRgba8(uint32_t rgba) {
    return FromRgba8(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                     static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
  }
};

inline constexpr Color Color::cBlack{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::cWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::cRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::cGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cBlue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::cYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cCyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::cMagenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::cGray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::cClear{0.0f, 0.0f, 0.0f, 0.0f};

constexpr Color operator*(float s, const Color& c) { return c * s; }

namespace math {
/// Channel-wise a + (b - a) * clamp01(t), alpha included.
constexpr Color Lerp(const Color& a, const Color& b, float t) {
  const float u = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + (b - a) * u;
}
constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) { return a + (b - a) * t; }
}  // namespace math

/// "RGBA(1.000, 0.000, 0.000, 1.000)"
inline void FormatValue(std::string& out, const Color& c) {
  out.append("RGBA(");
  const float ch[] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out.append(", ");
    if (std::isfinite(ch[i])) {
      // Values that round to zero print as 0.000, never "-0.000".
      out.append(fmt::format("{:.3f}", std::fabs(ch[i]) < 0.0005f ? 0.0f : ch[i]));
    } else {
      out.append(FormatFloat(ch[i]));
    }
  }
  out.push_back(')');
}

}  // namespace engine
