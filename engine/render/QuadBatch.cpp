#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <cmath>

namespace engine {

void QuadBatch::Clear() {
  mVertices.clear();
  mRuns.clear();
}

void QuadBatch::Push(const BatchVertex& v, TextureHandle texture) {
  if (mRuns.empty() || mRuns.back().texture != texture) {
    mRuns.push_back(BatchRun{texture, static_cast<uint32_t>(mVertices.size()), 0});
  }
  mVertices.push_back(v);
  ++mRuns.back().vertexCount;
}

void QuadBatch::AddTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, TextureHandle t) {
  Push(a, t);
  Push(b, t);
  Push(c, t);
}

void QuadBatch::AddQuad(const Vector3 p[4], const Vector2 uv[4], const Color& color, TextureHandle t) {
  const Vector4 c = color.ToVector4();
  const BatchVertex v0{p[0], uv[0], c}, v1{p[1], uv[1], c}, v2{p[2], uv[2], c}, v3{p[3], uv[3], c};
  AddTriangle(v0, v1, v2, t);
  AddTriangle(v0, v2, v3, t);
}

void QuadBatch::AddQuad(const QuadDesc& q) {
  if (!std::isfinite(q.position.x) || !std::isfinite(q.position.y) || !std::isfinite(q.size.x) ||
      !std::isfinite(q.size.y) || !std::isfinite(q.rotation)) {
    return;
  }
  const float fill = std::isfinite(q.fillAmount) ? std::clamp(q.fillAmount, 0.0f, 1.0f) : 1.0f;
  if (q.fill != FillMethod::None && fill <= 0.0f) return;

  // Local rect relative to the pivot, then rotate about it: p = R(theta) * (local) + position.
  const Vector2 lo = -q.pivot * q.size;
  const float s = std::sin(glm::radians(q.rotation)), co = std::cos(glm::radians(q.rotation));
  auto place = [&](Vector2 unit) {  // unit in [0,1]^2 over the rect
    const Vector2 l = lo + unit * q.size;
    return Vector3(q.position.x + co * l.x - s * l.y, q.position.y + s * l.x + co * l.y, 0.0f);
  };
  auto uvAt = [&](Vector2 unit) {
    return Vector2(q.uvRect.x + (q.uvRect.z - q.uvRect.x) * unit.x, q.uvRect.y + (q.uvRect.w - q.uvRect.y) * unit.y);
  };
  const Vector4 c = q.color.ToVector4();

  if (q.fill == FillMethod::Radial360 && fill < 1.0f) {
    // Fan from the centre: the swept angle starts at 12 o'clock and runs
    // clockwise; each step's outer point is the ray's exit from the unit square.
    const Vector2 centre(0.5f, 0.5f);
    const int steps = std::max(1, static_cast<int>(std::ceil(fill * 32.0f)));
    const float sweep = fill * 2.0f * 3.14159265f;
    auto edge = [](float a) {
      const Vector2 d(std::sin(a), std::cos(a));
      const float m = std::max(std::fabs(d.x), std::fabs(d.y));
      return Vector2(0.5f) + d * (0.5f / m);
    };
    Vector2 prev = edge(0.0f);
    for (int i = 1; i <= steps; ++i) {
      const Vector2 next = edge(sweep * i / steps);
      // Clockwise order on screen; counter-clockwise winding keeps the batch's
      // culling-free draw consistent with quads, so emit centre, next, prev.
      AddTriangle({place(centre), uvAt(centre), c}, {place(next), uvAt(next), c}, {place(prev), uvAt(prev), c},
                  q.texture);
      prev = next;
    }
    return;
  }

  Vector2 hi(1.0f, 1.0f);
  if (q.fill == FillMethod::Horizontal) hi.x = fill;
  if (q.fill == FillMethod::Vertical) hi.y = fill;
  const Vector2 u[4] = {{0.0f, 0.0f}, {hi.x, 0.0f}, {hi.x, hi.y}, {0.0f, hi.y}};
  const BatchVertex v0{place(u[0]), uvAt(u[0]), c}, v1{place(u[1]), uvAt(u[1]), c}, v2{place(u[2]), uvAt(u[2]), c},
      v3{place(u[3]), uvAt(u[3]), c};
  AddTriangle(v0, v1, v2, q.texture);
  AddTriangle(v0, v2, v3, q.texture);
}

}  // namespace engine
