/*
 * Holds the vertex attributes and the index list of a mesh, and derives normals, bounds and a
 * vertex-to-triangle table from them. The setters, the normal recomputes and Clear() raise the
 * version as they finish, which is how a change becomes visible to whoever uploads the data. The
 * cached table depends only on the indices and the vertex count, so it is dropped when either
 * changes and rebuilt on the next request. Setters accept mismatched sizes and bad indices;
 * Validate() reports these, while the full normal pass and the table builder step over bad
 * triangles.
 */
#include "engine/render/MeshData.h"

#include <cmath>

#include "engine/core/Format.h"

namespace engine {

namespace {
template <class T>
void Assign(std::vector<T>& dst, std::span<const T> src) {
  // assign() keeps the capacity when the size fits, so same-size rewrites never allocate.
  dst.assign(src.begin(), src.end());
}
}  // namespace

void MeshData::SetPositions(std::span<const Vector3> positions) {
  const bool sameCount = positions.size() == mPositions.size();
  Assign(mPositions, positions);
  if (!sameCount) {
    RecalculateBounds();
    mVertexTriangles.reset();  // its valid-index test depends on the count
  }
  ++mVersion;
}

void MeshData::SetNormals(std::span<const Vector3> normals) {
  Assign(mNormals, normals);
  ++mVersion;
}

void MeshData::SetUvs(std::span<const Vector2> uvs) {
  // Edit() detaches this mesh from any copy sharing the array, so the other copies keep their old
  // uvs.
  Assign(mUvs.Edit(), uvs);
  ++mVersion;
}

void MeshData::SetColors(std::span<const Vector4> colors) {
  Assign(mColors.Edit(), colors);
  ++mVersion;
}

void MeshData::SetIndices(std::span<const uint32_t> indices) {
  Assign(mIndices.Edit(), indices);
  // With no explicit ranges left, GetSubMesh(0) covers the whole new list.
  mSubMeshes.clear();
  mVertexTriangles.reset();
  ++mVersion;
}

void MeshData::AddSubMesh(std::span<const uint32_t> indices) {
  // The first explicit submesh takes over any implicit all-indices range.
  if (mSubMeshes.empty() && !mIndices.empty()) {
    // For example, after SetIndices() with 6 indices, adding 3 more yields the ranges {0, 6} and
    // {6, 3}.
    mSubMeshes.push_back(SubMesh{0, static_cast<uint32_t>(mIndices.size())});
  }
  // Taken before the insert, because the old index count is where the new range starts.
  SubMesh range{static_cast<uint32_t>(mIndices.size()), static_cast<uint32_t>(indices.size())};
  std::vector<uint32_t>& all = mIndices.Edit();
  all.insert(all.end(), indices.begin(), indices.end());
  mSubMeshes.push_back(range);
  mVertexTriangles.reset();
  ++mVersion;
}

SubMesh MeshData::GetSubMesh(size_t index) const {
  if (mSubMeshes.empty()) {
    return index == 0 ? SubMesh{0, static_cast<uint32_t>(mIndices.size())} : SubMesh{};
  }
  return index < mSubMeshes.size() ? mSubMeshes[index] : SubMesh{};
}

void MeshData::RecalculateNormals() {
  const std::span<const uint32_t> indices = mIndices.View();
  const size_t n = mPositions.size();
  mNormals.assign(n, Vector3(0.0f));
  // Testing t + 2 skips an incomplete last triangle and, unlike size() - 2, cannot wrap on an
  // empty list.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    // |cross| is twice the triangle area, so big triangles weigh more than slivers.
    const Vector3 face = glm::cross(mPositions[b] - mPositions[a], mPositions[c] - mPositions[a]);
    // One NaN or infinite face would spoil the sums of all three vertices, including what their
    // good triangles added.
    if (!std::isfinite(face.x) || !std::isfinite(face.y) || !std::isfinite(face.z)) continue;
    mNormals[a] += face;
    mNormals[b] += face;
    mNormals[c] += face;
  }
  for (Vector3& v : mNormals) {
    const float len = glm::length(v);
    v = len > 1e-20f ? v / len : Vector3(0.0f, 1.0f, 0.0f);
  }
  ++mVersion;
}

