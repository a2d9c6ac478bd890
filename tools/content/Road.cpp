/*
 * Builds geometry along a path in two stages: Polyline first cleans the input and works out
 * sideways directions and running distances, then the makers lay vertices by them. The road adds
 * its surface first, two vertices per path point, and then the paint in a second submesh by
 * sampling the same Polyline at chosen distances. The kerb takes only the cleaned points and
 * sweeps a fixed section along them. Settings are checked on a local copy before use.
 */
#include "tools/content/Road.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/content/DetMath.h"
#include "tools/content/Extrude.h"
#include "tools/content/MeshBuilder.h"

namespace engine::content {

namespace {

/// A centre line with distances and the unit right vector at every point
/// (from the averaged neighbouring directions, so corners mitre).
struct Polyline {
  // Finite points only, each at least 1e-4 from the one before it; the arrays below run parallel
  // to this one.
  std::vector<Vector3> points;
  std::vector<Vector3> rights;
  // Running length in 3D, so climbs count, starting at 0 and never decreasing.
  std::vector<float> dist;

  explicit Polyline(std::span<const Vector3> in) {
    for (const Vector3& p : in) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      // The comparison is with the last point kept, so a run of tiny steps cannot slip through. A
      // closing point equal to the first survives, as only neighbours are compared.
      if (!points.empty() && glm::length(p - points.back()) < 1e-4f) continue;
      points.push_back(p);
    }
    const size_t n = points.size();
    rights.resize(n);
    dist.assign(n, 0.0f);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const bool loop = n > 2 && glm::length(points.front() - points.back()) < 1e-3f;
    for (size_t k = 0; k < n; ++k) {
      Vector3 prev = points[k > 0 ? k - 1 : 0], next = points[k + 1 < n ? k + 1 : k];
      // The first and last points of a circuit are one place, so both use the same two neighbours.
      // They get the same right vector and the strip's ends meet without a gap.
      if (loop && (k == 0 || k + 1 == n)) {
        prev = points[n - 2];
        next = points[1];
      }
      Vector3 t = next - prev;
      // Dropping the climb keeps the right vector horizontal, so the road never banks. A purely
      // vertical step has no heading left and falls back to +z, whose right is +x.
      t.y = 0.0f;
      rights[k] = SafeNormalize(glm::cross(up, SafeNormalize(t, Vector3(0, 0, 1))), Vector3(1, 0, 0));
      if (k > 0) dist[k] = dist[k - 1] + glm::length(points[k] - points[k - 1]);
    }
  }
  float Length() const { return dist.empty() ? 0.0f : dist.back(); }

  /// Position and right vector at distance s along the line.
  void At(float s, Vector3& pos, Vector3& right) const {
    // Needs at least two points, since dist[1] is read at once; the road maker ensures this by
    // testing for a positive length. Distances past either end give the end point, through the
    // clamp on t. With dist 0, 10, 20 and s = 14, k stops at 2 and t is 0.4.
    size_t k = 1;
    while (k + 1 < points.size() && dist[k] < s) ++k;
    const float span = dist[k] - dist[k - 1];
    const float t = span > 0.0f ? std::clamp((s - dist[k - 1]) / span, 0.0f, 1.0f) : 0.0f;
    pos = points[k - 1] + (points[k] - points[k - 1]) * t;
    right = SafeNormalize(rights[k - 1] + (rights[k] - rights[k - 1]) * t, rights[k]);
  }
};

/// One painted line from s0 to s1 at lateral offset `offset`, following the path's vertices.
void AddMarking(MeshBuilder& b, const Polyline& line, float s0, float s1, float offset, float width, float lift,
                float tile) {
  // Path vertices inside the stretch become stations too, so the paint bends exactly where the
  // surface does instead of cutting through it. With vertices at 0, 10 and 20, a dash from 9 to 12
  // gets stations 9, 10 and 12, hence two quads.
  std::vector<float> stations{s0};
  for (float d : line.dist) {
    if (d > s0 && d < s1) stations.push_back(d);
  }
  stations.push_back(s1);
  const Vector3 up(0.0f, 1.0f, 0.0f);
  uint32_t prevL = 0, prevR = 0;
  for (size_t k = 0; k < stations.size(); ++k) {
    Vector3 pos, right;
    line.At(stations[k], pos, right);
    const Vector3 c = pos + right * offset + up * lift;
    // Measured from the start of the road, not of the dash, so v agrees with the surface at the
    // same spot.
    const float v = stations[k] / tile;
    const uint32_t l = b.AddVertex(c - right * (width * 0.5f), up, Vector2(0.0f, v));
    const uint32_t r = b.AddVertex(c + right * (width * 0.5f), up, Vector2(1.0f, v));
    if (k > 0) b.AddQuad(prevL, l, r, prevR);
    prevL = l;
    prevR = r;
  }
}

}  // namespace

