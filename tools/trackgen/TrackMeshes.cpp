/*
 * Generates simple level meshes from a few dimensions and can also cut one submesh out of an
 * existing mesh. Each builder fills its own local MeshBuilder and returns the result of Build, so
 * the functions share no state and can be called in any order. Angular shapes go through Quad and
 * Triangle, which give each face its own vertices and one flat normal, while the grid, the round
 * top and the ring share vertices by index. The order of the corners decides which way a face
 * looks, so it must survive any edit.
 */
#include "tools/trackgen/TrackMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tools/content/DetMath.h"
#include "tools/content/MeshBuilder.h"

namespace engine::trackgen {

using content::MeshBuilder;

namespace {
constexpr float cTwoPi = 6.28318530718f;

/// A flat quad with uv in metres on its own plane: corners clockwise seen from the front.
void Quad(MeshBuilder& b, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  // One normal serves the whole quad, so the four corners must lie in one plane.
  const Vector3 n = content::SafeNormalize(glm::cross(p1 - p0, p2 - p0), Vector3(0.0f, 1.0f, 0.0f));
  // Planar uv: u along the first edge, v along the last, both in metres.
  const Vector3 ua = content::SafeNormalize(p1 - p0, Vector3(1.0f, 0.0f, 0.0f));
  const Vector3 va = content::SafeNormalize(glm::cross(n, ua), Vector3(0.0f, 0.0f, 1.0f));
  // The first coordinate is the distance from p0 at right angles to the first edge, the second the
  // distance along that edge. Side walls therefore start with a bottom-to-top edge: on the front
  // of a wall 60 m long and 3 m high, p2 gets (60, 3).
  auto uv = [&](const Vector3& p) { return Vector2(glm::dot(p - p0, va), glm::dot(p - p0, ua)); };
  const uint32_t a = b.AddVertex(p0, n, uv(p0)), c1 = b.AddVertex(p1, n, uv(p1)), c2 = b.AddVertex(p2, n, uv(p2)),
                 c3 = b.AddVertex(p3, n, uv(p3));
  b.AddQuad(a, c1, c2, c3);
}

// Uses the same frame as Quad, so the uv direction depends on which edge is passed first.
void Triangle(MeshBuilder& b, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  const Vector3 n = content::SafeNormalize(glm::cross(p1 - p0, p2 - p0), Vector3(0.0f, 1.0f, 0.0f));
  const Vector3 ua = content::SafeNormalize(p1 - p0, Vector3(1.0f, 0.0f, 0.0f));
  const Vector3 va = content::SafeNormalize(glm::cross(n, ua), Vector3(0.0f, 0.0f, 1.0f));
  auto uv = [&](const Vector3& p) { return Vector2(glm::dot(p - p0, va), glm::dot(p - p0, ua)); };
  b.AddTriangle(b.AddVertex(p0, n, uv(p0)), b.AddVertex(p1, n, uv(p1)), b.AddVertex(p2, n, uv(p2)));
}
}  // namespace

MeshData MakeGround(float sizeX, float sizeZ, float cell, std::string name) {
  MeshBuilder b;
  // Rounding up keeps the cells no larger than asked for: 25 m in cells of 10 m gives 3 cells of
  // 8.33 m. A size below one cell still gives one.
  const int nx = std::max(1, static_cast<int>(std::ceil(sizeX / cell))),
            nz = std::max(1, static_cast<int>(std::ceil(sizeZ / cell)));
  const Vector3 up(0.0f, 1.0f, 0.0f);
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x) {
      // Computed from the index instead of by adding steps, so the last vertex lands on the far
      // edge and neighbouring tiles meet.
      const float px = -sizeX * 0.5f + sizeX * static_cast<float>(x) / static_cast<float>(nx);
      const float pz = -sizeZ * 0.5f + sizeZ * static_cast<float>(z) / static_cast<float>(nz);
      b.AddVertex(Vector3(px, 0.0f, pz), up, Vector2(px, pz));
    }
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      // A row holds nx + 1 vertices. With nx = 10, the cell x = 2, z = 1 has a = 13 and c = 24,
      // giving the quad 13, 24, 25, 14.
      const uint32_t a = static_cast<uint32_t>(z * (nx + 1) + x), c = a + static_cast<uint32_t>(nx + 1);
      b.AddQuad(a, c, c + 1, a + 1);  // clockwise from above: faces +y
    }
  return b.Build(std::move(name));
}

