/*
 * Turns mesh and terrain data into Bullet collision shapes at the object's scale. The setters
 * store their input and call Rebuild, while BuildShape fills a ColliderNative with a convex hull,
 * a triangle mesh or a heightfield. Hulls and heightfields are centred on their own bounds, and
 * ShapeOffset reports that centre, so the two methods have to agree on it. Hull points are cached
 * in the mesh source, which lets colliders sharing a source share the reduction.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

// Compares against the version recorded by the last BuildShape, so assigning the same source again
// after its version was bumped does rebuild.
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

namespace {

/// The reduced hull of the source's points at `scale`, framed at the centre of
/// their box; built into the source's cache when it is not there for this
/// version and scale.
/// 64-bit FNV-1a over the positions' bits and their count: a few
/// nanoseconds per point, against microseconds for the hull reduction.
uint64_t PositionsHash(const std::vector<Vector3>& positions) {
  uint64_t h = 1469598103934665603ull ^ positions.size();
  for (const Vector3& p : positions) {
    for (const float f : {p.x, p.y, p.z}) {
      // Mixes in a whole 32-bit word per round. Since bits are compared, 0.0 and -0.0 hash
      // differently, which costs at most an extra reduction.
      h ^= std::bit_cast<uint32_t>(f);
      h *= 1099511628211ull;
    }
  }
  return h;
}

// The source has one cache slot, so a call with another scale overwrites the points behind the
// returned reference; use or copy them before the next call.
const PhysicsMeshSource::ConvexHull& HullOf(const PhysicsMeshSource& m, const Vector3& scale) {
  PhysicsMeshSource::ConvexHull& cache = m.hull;
  // Hashed on every call, cache hit included, because the version is not part of the key.
  const uint64_t hash = PositionsHash(m.positions);
  if (cache.built && cache.hash == hash && cache.scale == scale) return cache;
  // Min and max are taken after scaling, so a negative scale still gives lo <= hi: x from -1 to 3
  // at scale -2 becomes -6 to 2, with centre -2.
  Vector3 lo(math::cMaxFloat), hi(-math::cMaxFloat);
  for (const Vector3& p : m.positions) {
    lo = glm::min(lo, p * scale);
    hi = glm::max(hi, p * scale);
  }
  const Vector3 centre = 0.5f * (lo + hi);
  btConvexHullShape full;
  // Passing false skips the bounds update per point; recalcLocalAabb does it once for all of them.
  for (const Vector3& p : m.positions) full.addPoint(ToBt(p * scale - centre), false);
  full.recalcLocalAabb();
  btShapeHull hull(&full);
  hull.buildHull(full.getMargin());
  cache.points.clear();
  const int count = hull.numVertices();
  const btVector3* pts = hull.getVertexPointer();
  for (int i = 0; i < count; ++i) cache.points.push_back(FromBt(pts[i]));
  // A reduction that found nothing (degenerate points) keeps them all.
  if (count == 0)
    for (const Vector3& p : m.positions) cache.points.push_back(p * scale - centre);
  cache.centre = centre;
  cache.scale = scale;
  cache.hash = hash;
  cache.built = true;
  return cache;
}

}  // namespace

// Const works here because the cache is mutable. The work pays off only if BuildShape is later
// given exactly this scale and the positions are unchanged.
void MeshCollider::PrepareShape() const {
  if (!mConvex || !mMesh || mMesh->positions.empty()) return;
  HullOf(*mMesh, GetTransform().LossyScale());
}

void MeshCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  auto* self = const_cast<MeshCollider*>(this);
  // Recorded before the early returns, so a source that yields no shape is not tried again on
  // reassignment until its version changes.
  self->mBuiltVersion = mMesh ? mMesh->version : 0;
  self->mHullCentre = Vector3(0.0f);
  if (!mMesh || mMesh->positions.empty()) return;  // no mesh: no shape
  const PhysicsMeshSource& m = *mMesh;
  if (mConvex) {
    const PhysicsMeshSource::ConvexHull& hull = HullOf(m, scale);
    self->mHullCentre = hull.centre;
    auto shape = std::make_unique<btConvexHullShape>();
    for (const Vector3& p : hull.points) shape->addPoint(ToBt(p), false);
    // Bullet's margin lies outside a hull: keep it small so resting contact sits on the mesh.
    shape->setMargin(0.005f);
    shape->recalcLocalAabb();
    n.shape = std::move(shape);
    return;
  }
  // Integer division drops an incomplete last triangle: 7 indices give 2 triangles, and the
  // seventh is never read.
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
    // One bad index rejects the whole mesh, since Bullet would read vertices through it unchecked.
    // The buffers are emptied and no shape is set.
    if (v >= m.positions.size()) {
      Log::Error("MeshCollider on '{0}': mesh '{1}' index {2} is out of range ({3} vertices)", Owner().Name(), m.name,
                 v, m.positions.size());
      n.vertices.clear();
      n.indices.clear();
      return;
    }
    n.indices[i] = static_cast<int>(v);
  }
  // Bullet keeps these raw pointers and copies nothing, so n.vertices and n.indices must neither
  // be resized nor freed while the shape lives.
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
  // Stores a pointer to the map in the shape, which is why the map is kept in n beside it.
  btGenerateInternalEdgeInfo(shape.get(), n.triangleInfo.get());
  n.shape = std::move(shape);
}

// Valid only after BuildShape has set mHullCentre. The scale is ignored because that centre is
// already scaled.
Vector3 MeshCollider::ShapeOffset(const Vector3& /*scale*/) const { return mConvex ? mHullCentre : Vector3(0.0f); }

