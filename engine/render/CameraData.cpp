/*
 * Turns plain camera data into view and projection matrices and a pixel viewport, replacing
 * unusable values instead of failing.
 */
#include "engine/render/CameraData.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

Matrix4 CameraData::View() const {
  Quaternion q = rotation;
  const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // The conjugate below is the inverse only for a unit quaternion; a zero or non-finite one
  // becomes the identity.
  q = (len > 1e-6f && std::isfinite(len)) ? q / len : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  const Matrix4 rotInv = glm::mat4_cast(glm::conjugate(q));
  // Translation is applied to a world point first, then the inverse rotation.
  return glm::translate(rotInv, -position);
}

Matrix4 CameraData::Projection(float aspect) const {
  float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
  float n = (std::isfinite(nearClip) && nearClip > 1e-4f) ? nearClip : 0.01f;
  // Far must exceed near by 0.1 percent: near 0.3 with far 0.2 gives far 300.
  float f = (std::isfinite(farClip) && farClip > n * 1.001f) ? farClip : n * 1000.0f;
  if (!std::isfinite(aspect) || aspect <= 0.0f) aspect = 1.0f;
  // LH: camera space +z maps to NDC +z in [-1, 1].
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, n, f);
}

PixelRect ViewportPixels(const CameraData& camera, int w, int h) {
  Vector4 r = camera.viewportRect;
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(r[i])) r = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
  }
  // Clip the rect to the unit square, as a viewport outside the screen shows nothing there.
  const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
  const float x1 = std::clamp(r.x + r.z, 0.0f, 1.0f), y1 = std::clamp(r.y + r.w, 0.0f, 1.0f);
  PixelRect p;
  p.x = static_cast<int>(std::lround(x0 * w));
  p.y = static_cast<int>(std::lround(y0 * h));
  // Edges are rounded, not widths, so adjoining viewports share an edge: two halves of 101 pixels
  // become 51 and 50.
  p.width = std::max(0, static_cast<int>(std::lround(x1 * w)) - p.x);
  p.height = std::max(0, static_cast<int>(std::lround(y1 * h)) - p.y);
  return p;
}

}  // namespace engine