MeshData MakeBlock(const Vector3& s, std::string name) {
  MeshBuilder b;
  const float x0 = -s.x * 0.5f, x1 = s.x * 0.5f, z0 = -s.z * 0.5f, z1 = s.z * 0.5f, y0 = 0.0f, y1 = s.y;
  Quad(b, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});  // top
  Quad(b, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // bottom
  Quad(b, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});  // -z
  Quad(b, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1});  // +z
  Quad(b, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0});  // -x
  Quad(b, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
  return b.Build(std::move(name));
}

MeshData MakePatch(float sx, float sz, float h, float bevel, float sink, std::string name) {
  MeshBuilder b;
  // The bevel is taken from inside the given size, so it must be less than half the shorter side.
  // A 24 m patch with a bevel of 0.6 has its flat top out to 11.4 and its sunken rim at 12. There
  // is no underside.
  const float ix = sx * 0.5f - bevel, iz = sz * 0.5f - bevel, ox = sx * 0.5f, oz = sz * 0.5f;
  Quad(b, {-ix, h, -iz}, {-ix, h, iz}, {ix, h, iz}, {ix, h, -iz});
  const float y = -sink;
  Quad(b, {-ox, y, -oz}, {-ix, h, -iz}, {ix, h, -iz}, {ox, y, -oz});  // -z edge
  Quad(b, {ox, y, oz}, {ix, h, iz}, {-ix, h, iz}, {-ox, y, oz});      // +z edge
  Quad(b, {-ox, y, oz}, {-ix, h, iz}, {-ix, h, -iz}, {-ox, y, -oz});  // -x edge
  Quad(b, {ox, y, -oz}, {ix, h, -iz}, {ix, h, iz}, {ox, y, oz});      // +x edge
  return b.Build(std::move(name));
}

MeshData MakeDisk(float radius, float h, float bevel, float sink, int segments, std::string name) {
  MeshBuilder b;
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const uint32_t centre = b.AddVertex(Vector3(0.0f, h, 0.0f), up, Vector2(0.0f));
  std::vector<uint32_t> rim;
  for (int i = 0; i <= segments; ++i) {
    // The modulo brings the closing vertex back to angle 0, so it matches the first one exactly
    // and no crack can open from rounding.
    const float a = cTwoPi * static_cast<float>(i % segments) / static_cast<float>(segments);
    const Vector3 p(content::CosF(a) * radius, h, content::SinF(a) * radius);
    rim.push_back(b.AddVertex(p, up, Vector2(p.x, p.z)));
  }
  // Angles grow counter-clockwise seen from above, so (centre, next, this) is clockwise: faces +y.
  for (int i = 0; i < segments; ++i) b.AddTriangle(centre, rim[i + 1], rim[i]);
  for (int i = 0; i < segments; ++i) {
    const float a0 = cTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = cTwoPi * static_cast<float>((i + 1) % segments) / static_cast<float>(segments);
    const Vector3 d0(content::CosF(a0), 0.0f, content::SinF(a0)), d1(content::CosF(a1), 0.0f, content::SinF(a1));
    // The bevel is added outside the radius here, unlike in MakePatch: 60 with a bevel of 0.5
    // reaches 60.5. Going from d1 to d0 makes the faces look outwards and up.
    Quad(b, d1 * radius + Vector3(0, h, 0), d1 * (radius + bevel) + Vector3(0, -sink, 0),
         d0 * (radius + bevel) + Vector3(0, -sink, 0), d0 * radius + Vector3(0, h, 0));
  }
  return b.Build(std::move(name));
}

MeshData MakeRing(float radius, float width, float lift, int segments, std::string name) {
  MeshBuilder b;
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const float r0 = radius - width * 0.5f, r1 = radius + width * 0.5f;
  for (int i = 0; i <= segments; ++i) {
    const float a = cTwoPi * static_cast<float>(i % segments) / static_cast<float>(segments);
    const Vector3 d(content::CosF(a), 0.0f, content::SinF(a));
    // Uses i without the modulo, so the length runs on to the full circumference (about 314.16 for
    // a radius of 50) instead of dropping to 0 in the last segment. Across the line, u goes from 0
    // to 1 whatever the width.
    const float along = radius * cTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    b.AddVertex(d * r0 + Vector3(0, lift, 0), up, Vector2(0.0f, along));
    b.AddVertex(d * r1 + Vector3(0, lift, 0), up, Vector2(1.0f, along));
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = static_cast<uint32_t>(i * 2);
    b.AddQuad(a, a + 2, a + 3, a + 1);
  }
  return b.Build(std::move(name));
}

