/*
 * Turns a few dimensions into finished meshes by two routes. Box, plane grid and slab place
 * vertices in a MeshBuilder themselves and then join them by index, so the order of AddVertex
 * calls fixes what each index means. Cylinder, sphere, capsule and torus describe a half
 * cross-section as (radius, y) points with normals, listed from bottom to top or around the tube,
 * and leave the revolving to Lathe. Sizes and counts are forced into a usable range first, so bad
 * input yields a default or limited shape and no error.
 */
#include "tools/content/Primitives.h"

#include <algorithm>
#include <vector>

#include "tools/content/DetMath.h"
#include "tools/content/Extrude.h"
#include "tools/content/MeshBuilder.h"

namespace engine::content {

namespace {
constexpr double cPiD = 3.14159265358979323846;

// NaN fails both comparisons, so it takes the fallback just as zero, negatives and values from 1e6
// up do: Positive(-2, 0.5) is 0.5.
float Positive(float v, float fallback) { return v > 0.0f && v < 1e6f ? v : fallback; }

/// Profile of a sphere-ended shape: a lower hemisphere at y = -half, an upper one at +half.
void AddHemisphere(std::vector<ProfilePoint>& out, float radius, float centreY, int rings, bool upper) {
  // Both ends are included, giving rings + 1 points. The lower half runs pole to equator and the
  // upper equator to pole, so calling lower then upper yields one profile that climbs throughout.
  for (int r = 0; r <= rings; ++r) {
    // Latitude from -90 to 0 degrees (lower) or 0 to 90 (upper).
    const double lat = upper ? cPiD * 0.5 * r / rings : -cPiD * 0.5 + cPiD * 0.5 * r / rings;
    const float c = static_cast<float>(DetCos(lat)), s = static_cast<float>(DetSin(lat));
    // The pole is the first point of the lower half and the last of the upper. Its radius is set
    // to exactly 0 because a rounded cosine of 90 degrees can leave a tiny remainder, which would
    // open a pinhole on the axis.
    const float rad = (upper && r == rings) || (!upper && r == 0) ? 0.0f : radius * c;
    out.push_back({rad, centreY + radius * s, Vector2(c, s)});
  }
}
}  // namespace

MeshData MakeBox(const Vector3& sizeIn, std::string name) {
  // Each axis falls back on its own: a size of (2, 0, 3) gives half extents (1, 0.5, 1.5).
  const Vector3 h(Positive(sizeIn.x, 1.0f) * 0.5f, Positive(sizeIn.y, 1.0f) * 0.5f, Positive(sizeIn.z, 1.0f) * 0.5f);
  // (normal, u axis, v axis) with u x v = normal, so corners walked -u-v, +u-v,
  // +u+v, -u+v face out.
  const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const Vector3 faces[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
  MeshBuilder b;
  for (const auto& f : faces) {
    // The products are per component, and each axis vector has one non-zero entry, so each picks
    // out a single half extent. For the first face, c - du - dv is (h.x, -h.y, -h.z).
    const Vector3 c = f[0] * h, du = f[1] * h, dv = f[2] * h;
    // Corners are not shared between faces: three faces meet at each one and need three different
    // normals.
    const uint32_t a = b.AddVertex(c - du - dv, f[0], Vector2(0, 0));
    const uint32_t bb = b.AddVertex(c + du - dv, f[0], Vector2(1, 0));
    const uint32_t cc = b.AddVertex(c + du + dv, f[0], Vector2(1, 1));
    const uint32_t d = b.AddVertex(c - du + dv, f[0], Vector2(0, 1));
    b.AddQuad(a, bb, cc, d);
  }
  return b.Build(std::move(name));
}

MeshData MakePlaneGrid(float sizeX, float sizeZ, int divisionsX, int divisionsZ, std::string name) {
  sizeX = Positive(sizeX, 1.0f);
  sizeZ = Positive(sizeZ, 1.0f);
  divisionsX = std::clamp(divisionsX, 1, 4096);
  divisionsZ = std::clamp(divisionsZ, 1, 4096);
  MeshBuilder b;
  for (int j = 0; j <= divisionsZ; ++j) {
    for (int i = 0; i <= divisionsX; ++i) {
      // Dividing the index, rather than adding up a step, makes the last row and column land on
      // exactly 1, so the edges sit at exactly half the size.
      const float u = static_cast<float>(i) / divisionsX, v = static_cast<float>(j) / divisionsZ;
      b.AddVertex(Vector3((u - 0.5f) * sizeX, 0.0f, (v - 0.5f) * sizeZ), Vector3(0, 1, 0), Vector2(u, v));
    }
  }
  // Vertices were added row by row from index 0, so grid point (i, j) has index j * row + i. With
  // divisionsX = 2, row is 3 and cell (1, 0) joins 1, 4, 5 and 2.
  const uint32_t row = static_cast<uint32_t>(divisionsX + 1);
  for (int j = 0; j < divisionsZ; ++j) {
    for (int i = 0; i < divisionsX; ++i) {
      const uint32_t p00 = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
      // +z then +x runs clockwise seen from above: cross(z, x) = +y.
      b.AddQuad(p00, p00 + row, p00 + row + 1, p00 + 1);
    }
  }
  return b.Build(std::move(name));
}

MeshData MakeCylinder(float radius, float height, int segments, std::string name) {
  radius = Positive(radius, 0.5f);
  const float h = Positive(height, 1.0f) * 0.5f;
  // Each rim point is listed twice, once with the cap's normal and once with the wall's, which
  // keeps the edge sharp in shading.
  const ProfilePoint profile[] = {
      {0.0f, -h, {0, -1}},  {radius, -h, {0, -1}}, {radius, -h, {1, 0}},
      {radius, h, {1, 0}},  {radius, h, {0, 1}},   {0.0f, h, {0, 1}},
  };
  return Lathe(profile, std::clamp(segments, 3, 1024), false, std::move(name));
}

MeshData MakeSphere(float radius, int segments, int rings, std::string name) {
  radius = Positive(radius, 0.5f);
  rings = std::clamp(rings, 2, 1024);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    // With rings = 2 the latitudes are -90, 0 and 90 degrees: two poles and one equator, the least
    // that still encloses a volume.
    const double lat = -cPiD * 0.5 + cPiD * r / rings;
    const float c = static_cast<float>(DetCos(lat)), s = static_cast<float>(DetSin(lat));
    profile.push_back({r == 0 || r == rings ? 0.0f : radius * c, radius * s, Vector2(c, s)});
  }
  return Lathe(profile, std::clamp(segments, 3, 1024), false, std::move(name));
}

MeshData MakeCapsule(float radius, float height, int segments, int hemisphereRings, std::string name) {
  radius = Positive(radius, 0.5f);
  // A height below the diameter is raised to it, so half below cannot go negative. Radius 0.5 with
  // height 0.6 becomes height 1 and half 0, which is a sphere.
  height = std::max(Positive(height, 2.0f * radius), 2.0f * radius);
  hemisphereRings = std::clamp(hemisphereRings, 1, 512);
  const float half = height * 0.5f - radius;
  std::vector<ProfilePoint> profile;
  // No points are added for the straight wall: it is the span from the last point of this half to
  // the first of the next.
  AddHemisphere(profile, radius, -half, hemisphereRings, false);
  // With half == 0 the two equators coincide and count as a smooth hard-edge pair.
  AddHemisphere(profile, radius, half, hemisphereRings, true);
  return Lathe(profile, std::clamp(segments, 3, 1024), false, std::move(name));
}

MeshData MakeTorus(float majorRadius, float minorRadius, int segments, int tubeSegments, std::string name) {
  majorRadius = Positive(majorRadius, 0.5f);
  // Keeping the tube thinner than the ring leaves the profile clear of the axis. Major 0.5 with
  // minor 2 gives a tube of 0.495 and a hole of radius 0.005.
  minorRadius = std::min(Positive(minorRadius, 0.1f), majorRadius * 0.99f);
  tubeSegments = std::clamp(tubeSegments, 3, 1024);
  std::vector<ProfilePoint> profile;
  // The end angle is left out because the closed flag passed to Lathe joins the last point to the
  // first.
  for (int k = 0; k < tubeSegments; ++k) {
    // Counter-clockwise around the tube centre in (radius, y).
    const double a = 2.0 * cPiD * k / tubeSegments;
    const float c = static_cast<float>(DetCos(a)), s = static_cast<float>(DetSin(a));
    profile.push_back({majorRadius + minorRadius * c, minorRadius * s, Vector2(c, s)});
  }
  return Lathe(profile, std::clamp(segments, 3, 1024), true, std::move(name));
}

MeshData MakeRoundedSlab(float width, float height, float depth, float cornerRadius, int cornerSegments,
                         std::string name) {
  const float hw = Positive(width, 1.0f) * 0.5f, hh = Positive(height, 1.0f) * 0.5f;
  const float hd = Positive(depth, 0.1f) * 0.5f;
  const float r = std::clamp(cornerRadius, 0.0f, std::min(hw, hh) * 0.999f);
  cornerSegments = std::clamp(cornerSegments, 1, 64);
  // Outline counter-clockwise in xy seen from +z, one arc per corner.
  std::vector<Vector2> outline;
  // The order must match the angles below: corner c sweeps from c * 90 to (c + 1) * 90 degrees,
  // starting at the top right.
  const Vector2 centres[4] = {{hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}, {hw - r, -hh + r}};
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k <= cornerSegments; ++k) {
      const double a = cPiD * 0.5 * (c + static_cast<double>(k) / cornerSegments);
      const Vector2 p = centres[c] + Vector2(static_cast<float>(DetCos(a)), static_cast<float>(DetSin(a))) * r;
      // With a corner radius of 0 an arc collapses onto its corner, and this keeps one point of
      // it, leaving a four-point outline.
      if (outline.empty() || glm::length(p - outline.back()) > 1e-6f) outline.push_back(p);
    }
  }
  // The loops below wrap from the last point to the first by index, so a repeated end point would
  // produce a rim quad of no length.
  if (glm::length(outline.front() - outline.back()) <= 1e-6f) outline.pop_back();
  const uint32_t n = static_cast<uint32_t>(outline.size());
  MeshBuilder b;
  auto uvOf = [&](const Vector2& p) { return Vector2(p.x / (2.0f * hw) + 0.5f, p.y / (2.0f * hh) + 0.5f); };
  for (int face = 0; face < 2; ++face) {
    const float z = face == 0 ? hd : -hd;
    const Vector3 nrm(0.0f, 0.0f, face == 0 ? 1.0f : -1.0f);
    const uint32_t c = b.AddVertex(Vector3(0.0f, 0.0f, z), nrm, Vector2(0.5f));
    for (uint32_t k = 0; k < n; ++k) b.AddVertex(Vector3(outline[k], z), nrm, uvOf(outline[k]));
    for (uint32_t k = 0; k < n; ++k) {
      // The fan's centre is c and outline point k is c + 1 + k. For n = 4 and k = 3, a is c + 4
      // and d wraps to c + 1.
      const uint32_t a = c + 1 + k, d = c + 1 + (k + 1) % n;
      if (face == 0) {
        b.AddTriangle(c, a, d);
      } else {
        // The back face is seen from the other side, so the same outline needs the opposite
        // winding.
        b.AddTriangle(c, d, a);
      }
    }
  }
  // Rim: front edge to back edge then along the outline faces out.
  for (uint32_t k = 0; k < n; ++k) {
    const Vector2 p0 = outline[k], p1 = outline[(k + 1) % n];
    const Vector2 t = p1 - p0;
    // On a counter-clockwise outline the outside lies to the right of travel: going up the right
    // side, t = (0, 1) gives the normal (1, 0). Every segment has its own flat normal, hence four
    // new vertices per quad.
    const Vector3 nrm = SafeNormalize(Vector3(t.y, -t.x, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
    const float u0 = static_cast<float>(k) / n, u1 = static_cast<float>(k + 1) / n;
    const uint32_t f0 = b.AddVertex(Vector3(p0, hd), nrm, Vector2(u0, 1.0f));
    const uint32_t b0 = b.AddVertex(Vector3(p0, -hd), nrm, Vector2(u0, 0.0f));
    const uint32_t b1 = b.AddVertex(Vector3(p1, -hd), nrm, Vector2(u1, 0.0f));
    const uint32_t f1 = b.AddVertex(Vector3(p1, hd), nrm, Vector2(u1, 1.0f));
    b.AddQuad(f0, b0, b1, f1);
  }
  return b.Build(std::move(name));
}

}  // namespace engine::content
