/*
 * Collects vertices in three parallel arrays and triangles in one index list per submesh, then
 * copies them into a MeshData. Triangles go to the newest submesh, and one exists from the start,
 * so adding triangles needs no setup call. The free functions work on finished meshes: transforms
 * rewrite a mesh in place, while thickening reads a surface and feeds a new builder. Both keep to
 * the winding rule, reversing triangles wherever a side is flipped.
 */
#include "tools/content/MeshBuilder.h"

#include <cmath>
#include <map>
#include <utility>

namespace engine::content {

// Pushes to all three arrays together so one index fits each of them. Equal vertices are not
// merged, which is how callers get hard edges.
uint32_t MeshBuilder::AddVertex(const Vector3& position, const Vector3& normal, const Vector2& uv) {
  mPositions.push_back(position);
  mNormals.push_back(normal);
  mUvs.push_back(uv);
  return static_cast<uint32_t>(mPositions.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  std::vector<uint32_t>& sub = mSubMeshes.back();
  sub.push_back(a);
  sub.push_back(b);
  sub.push_back(c);
}

void MeshBuilder::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

// Opens a new list even if the current one is empty, and Build passes empty lists on too.
void MeshBuilder::BeginSubMesh() { mSubMeshes.emplace_back(); }

void MeshBuilder::Append(const MeshData& mesh) {
  // Taken before any vertex is added: with 10 vertices present, index 2 of the incoming mesh
  // becomes 12.
  const uint32_t base = VertexCount();
  const auto pos = mesh.Positions();
  const auto nrm = mesh.Normals();
  const auto uvs = mesh.Uvs();
  for (size_t i = 0; i < pos.size(); ++i) {
    AddVertex(pos[i], i < nrm.size() ? nrm[i] : Vector3(0.0f, 1.0f, 0.0f), i < uvs.size() ? uvs[i] : Vector2(0.0f));
  }
  for (uint32_t index : mesh.Indices()) mSubMeshes.back().push_back(base + index);
}

MeshData MeshBuilder::Build(std::string name, bool recalculateNormals) const {
  MeshData mesh(std::move(name));
  mesh.SetPositions(mPositions);
  mesh.SetNormals(mNormals);
  mesh.SetUvs(mUvs);
  if (mSubMeshes.size() == 1) {
    mesh.SetIndices(mSubMeshes[0]);
  } else {
    mesh.SetIndices(mSubMeshes[0]);
    for (size_t s = 1; s < mSubMeshes.size(); ++s) mesh.AddSubMesh(mSubMeshes[s]);
  }
  // Normals depend on the triangles, so this has to come after the indices are set.
  if (recalculateNormals) mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  return mesh;
}

Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The comparison is also false for a NaN length, so that case gives the fallback too.
  return len > 1e-12f ? v / len : fallback;
}

void TransformMesh(MeshData& mesh, const Matrix4& matrix) {
  const glm::mat3 linear(matrix);
  // The inverse transpose keeps normals perpendicular under uneven scaling. Stretching x by 2
  // turns (1, 1, 0) into (0.5, 1, 0) before normalising, at right angles to the stretched slope
  // (2, -1, 0). The matrix must be invertible, and affine, as w is dropped from the positions.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  for (Vector3& p : mesh.EditPositions()) p = Vector3(matrix * Vector4(p, 1.0f));
  for (Vector3& n : mesh.EditNormals()) n = SafeNormalize(normalMatrix * n, Vector3(0.0f, 1.0f, 0.0f));
  if (glm::determinant(linear) < 0.0f) {
    std::vector<uint32_t> indices(mesh.Indices().begin(), mesh.Indices().end());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    // The ranges are saved before SetIndices replaces the list they describe.
    std::vector<SubMesh> ranges;
    for (size_t s = 0; s < mesh.SubMeshCount(); ++s) ranges.push_back(mesh.GetSubMesh(s));
    if (ranges.size() <= 1) {
      mesh.SetIndices(indices);
    } else {
      // Rebuild the same ranges: swapping inside a triangle never moves it across one.
      std::vector<uint32_t> first(indices.begin() + ranges[0].indexStart,
                                  indices.begin() + ranges[0].indexStart + ranges[0].indexCount);
      mesh.SetIndices(first);
      for (size_t s = 1; s < ranges.size(); ++s) {
        mesh.AddSubMesh(std::span<const uint32_t>(indices.data() + ranges[s].indexStart, ranges[s].indexCount));
      }
    }
  }
  mesh.MarkDirty();
  mesh.RecalculateBounds();
}

void MirrorX(MeshData& mesh) {
  Matrix4 m(1.0f);
  // The determinant becomes -1, which is what makes TransformMesh reverse the triangles.
  m[0][0] = -1.0f;
  TransformMesh(mesh, m);
}

MeshData Thicken(const MeshData& surface, float outerOffset, float innerOffset, std::string name) {
  const auto pos = surface.Positions();
  const auto nrm = surface.Normals();
  const auto uvs = surface.Uvs();
  const auto idx = surface.Indices();
  const uint32_t n = static_cast<uint32_t>(pos.size());
  MeshBuilder b;
  auto normalOf = [&](uint32_t i) { return i < nrm.size() ? nrm[i] : Vector3(0.0f, 1.0f, 0.0f); };
  auto uvOf = [&](uint32_t i) { return i < uvs.size() ? uvs[i] : Vector2(0.0f); };
  // Outer vertices take indices 0 to n - 1 and inner ones n to 2n - 1, so adding n to an index
  // gives its partner on the other side.
  for (uint32_t i = 0; i < n; ++i) b.AddVertex(pos[i] + normalOf(i) * outerOffset, normalOf(i), uvOf(i));
  for (uint32_t i = 0; i < n; ++i) b.AddVertex(pos[i] + normalOf(i) * innerOffset, -normalOf(i), uvOf(i));
  // Directed edges of the outer surface; an edge whose reverse is missing lies on
  // the boundary. std::map keeps the walk order fixed from run to run.
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const uint32_t a = idx[t], c1 = idx[t + 1], c2 = idx[t + 2];
    b.AddTriangle(a, c1, c2);
    b.AddTriangle(n + a, n + c2, n + c1);
    edges[{a, c1}] += 1;
    edges[{c1, c2}] += 1;
    edges[{c2, a}] += 1;
  }
  for (const auto& [edge, count] : edges) {
    (void)count;
    // Two triangles (0, 1, 2) and (0, 2, 3) hold both 2->0 and 0->2, so the diagonal gets no wall
    // and the four outer edges do. Matching goes by index, not position: vertices split along a
    // seam count as boundary there.
    if (edges.count({edge.second, edge.first})) continue;
    const uint32_t a = edge.first, c = edge.second;
    // The wall holds c->a on the outer side, the reverse of the surface's a->c,
    // and a->c on the inner side, the reverse of the flipped copy.
    const Vector3 po = pos[c] + normalOf(c) * outerOffset;
    const Vector3 pa = pos[a] + normalOf(a) * outerOffset;
    const Vector3 pai = pos[a] + normalOf(a) * innerOffset;
    const Vector3 pci = pos[c] + normalOf(c) * innerOffset;
    // Uses the first three corners of the quad in their winding order, so normal and front face
    // agree. The wall faces outwards when outerOffset is greater than innerOffset. A wall without
    // area gets the up vector.
    const Vector3 wall = SafeNormalize(glm::cross(pa - po, pai - po), Vector3(0.0f, 1.0f, 0.0f));
    // Walls have their own four vertices so that their flat normals do not blend with the smooth
    // ones of the two faces.
    const uint32_t v0 = b.AddVertex(po, wall, uvOf(c));
    const uint32_t v1 = b.AddVertex(pa, wall, uvOf(a));
    const uint32_t v2 = b.AddVertex(pai, wall, uvOf(a));
    const uint32_t v3 = b.AddVertex(pci, wall, uvOf(c));
    b.AddQuad(v0, v1, v2, v3);
  }
  return b.Build(std::move(name));
}

}  // namespace engine::content