MeshData MakeHill(float width, float height, float grade, float plateau, std::string name) {
  MeshBuilder b;
  // The run follows from the grade, which must be above 0: 5 m at 0.2 gives 25 m, so with a
  // plateau of 15 the hill ends at z = 65.
  const float run = height / grade, x0 = -width * 0.5f, x1 = width * 0.5f;
  const float z1 = run, z2 = run + plateau, z3 = 2.0f * run + plateau;
  Quad(b, {x0, 0, 0}, {x0, height, z1}, {x1, height, z1}, {x1, 0, 0});            // up slope
  Quad(b, {x0, height, z1}, {x0, height, z2}, {x1, height, z2}, {x1, height, z1});  // plateau
  Quad(b, {x0, height, z2}, {x0, 0, z3}, {x1, 0, z3}, {x1, height, z2});          // down slope
  // Side walls: the profile polygon on each side, as a fan of quads/triangles.
  for (const float x : {x0, x1}) {
    const bool left = x == x0;
    // e and f are the foot points below the two plateau corners and split the profile into
    // triangle, rectangle, triangle. The two sides list the corners in opposite order so that both
    // face outwards.
    const Vector3 a(x, 0, 0), bb(x, height, z1), c(x, height, z2), d(x, 0, z3), e(x, 0, z1), f(x, 0, z2);
    if (left) {
      Triangle(b, a, e, bb);
      Quad(b, e, f, c, bb);
      Triangle(b, f, d, c);
    } else {
      Triangle(b, a, bb, e);
      Quad(b, e, bb, c, f);
      Triangle(b, f, c, d);
    }
  }
  return b.Build(std::move(name));
}

MeshData MakeWedge(float width, float length, float height, std::string name) {
  MeshBuilder b;
  const float x0 = -width * 0.5f, x1 = width * 0.5f;
  // The slope is height / length: 1.2 m over 8 m rises 15 %. The underside is left open.
  Quad(b, {x0, 0, 0}, {x0, height, length}, {x1, height, length}, {x1, 0, 0});
  Quad(b, {x1, 0, length}, {x1, height, length}, {x0, height, length}, {x0, 0, length});  // back face
  Triangle(b, {x0, 0, 0}, {x0, 0, length}, {x0, height, length});
  Triangle(b, {x1, 0, 0}, {x1, height, length}, {x1, 0, length});
  return b.Build(std::move(name));
}

MeshData SubMeshOnly(const MeshData& mesh, size_t subMesh, std::string name) {
  MeshBuilder b;
  const SubMesh s = mesh.GetSubMesh(subMesh);
  const auto idx = mesh.Indices();
  // Maps old vertex numbers to new ones in order of first use, so shared vertices stay shared and
  // unused ones are dropped. Triangles 8,9,10 and 10,9,11 become 0,1,2 and 2,1,3.
  std::map<uint32_t, uint32_t> remap;
  auto vertex = [&](uint32_t i) {
    auto it = remap.find(i);
    if (it != remap.end()) return it->second;
    const Vector3 n = mesh.Normals().empty() ? Vector3(0, 1, 0) : mesh.Normals()[i];
    const Vector2 uv = mesh.Uvs().empty() ? Vector2(0.0f) : mesh.Uvs()[i];
    const uint32_t v = b.AddVertex(mesh.Positions()[i], n, uv);
    remap.emplace(i, v);
    return v;
  };
  // Testing k + 2 takes whole triangles only, and an index count of 0 gives none.
  for (uint32_t k = 0; k + 2 < s.indexCount; k += 3) {
    const uint32_t a = vertex(idx[s.indexStart + k]), c1 = vertex(idx[s.indexStart + k + 1]),
                   c2 = vertex(idx[s.indexStart + k + 2]);
    b.AddTriangle(a, c1, c2);
  }
  return b.Build(std::move(name));
}

}  // namespace engine::trackgen
