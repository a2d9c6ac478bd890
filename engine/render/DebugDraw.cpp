/*
 * Breaks wire spheres and boxes into segments that all pass through Line, which appends them to
 * the queue while drawing is enabled.
 */
#include "engine/render/DebugDraw.h"

#if defined(ROVAN_DEBUG_TOOLS)

#include <cmath>

namespace engine {

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color) {
  if (!mEnabled) return;
  mLines.push_back(DebugLine{from, to, color.ToVector4()});
}

// Queues 72 segments for one sphere; returning early while disabled also skips the trigonometry.
void DebugDraw::WireSphere(const Vector3& c, float r, const Color& color) {
  if (!mEnabled || !std::isfinite(r)) return;
  constexpr int cSegments = 24;
  const Vector3 axes[3][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}};
  for (const auto& plane : axes) {
    Vector3 prev = c + plane[0] * r;
    // Starts from the point at angle zero, so the step at i = 24 closes the circle.
    for (int i = 1; i <= cSegments; ++i) {
      const float a = 2.0f * 3.14159265f * i / cSegments;
      const Vector3 next = c + (plane[0] * std::cos(a) + plane[1] * std::sin(a)) * r;
      Line(prev, next, color);
      prev = next;
    }
  }
}

void DebugDraw::WireBox(const Vector3& c, const Vector3& size, const Color& color, const Quaternion& q) {
  if (!mEnabled) return;
  const Vector3 e = size * 0.5f;
  Vector3 p[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 local((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z);
    p[i] = c + q * local;
  }
  // Corner i and i with one bit flipped share an edge.
  for (int i = 0; i < 8; ++i) {
    // Linking only from a clear bit to a set one queues each of the 12 edges once; corner 0 links
    // to 1, 2 and 4.
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (!(i & bit)) Line(p[i], p[i | bit], color);
    }
  }
}

}  // namespace engine

#endif