// Volume of the scaled points' bounding box, not of the hull: extents of 2, 0.5 and 1 m give 1
// cubic metre. A perfectly flat, axis-aligned mesh gives 0.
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

const std::shared_ptr<const TerrainData>& TerrainCollider::Data() const {
  // Data returns a reference, so the empty case needs a null pointer that outlives the call.
  static const std::shared_ptr<const TerrainData> cNone;
  if (mData) return mData;
  if (const TerrainAsset* asset = mTerrain.Live()) return asset->Data();
  return cNone;
}

// Rebuilds even for the same pointer, unlike SetMesh.
void TerrainCollider::SetData(std::shared_ptr<const TerrainData> data) {
  mData = std::move(data);
  Rebuild();
}

void TerrainCollider::SetTerrain(Ref<TerrainAsset> terrain) {
  mTerrain = std::move(terrain);
  Rebuild();
}

void TerrainCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  const std::shared_ptr<const TerrainData>& data = Data();
  if (!data) return;
  const TerrainData& d = *data;
  const int r = d.Resolution();
  n.heights.resize(d.Heights().size());
  float lo = math::cMaxFloat, hi = -math::cMaxFloat;
  for (size_t i = 0; i < n.heights.size(); ++i) {
    // Heights are scaled here, so the y local scaling below stays 1. Bullet reads this array in
    // place, so it must live as long as the shape.
    n.heights[i] = d.Heights()[i] * d.Size().y * scale.y;
    lo = std::min(lo, n.heights[i]);
    hi = std::max(hi, n.heights[i]);
  }
  // Gives flat terrain a height range of 1 mm instead of an empty one. ShapeOffset repeats this
  // step and must change with it.
  if (hi - lo < 1e-3f) hi = lo + 1e-3f;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(r, r, n.heights.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
  // There is one grid cell fewer than samples along a side: 513 samples over 1000 m give cells of
  // 1000 / 512, about 1.95 m.
  shape->setLocalScaling(btVector3(d.Size().x * scale.x / static_cast<float>(r - 1), 1.0f,
                                   d.Size().z * scale.z / static_cast<float>(r - 1)));
  n.shape = std::move(shape);
}

Vector3 TerrainCollider::ShapeOffset(const Vector3& scale) const {
  const std::shared_ptr<const TerrainData>& data = Data();
  if (!data) return Vector3(0.0f);
  // Bullet centres the heightfield on its bounds; the terrain starts at the origin corner.
  float lo = math::cMaxFloat, hi = -math::cMaxFloat;
  for (float h : data->Heights()) {
    lo = std::min(lo, h * data->Size().y * scale.y);
    hi = std::max(hi, h * data->Size().y * scale.y);
  }
  // Same widening as in BuildShape, so that the offset matches the centre Bullet uses. Heights
  // from 2 to 10 m give a y offset of 6.
  if (hi - lo < 1e-3f) hi = lo + 1e-3f;
  return Vector3(data->Size().x * scale.x * 0.5f, 0.5f * (lo + hi), data->Size().z * scale.z * 0.5f);
}

float TerrainCollider::Volume(const Vector3&) const { return 0.0f; }

}  // namespace engine
