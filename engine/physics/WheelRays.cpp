#include "engine/physics/WheelRays.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <vector>

#include "engine/physics/PhysicsRayNative.h"

namespace engine {

namespace {

/// The gathered box reaches this far beyond the box asked for (m), and a ray
/// counts as inside while it stays within half of that: the broadphase's ray
/// test may accept bounds a few ulps beyond the ray itself.
constexpr float cGatherPad = 0.01f;
/// A set keeps about this many triangles of a mesh: on a fine mesh the margin
/// around the gathered box shrinks (halving, down to cMinKeep) until they fit,
/// and grows back towards the caller's margin on a coarse one. The leaves a ray
/// skips cost a compare each; a tree walk costs about as much as a few hundred.
constexpr size_t cLeafBudget = 64;
constexpr float cMinKeep = 0.05f;  // m

/// One leaf of a mesh's quantized tree, with its triangle as the tree's own
/// ray walk fetches it (mesh scaling applied) and the leaf's quantized bounds.
struct Leaf {
  btVector3 bounds[2];  ///< The quantized bounds turned back to the mesh's frame, as the walk unquantizes them.
  btVector3 v[3];
  int part, index;
};
/// A leaf's quantized bounds, apart from the rest: most kept leaves are rejected on these alone.
struct LeafBox {
  unsigned short qmin[3], qmax[3];
};

/// The leaves of one mesh the set took for the local box [lo, hi].
struct MeshKeep {
  const btCollisionObject* object = nullptr;
  uint64_t version = 0;   ///< PhysicsWorld's static shape version they were taken at.
  uint64_t lastUsed = 0;  ///< Step count of the last ray that used them.
  float margin = 1e30f;   ///< Largest margin (m) the next take may use (see cLeafBudget).
  btVector3 lo, hi;
  std::vector<LeafBox> boxes;  ///< In the tree's node order.
  std::vector<Leaf> leaves;    ///< leaves[i] belongs to boxes[i].
};

struct Candidate {
  const btCollisionObject* object;
  btBvhTriangleMeshShape* mesh;  ///< Set for a triangle mesh with a quantized tree: tested through kept leaves.
  btTransform toLocal;           ///< A mesh's world transform inverted, as Bullet's ray test inverts it.
  btVector3 lo, hi;              ///< A mesh's: the gathered box in its frame.
  uint32_t maskBits = 0;         ///< The layer mask `wanted` was found for (a set's wheels share one)...
  bool maskKnown = false;
  bool wanted = false;           ///< ...and whether the ray filter takes this object.
};

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& boxLo, const btVector3& boxHi) {
  return lo.x() >= boxLo.x() && lo.y() >= boxLo.y() && lo.z() >= boxLo.z() && hi.x() <= boxHi.x() &&
         hi.y() <= boxHi.y() && hi.z() <= boxHi.z();
}

/// Reports triangle hits to the query's callback as Bullet's ray test of a
/// concave shape does: local normal turned to world, part and triangle index.
struct MeshRayHit : btTriangleRaycastCallback {
  btCollisionWorld::RayResultCallback& user;
  const btCollisionObject* object;
  btTransform world;
  MeshRayHit(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& u,
             const btCollisionObject* o, const btTransform& w)
      : btTriangleRaycastCallback(from, to, u.m_flags), user(u), object(o), world(w) {}
  btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int index) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = part;
    info.m_triangleIndex = index;
    const btVector3 normal = world.getBasis() * normalLocal;
    btCollisionWorld::LocalRayResult r(object, &info, normal, fraction);
    return user.addSingleResult(r, true);
  }
};

}  // namespace

struct WheelRays::Impl {
  PhysicsWorld* world = nullptr;
  const RigidBody* exclude = nullptr;
  btVector3 lo, hi;  ///< Rays inside this world box may use the candidates.
  std::vector<Candidate> candidates;
  std::vector<MeshKeep> meshes;
  btAlignedObjectArray<const btDbvtNode*> stack;
  uint64_t walks = 0;

  void RayAgainstMesh(Candidate& c, const RaySegment& ray, float keep, NearestRay& cb);
  MeshKeep& Keep(const Candidate& c, const btVector3& lo, const btVector3& hi, float keep);
  void Take(MeshKeep& k, const Candidate& c, const btVector3& lo, const btVector3& hi, float keep);
};

WheelRays::WheelRays() : mImpl(std::make_unique<Impl>()) {}
WheelRays::~WheelRays() = default;

uint64_t WheelRays::TreeWalks() const { return mImpl->walks; }