// Counting sort in two passes over the triangles. With 4 vertices and triangles (0,1,2) and
// (0,2,3), the offsets become 0,2,3,5,6 and the table 0,3 | 0 | 0,3 | 3. Both passes must apply
// the same validity test, or the second would write outside the slots counted by the first.
MeshData::VertexTriangles MeshData::BuildVertexTriangles() const {
  const std::span<const uint32_t> indices = mIndices.View();
  const size_t n = mPositions.size();
  VertexTriangles a;
  a.first.assign(n + 1, 0);
  auto valid = [&](size_t t) { return indices[t] < n && indices[t + 1] < n && indices[t + 2] < n; };
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    if (valid(t))
      for (size_t k = 0; k < 3; ++k) ++a.first[indices[t + k] + 1];
  // Counts were stored one slot late, so this running sum turns first[v] into the start of vertex
  // v's entries.
  for (size_t v = 0; v < n; ++v) a.first[v + 1] += a.first[v];
  a.triangles.resize(a.first[n]);
  // Separate write cursors, so the offsets in `first` stay intact while the table fills.
  std::vector<uint32_t> fill(a.first.begin(), a.first.end() - 1);
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    if (valid(t))
      for (size_t k = 0; k < 3; ++k) a.triangles[fill[indices[t + k]]++] = static_cast<uint32_t>(t);
  return a;
}

std::shared_ptr<const MeshData::VertexTriangles> MeshData::SharedVertexTriangles() const {
  if (!mVertexTriangles) mVertexTriangles = std::make_shared<const VertexTriangles>(BuildVertexTriangles());
  return mVertexTriangles;
}

void MeshData::RecalculateNormals(std::span<const uint32_t> vertices, const VertexTriangles& adjacency) {
  const std::span<const uint32_t> indices = mIndices.View();
  const size_t n = mPositions.size();
  if (mNormals.size() != n || adjacency.first.size() != n + 1) return;
  for (const uint32_t v : vertices) {
    if (v >= n) continue;
    Vector3 sum(0.0f);
    for (uint32_t i = adjacency.first[v]; i < adjacency.first[v + 1]; ++i) {
      // Used without range checks: the table lists only triangles that were valid when built, so
      // it must match the current indices.
      const uint32_t t = adjacency.triangles[i];
      const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      const Vector3 face = glm::cross(mPositions[b] - mPositions[a], mPositions[c] - mPositions[a]);
      if (!std::isfinite(face.x) || !std::isfinite(face.y) || !std::isfinite(face.z)) continue;
      sum += face;
    }
    const float len = glm::length(sum);
    mNormals[v] = len > 1e-20f ? sum / len : Vector3(0.0f, 1.0f, 0.0f);
  }
  ++mVersion;
}

void MeshData::RecalculateBounds() {
  bool any = false;
  Vector3 lo(0.0f), hi(0.0f);
  for (const Vector3& p : mPositions) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    if (!any) {
      lo = hi = p;
      any = true;
    } else {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // Leaves the version alone. Positions spanning -1 to 3 on x give centre 1 and size 4.
  mBounds = engine::Bounds((lo + hi) * 0.5f, hi - lo);
}

std::string MeshData::Validate() const {
  const std::span<const uint32_t> indices = mIndices.View();
  const size_t n = mPositions.size();
  if (!mNormals.empty() && mNormals.size() != n)
    return Format("{0} normals for {1} vertices", mNormals.size(), n);
  if (!mUvs.empty() && mUvs.size() != n) return Format("{0} uvs for {1} vertices", mUvs.size(), n);
  if (!mColors.empty() && mColors.size() != n)
    return Format("{0} colours for {1} vertices", mColors.size(), n);
  if (indices.size() % 3 != 0) return Format("{0} indices is not a whole number of triangles", indices.size());
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= n) return Format("index {0} at position {1} is out of range ({2} vertices)", indices[i], i, n);
  }
  for (size_t s = 0; s < mSubMeshes.size(); ++s) {
    const SubMesh& r = mSubMeshes[s];
    // Widened before adding, so with a 64-bit size_t a large start plus count cannot wrap and pass
    // the test.
    if (static_cast<size_t>(r.indexStart) + r.indexCount > indices.size())
      return Format("submesh {0} runs past the end of the indices", s);
  }
  return {};
}

void MeshData::Clear() {
  mPositions.clear();
  mNormals.clear();
  // Reset() lets go of this mesh's reference only; copies sharing the array keep it.
  mUvs.Reset();
  mColors.Reset();
  mIndices.Reset();
  mSubMeshes.clear();
  mBounds = engine::Bounds();
  mVertexTriangles.reset();
  // The version keeps counting up instead of restarting, so an earlier upload does not look
  // current.
  ++mVersion;
}

}  // namespace engine