MeshData MakeRoadStrip(std::span<const Vector3> centreLine, const RoadSettings& in, std::string name) {
  RoadSettings s = in;
  // A value out of range is replaced by the default, not clamped: a width of 150 becomes 7.
  auto sane = [](float v, float lo, float hi, float def) { return std::isfinite(v) && v >= lo && v <= hi ? v : def; };
  // Width comes first because the upper limits for marking width and edge inset are taken from it.
  s.width = sane(s.width, 0.5f, 100.0f, 7.0f);
  s.lanes = std::clamp(s.lanes, 1, 16);
  s.markingWidth = sane(s.markingWidth, 0.01f, s.width * 0.25f, 0.12f);
  s.edgeInset = sane(s.edgeInset, 0.0f, s.width * 0.25f, 0.25f);
  s.dashLength = sane(s.dashLength, 0.1f, 1000.0f, 3.0f);
  s.dashGap = sane(s.dashGap, 0.0f, 1000.0f, 6.0f);
  s.markingLift = sane(s.markingLift, 0.0f, 0.1f, 0.004f);
  s.textureTile = sane(s.textureTile, 0.01f, 1000.0f, 4.0f);

  const Polyline line(centreLine);
  MeshBuilder b;
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const float half = s.width * 0.5f;
  // Point k owns vertices 2k (left) and 2k + 1 (right), which holds only while nothing else is
  // added to the builder before this loop. At k = 1 the quad is 0, 2, 3, 1.
  for (size_t k = 0; k < line.points.size(); ++k) {
    const float v = line.dist[k] / s.textureTile;
    b.AddVertex(line.points[k] - line.rights[k] * half, up, Vector2(0.0f, v));
    b.AddVertex(line.points[k] + line.rights[k] * half, up, Vector2(s.width / s.textureTile, v));
    if (k > 0) {
      const uint32_t l0 = static_cast<uint32_t>(2 * (k - 1)), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
      // Along the road then to the right is clockwise from above: cross(forward, right) = +y.
      b.AddQuad(l0, l1, r1, r0);
    }
  }
  b.BeginSubMesh();
  const float length = line.Length();
  if (length > 0.0f) {
    if (s.edgeLines) {
      AddMarking(b, line, 0.0f, length, -half + s.edgeInset, s.markingWidth, s.markingLift, s.textureTile);
      AddMarking(b, line, 0.0f, length, half - s.edgeInset, s.markingWidth, s.markingLift, s.textureTile);
    }
    // Dash length is at least 0.1, so the step is never zero. By default it is 9, and a 20 m road
    // gets dashes at 0 to 3, 9 to 12 and 18 to 20, the last cut short by the road's end.
    const float period = s.dashLength + s.dashGap;
    for (int lane = 1; lane < s.lanes; ++lane) {
      // Lines fall on the inner lane borders: width 7 with two lanes gives one at offset 0, and a
      // single lane gives none.
      const float offset = -half + s.width * static_cast<float>(lane) / static_cast<float>(s.lanes);
      for (float d = 0.0f; d < length; d += period) {
        AddMarking(b, line, d, std::min(d + s.dashLength, length), offset, s.markingWidth, s.markingLift,
                   s.textureTile);
      }
    }
  }
  return b.Build(std::move(name));
}

MeshData MakeKerb(std::span<const Vector3> path, const KerbSettings& in, std::string name) {
  KerbSettings s = in;
  auto sane = [](float v, float lo, float hi, float def) { return std::isfinite(v) && v >= lo && v <= hi ? v : def; };
  s.width = sane(s.width, 0.05f, 5.0f, 0.35f);
  s.height = sane(s.height, 0.01f, 1.0f, 0.10f);
  s.sink = sane(s.sink, 0.0f, 1.0f, 0.05f);
  s.stripeLength = sane(s.stripeLength, 0.05f, 100.0f, 1.0f);
  // Heights in the section are relative to the path. With the defaults the top is flat from -0.175
  // to 0.035, then falls from 0.10 to 0.025 at the outer edge.
  const float w = s.width * 0.5f;
  // Counter-clockwise with outward to the right: flat inner top, sloping down outward.
  const Vector2 section[] = {{-w, -s.sink}, {w, -s.sink}, {w, s.height * 0.25f}, {w * 0.2f, s.height},
                             {-w, s.height}};
  const Polyline line(path);
  return Sweep(line.points, section, Vector3(0.0f, 1.0f, 0.0f), 2.0f * s.stripeLength, std::move(name));
}

std::vector<Vector3> CirclePath(const Vector3& centre, float radius, int segments) {
  segments = std::clamp(segments, 3, 100000);
  std::vector<Vector3> out;
  // The index wraps on the last pass, so the end point repeats angle 0 and equals the first
  // exactly, which Polyline needs to see a loop. Four segments give five points.
  for (int i = 0; i <= segments; ++i) {
    // Counter-clockwise from above in a left-handed y-up frame: x = cos, z = sin.
    const double a = 2.0 * 3.14159265358979323846 * static_cast<double>(i % segments) / segments;
    out.push_back(centre + Vector3(radius * static_cast<float>(DetCos(a)), 0.0f, radius * static_cast<float>(DetSin(a))));
  }
  return out;
}

}  // namespace engine::content