void WheelRays::Gather(PhysicsWorld& world, const Vector3& lo, const Vector3& hi, const RigidBody* exclude) {
  Impl& m = *mImpl;
  if (!world.mInPreStep) world.SyncTransforms();
  m.world = &world;
  m.exclude = exclude;
  const btVector3 pad(cGatherPad, cGatherPad, cGatherPad);
  m.lo = ToBt(lo) - pad * 0.5f;
  m.hi = ToBt(hi) + pad * 0.5f;
  m.candidates.clear();
  const RayFilter filter{LayerMask::All(), TriggerQuery::Ignore, exclude, {}, {}, 0.0f};
  struct Collect : btDbvt::ICollide {
    Impl& m;
    const RayFilter& filter;
    Collect(Impl& i, const RayFilter& f) : m(i), filter(f) {}
    void Process(const btDbvtNode* leaf) override {
      const auto* o = static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject);
      // The set's own body first: it is always in the box and never wanted.
      if (static_cast<NativeKind>(o->getUserIndex()) == NativeKind::Body && o->getUserPointer() == filter.exclude) return;
      if (!filter.AcceptObject(o)) return;
      btBvhTriangleMeshShape* mesh = nullptr;
      if (o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        auto* s = static_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(o->getCollisionShape()));
        if (s->getOptimizedBvh() && s->getOptimizedBvh()->isQuantized()) mesh = s;
      }
      Candidate& c = m.candidates.emplace_back();
      c.object = o;
      c.mesh = mesh;
      if (mesh) {
        c.toLocal = o->getWorldTransform().inverse();
        btTransformAabb(m.lo, m.hi, 0.0f, c.toLocal, c.lo, c.hi);
      }
    }
  } collect(m, filter);
  // Both sets in the order the broadphase's ray test walks them, depth first
  // with the same child order: candidates come out in the order a ray meets them.
  const btDbvtVolume box = btDbvtVolume::FromMM(ToBt(lo) - pad, ToBt(hi) + pad);
  btDbvtBroadphase& bp = world.mNative->broadphase;
  for (btDbvt& set : bp.m_sets) set.collideTVNoStackAlloc(set.m_root, box, m.stack, collect);
}

bool WheelRays::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                        float keep, RaycastHit& out) {
  Impl& m = *mImpl;
  if (!m.world) return false;
  RayFilter f{mask, TriggerQuery::Ignore, m.exclude, {}, {}, 0.0f};
  if (!MakeRay(origin, direction, maxDistance, f)) return false;
  btVector3 lo = f.from, hi = f.from;
  lo.setMin(f.to);
  hi.setMax(f.to);
  if (!Inside(lo, hi, m.lo, m.hi))
    return m.world->Raycast(origin, direction, out, maxDistance, mask, TriggerQuery::Ignore, m.exclude);
  NearestRay cb(f);
  const RaySegment ray(f.from, f.to);
  for (Candidate& c : m.candidates) {
    if (cb.m_closestHitFraction == 0.0f) break;  // as the broadphase walk stops
    if (c.mesh) m.RayAgainstMesh(c, ray, std::max(0.0f, keep), cb);
    else RayAgainstObject(c.object, ray, cb);
  }
  if (!cb.best.collider) return false;
  out = cb.best;
  return true;
}

// Bullet's ray test of a btBvhTriangleMeshShape: the ray goes to the mesh's frame,
// the quantized tree is walked in node order, and each leaf whose quantized bounds
// meet the ray's and whose bounds the ray's slab test accepts has its triangle
// tested. The same per-leaf tests run here over the kept leaves (a superset of the
// ones the walk reaches, in the same order), so exactly the same triangles are tested.
void WheelRays::Impl::RayAgainstMesh(Candidate& c, const RaySegment& ray, float keep, NearestRay& cb) {
  // The filter's answer depends on the mask alone within a step (triggers and the
  // excluded body are fixed at Gather).
  const uint32_t maskBits = cb.filter.mask.bits;
  if (!c.maskKnown || c.maskBits != maskBits) {
    c.wanted = cb.needsCollision(const_cast<btCollisionObject*>(c.object)->getBroadphaseHandle());
    c.maskBits = maskBits;
    c.maskKnown = true;
  }
  if (!c.wanted) return;
  const btTransform& wt = c.object->getWorldTransform();
  const btVector3 from = c.toLocal * ray.fromT.getOrigin();
  const btVector3 to = c.toLocal * ray.toT.getOrigin();
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  const MeshKeep& k = Keep(c, lo, hi, keep);
  const btOptimizedBvh& bvh = *c.mesh->getOptimizedBvh();

  btVector3 inv = to - from;
  inv.safeNormalize();
  const btScalar lambdaMax = inv.dot(to - from);
  for (int a = 0; a < 3; ++a) inv[a] = inv[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / inv[a];
  const unsigned int sign[3] = {inv[0] < 0.0, inv[1] < 0.0, inv[2] < 0.0};
  unsigned short qlo[3], qhi[3];
  bvh.quantizeWithClamp(qlo, lo, 0);
  bvh.quantizeWithClamp(qhi, hi, 1);

  MeshRayHit hit(from, to, cb, c.object, wt);
  hit.m_hitFraction = cb.m_closestHitFraction;
  for (size_t i = 0; i < k.boxes.size(); ++i) {
    if (!testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, k.boxes[i].qmin, k.boxes[i].qmax)) continue;
    const Leaf& leaf = k.leaves[i];
    btScalar param = 1.0f;
    if (!btRayAabb2(from, inv, sign, leaf.bounds, param, 0.0f, lambdaMax)) continue;
    btVector3 triangle[3] = {leaf.v[0], leaf.v[1], leaf.v[2]};
    hit.processTriangle(triangle, leaf.part, leaf.index);
  }
}

