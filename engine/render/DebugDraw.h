#pragma once
/*
 * Queued debug lines: segments, wire spheres and wire boxes in world space.
 *
 * Gizmo code (physics shapes, wheel rays, AI paths) adds shapes during a frame;
 * the backend draws them after the scene for every camera and clears the queue
 * at the start of the next frame. Drawing happens only while Enabled().
 *
 * Without ROVAN_DEBUG_TOOLS every call is an empty inline function, so release
 * builds keep call sites but compile the queue out.
 */
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

struct DebugLine {
  Vector3 from;
  Vector3 to;
  Vector4 color;  ///< Linear RGBA.
};

class DebugDraw {
 public:
#if defined(ROVAN_DEBUG_TOOLS)
  static constexpr bool cCompiledIn = true;
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool Enabled() const { return mEnabled; }

  void Line(const Vector3& from, const Vector3& to, const Color& color = Color::cWhite);
  void Ray(const Vector3& origin, const Vector3& direction, const Color& color = Color::cWhite) {
    Line(origin, origin + direction, color);
  }
  /// Three great circles (xy, yz, zx planes), 24 segments each.
  void WireSphere(const Vector3& center, float radius, const Color& color = Color::cWhite);
  /// Box of the given full size, optionally rotated about its centre.
  void WireBox(const Vector3& center, const Vector3& size, const Color& color = Color::cWhite,
               const Quaternion& rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f));

  /// Lines queued this frame (empty while disabled: nothing is queued then).
  std::span<const DebugLine> Lines() const { return mLines; }
  void Clear() { mLines.clear(); }

 private:
  bool mEnabled = false;
  std::vector<DebugLine> mLines;
#else
  static constexpr bool cCompiledIn = false;
  void SetEnabled(bool) {}
  bool Enabled() const { return false; }
  void Line(const Vector3&, const Vector3&, const Color& = Color::cWhite) {}
  void Ray(const Vector3&, const Vector3&, const Color& = Color::cWhite) {}
  void WireSphere(const Vector3&, float, const Color& = Color::cWhite) {}
  void WireBox(const Vector3&, const Vector3&, const Color& = Color::cWhite,
               const Quaternion& = Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) {}
  std::span<const DebugLine> Lines() const { return {}; }
  void Clear() {}
#endif
};

}  // namespace engine
