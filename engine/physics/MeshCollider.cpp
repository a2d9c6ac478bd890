#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

void MeshCollider::SetMesh(std::shared_ptr<const PhysicsMeshSource> mesh) {
  if (mesh == mMesh && (!mesh || mesh->version == mBuiltVersion)) return;
  mMesh = std::move(mesh);
  Rebuild();
}

void MeshCollider::SetConvex(bool convex) {
  if (convex == mConvex) return;
  mConvex = convex;
  Rebuild();
}

void MeshCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  const_cast<MeshCollider*>(this)->mBuiltVersion = mMesh ? mMesh->version : 0;
  if (!mMesh || mMesh->positions.empty()) return;  // no mesh: no shape
  const PhysicsMeshSource& m = *mMesh;
  if (mConvex) {
    btConvexHullShape full;
    for (const Vector3& p : m.positions) full.addPoint(ToBt(p * scale), false);
    full.recalcLocalAabb();
    btShapeHull hull(&full);
    hull.buildHull(full.getMargin());
    auto shape = std::make_unique<btConvexHullShape>();
    const int count = hull.numVertices();
    const btVector3* pts = hull.getVertexPointer();
    for (int i = 0; i < count; ++i) shape->addPoint(pts[i], false);
    if (count == 0)
      for (const Vector3& p : m.positions) shape->addPoint(ToBt(p * scale), false);
    // Bullet's margin lies outside a hull: keep it small so resting contact sits on the mesh.
    shape->setMargin(0.005f);
    shape->recalcLocalAabb();
    n.shape = std::move(shape);
    return;
  }
  const size_t triangles = m.indices.size() / 3;
  if (triangles == 0) {
    Log::Error("MeshCollider on '{0}': mesh '{1}' has no triangles", Owner().Name(), m.name);
    return;
  }
  n.vertices.resize(m.positions.size() * 3);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vector3 p = m.positions[i] * scale;
    n.vertices[i * 3] = p.x, n.vertices[i * 3 + 1] = p.y, n.vertices[i * 3 + 2] = p.z;
  }
  n.indices.resize(triangles * 3);
  for (size_t i = 0; i < triangles * 3; ++i) {
    const uint32_t v = m.indices[i];
    if (v >= m.positions.size()) {
      Log::Error("MeshCollider on '{0}': mesh '{1}' index {2} is out of range ({3} vertices)", Owner().Name(), m.name,
                 v, m.positions.size());
      n.vertices.clear();
      n.indices.clear();
      return;
    }
    n.indices[i] = static_cast<int>(v);
  }
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(triangles);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(n.indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(m.positions.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(n.vertices.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  n.meshArray = std::make_unique<btTriangleIndexVertexArray>();
  n.meshArray->addIndexedMesh(part, PHY_INTEGER);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(n.meshArray.get(), true, true);
  n.triangleInfo = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(shape.get(), n.triangleInfo.get());
  n.shape = std::move(shape);
}

float MeshCollider::Volume(const Vector3& scale) const {
  if (!mMesh || mMesh->positions.empty()) return 0.0f;
  Vector3 lo(math::cMaxFloat), hi(-math::cMaxFloat);
  for (const Vector3& p : mMesh->positions) {
    lo = glm::min(lo, p * scale);
    hi = glm::max(hi, p * scale);
  }
  const Vector3 s = hi - lo;
  return s.x * s.y * s.z;
}

// --- Terrain ------------------------------------------------------------------------

void TerrainData::SetResolution(int r) {
  if (r < 2 || r > 8193) {
    Log::Error("TerrainData: resolution must be 2-8193 (got {0}); keeping {1}", r, mResolution);
    return;
  }
  mResolution = r;
  mHeights.assign(static_cast<size_t>(r) * static_cast<size_t>(r), 0.0f);
  ++mVersion;
}
void TerrainData::SetSize(const Vector3& s) {
  if (!(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x > 0 && s.z > 0 && s.y >= 0)) {
    Log::Error("TerrainData: size must be finite with x, z > 0 and y >= 0; keeping the old size");
    return;
  }
  mSize = s;
  ++mVersion;
}
float TerrainData::Height(int x, int z) const {
  x = math::Clamp(x, 0, mResolution - 1);
  z = math::Clamp(z, 0, mResolution - 1);
  return mHeights[static_cast<size_t>(z) * static_cast<size_t>(mResolution) + static_cast<size_t>(x)];
}
void TerrainData::SetHeight(int x, int z, float h) {
  if (x < 0 || z < 0 || x >= mResolution || z >= mResolution || !std::isfinite(h)) {
    Log::Error("TerrainData: height sample ({0}, {1}) = {2} is out of range or not finite", x, z, h);
    return;
  }
  mHeights[static_cast<size_t>(z) * static_cast<size_t>(mResolution) + static_cast<size_t>(x)] = math::Clamp01(h);
  ++mVersion;
}
void TerrainData::SetAlphamapSize(int w, int h, int layers) {
  if (w < 0 || h < 0 || layers < 0 || static_cast<int64_t>(w) * h * layers > (1 << 26)) {
    Log::Error("TerrainData: alphamap size {0} x {1} x {2} is invalid", w, h, layers);
    return;
  }
  mAlphaWidth = w, mAlphaHeight = h, mAlphaLayers = layers;
  mWeights.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(layers), 0.0f);
}
float TerrainData::Weight(int x, int y, int layer) const {
  if (x < 0 || y < 0 || layer < 0 || x >= mAlphaWidth || y >= mAlphaHeight || layer >= mAlphaLayers) return 0.0f;
  return mWeights[(static_cast<size_t>(y) * static_cast<size_t>(mAlphaWidth) + static_cast<size_t>(x)) *
                      static_cast<size_t>(mAlphaLayers) + static_cast<size_t>(layer)];
}
void TerrainData::SetWeight(int x, int y, int layer, float w) {
  if (x < 0 || y < 0 || layer < 0 || x >= mAlphaWidth || y >= mAlphaHeight || layer >= mAlphaLayers ||
      !std::isfinite(w)) {
    Log::Error("TerrainData: weight ({0}, {1}, layer {2}) is out of range or not finite", x, y, layer);
    return;
  }
  mWeights[(static_cast<size_t>(y) * static_cast<size_t>(mAlphaWidth) + static_cast<size_t>(x)) *
               static_cast<size_t>(mAlphaLayers) + static_cast<size_t>(layer)] = math::Clamp01(w);
}

void TerrainCollider::SetData(std::shared_ptr<const TerrainData> data) {
  mData = std::move(data);
  Rebuild();
}

void TerrainCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  if (!mData) return;
  const TerrainData& d = *mData;
  const int r = d.Resolution();
  n.heights.resize(d.Heights().size());
  float lo = math::cMaxFloat, hi = -math::cMaxFloat;
  for (size_t i = 0; i < n.heights.size(); ++i) {
    n.heights[i] = d.Heights()[i] * d.Size().y * scale.y;
    lo = std::min(lo, n.heights[i]);
    hi = std::max(hi, n.heights[i]);
  }
  if (hi - lo < 1e-3f) hi = lo + 1e-3f;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(r, r, n.heights.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
  shape->setLocalScaling(btVector3(d.Size().x * scale.x / static_cast<float>(r - 1), 1.0f,
                                   d.Size().z * scale.z / static_cast<float>(r - 1)));
  n.shape = std::move(shape);
}

Vector3 TerrainCollider::ShapeOffset(const Vector3& scale) const {
  if (!mData) return Vector3(0.0f);
  // Bullet centres the heightfield on its bounds; the terrain starts at the origin corner.
  float lo = math::cMaxFloat, hi = -math::cMaxFloat;
  for (float h : mData->Heights()) {
    lo = std::min(lo, h * mData->Size().y * scale.y);
    hi = std::max(hi, h * mData->Size().y * scale.y);
  }
  if (hi - lo < 1e-3f) hi = lo + 1e-3f;
  return Vector3(mData->Size().x * scale.x * 0.5f, 0.5f * (lo + hi), mData->Size().z * scale.z * 0.5f);
}

float TerrainCollider::Volume(const Vector3&) const { return 0.0f; }

}  // namespace engine