MeshKeep& WheelRays::Impl::Keep(const Candidate& c, const btVector3& lo, const btVector3& hi, float keep) {
  const uint64_t version = world->mStaticVersion;
  const uint64_t step = world->StepCount();
  MeshKeep* reuse = nullptr;
  for (MeshKeep& k : meshes) {
    if (k.object == c.object && k.version == version) {
      k.lastUsed = step;
      if (Inside(lo, hi, k.lo, k.hi)) return k;
      reuse = &k;
      break;
    }
  }
  if (!reuse) {
    // An entry of a rebuilt mesh or one no ray used this step or the last.
    for (MeshKeep& k : meshes) {
      if (k.version != version || k.lastUsed + 1 < step) {
        reuse = &k;
        break;
      }
    }
  }
  if (!reuse) {
    reuse = &meshes.emplace_back();
    reuse->boxes.reserve(cLeafBudget);
    reuse->leaves.reserve(cLeafBudget);
  }
  if (reuse->object != c.object) reuse->margin = 1e30f;
  reuse->lastUsed = step;
  // Taken for the whole gathered box, so the set's other rays find them too.
  btVector3 takeLo = c.lo, takeHi = c.hi;
  takeLo.setMin(lo);
  takeHi.setMax(hi);
  Take(*reuse, c, takeLo, takeHi, keep);
  return *reuse;
}

void WheelRays::Impl::Take(MeshKeep& k, const Candidate& c, const btVector3& lo, const btVector3& hi, float keep) {
  ++walks;
  k.object = c.object;
  k.version = world->mStaticVersion;
  const float used = std::min(keep, k.margin);
  const btVector3 margin(used, used, used);
  k.lo = lo - margin;
  k.hi = hi + margin;
  k.boxes.clear();
  k.leaves.clear();
  btOptimizedBvh& bvh = *c.mesh->getOptimizedBvh();
  unsigned short qlo[3], qhi[3];
  bvh.quantizeWithClamp(qlo, k.lo, 0);
  bvh.quantizeWithClamp(qhi, k.hi, 1);
  const QuantizedNodeArray& nodes = bvh.getQuantizedNodeArray();
  if (nodes.size() == 0) return;
  // Stackless walk in node order: an internal node's escape index skips its subtree.
  const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  const btStridingMeshInterface& mesh = *c.mesh->getMeshInterface();
  const btVector3& scaling = mesh.getScaling();
  int lockedPart = -1;
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int vertexCount = 0, vertexStride = 0, indexStride = 0, faceCount = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  for (int i = 0; i < end;) {
    const btQuantizedBvhNode& n = nodes[i];
    const bool overlap = testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, n.m_quantizedAabbMin, n.m_quantizedAabbMax);
    if (!n.isLeafNode()) {
      i += overlap ? 1 : n.getEscapeIndex();
      continue;
    }
    ++i;
    if (!overlap) continue;
    const int part = n.getPartId();
    if (part != lockedPart) {
      if (lockedPart >= 0) mesh.unLockReadOnlyVertexBase(lockedPart);
      mesh.getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase, indexStride,
                                            faceCount, indexType, part);
      lockedPart = part;
    }
    LeafBox& box = k.boxes.emplace_back();
    Leaf& leaf = k.leaves.emplace_back();
    leaf.part = part;
    leaf.index = n.getTriangleIndex();
    for (int a = 0; a < 3; ++a) {
      box.qmin[a] = n.m_quantizedAabbMin[a];
      box.qmax[a] = n.m_quantizedAabbMax[a];
    }
    leaf.bounds[0] = bvh.unQuantize(box.qmin);
    leaf.bounds[1] = bvh.unQuantize(box.qmax);
    // The triangle as btBvhTriangleMeshShape's ray walk reads it.
    const unsigned char* face = indexBase + leaf.index * indexStride;
    for (int j = 2; j >= 0; --j) {
      const int vi = indexType == PHY_SHORT     ? reinterpret_cast<const unsigned short*>(face)[j]
                     : indexType == PHY_INTEGER ? static_cast<int>(reinterpret_cast<const unsigned int*>(face)[j])
                                                : reinterpret_cast<const unsigned char*>(face)[j];
      if (vertexType == PHY_FLOAT) {
        const auto* p = reinterpret_cast<const float*>(vertexBase + vi * vertexStride);
        leaf.v[j] = btVector3(p[0] * scaling.getX(), p[1] * scaling.getY(), p[2] * scaling.getZ());
      } else {
        const auto* p = reinterpret_cast<const double*>(vertexBase + vi * vertexStride);
        leaf.v[j] = btVector3(btScalar(p[0]) * scaling.getX(), btScalar(p[1]) * scaling.getY(),
                              btScalar(p[2]) * scaling.getZ());
      }
    }
  }
  if (lockedPart >= 0) mesh.unLockReadOnlyVertexBase(lockedPart);
  if (k.leaves.size() > cLeafBudget) k.margin = std::max(cMinKeep, 0.5f * used);
  else if (k.leaves.size() < cLeafBudget / 4) k.margin = 2.0f * used;
}

}  // namespace engine
