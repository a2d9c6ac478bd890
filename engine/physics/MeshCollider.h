#pragma once
/*
 * Colliders made from mesh data, and the terrain heightfield collider.
 *
 * PhysicsMeshSource is the plain vertex/index data a MeshCollider reads; the
 * renderer's mesh asset fills one (positions and triangle indices, local
 * space) and bumps `version` whenever it edits the data. A MeshCollider
 * rebuilds its shape when a different source is assigned (null included) or
 * the source's version changed; assigning the same unchanged source is a no-op.
 *
 * Convex mesh colliders (required on dynamic bodies) are the convex hull of a
 * reduced point set (Bullet's hull reduction, at most ~42 points, computed
 * once per source, version and scale and kept in the source), framed at
 * the centre of the points' box: a body shares out its mass and centre by
 * that frame, so a panel whose mesh hangs off its origin (a door hinged at
 * its front edge) weighs where its metal is. Concave
 * ones are triangle meshes with internal-edge information, for static level
 * geometry; a concave mesh on a body is left out of it with an error.
 *
 * TerrainData (engine/core) holds heights and painted-layer weights;
 * TerrainCollider builds a heightfield from it with the object's origin at the
 * terrain's min corner. Scene files name a terrain asset ("Terrain"); code
 * may assign data directly with SetData, which takes precedence.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TerrainAsset.h"
#include "engine/core/TerrainData.h"
#include "engine/physics/Collider.h"

namespace engine {

struct PhysicsMeshSource {
  std::string name;
  std::vector<Vector3> positions;  ///< Local space (m).
  std::vector<uint32_t> indices;   ///< Triangle list; 3 per triangle.
  uint64_t version = 0;            ///< Bumped by the owner on every edit.

  /// The reduced convex hull a convex MeshCollider last built from these
  /// positions, kept with the source so every collider sharing it (the same
  /// panel on a fleet of cars) reuses the points instead of running the hull
  /// reduction again. Keyed by the scale and by a hash of the positions, so
  /// an edit made without bumping `version` (or in a copy) is still seen.
  struct ConvexHull {
    bool built = false;
    uint64_t hash = 0;             ///< Of the positions' bits and count.
    Vector3 scale{0.0f};
    Vector3 centre{0.0f};          ///< Centre of the scaled points' box (m).
    std::vector<Vector3> points;   ///< Hull points, scaled, relative to centre.
  };
  mutable ConvexHull hull;
};

class MeshCollider : public Collider {
 public:
  const std::shared_ptr<const PhysicsMeshSource>& Mesh() const { return mMesh; }
  void SetMesh(std::shared_ptr<const PhysicsMeshSource> mesh);
  bool Convex() const { return mConvex; }
  void SetConvex(bool convex);
  /// Builds the convex hull a convex collider's shape needs at its object's
  /// current scale into the source now (nothing when it is concave, has no
  /// mesh, or the hull is already there), so that putting the collider into
  /// the world later (a panel coming loose) costs no hull reduction.
  void PrepareShape() const;

  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Convex", &MeshCollider::mConvex);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;
  Vector3 ShapeOffset(const Vector3& scale) const override;
  bool StaticOnly() const override { return !mConvex; }

 private:
  std::shared_ptr<const PhysicsMeshSource> mMesh;
  uint64_t mBuiltVersion = 0;
  Vector3 mHullCentre{0.0f};  ///< Box centre of the built hull's points (scaled, m); 0 for concave.
  bool mConvex = false;
};

class TerrainCollider : public Collider {
 public:
  /// The data set in code, else the terrain asset's, else null.
  const std::shared_ptr<const TerrainData>& Data() const;
  void SetData(std::shared_ptr<const TerrainData> data);
  const Ref<TerrainAsset>& Terrain() const { return mTerrain; }
  void SetTerrain(Ref<TerrainAsset> terrain);

  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Terrain", &TerrainCollider::mTerrain);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;
  bool StaticOnly() const override { return true; }
  Vector3 ShapeOffset(const Vector3& scale) const override;

 private:
  std::shared_ptr<const TerrainData> mData;
  Ref<TerrainAsset> mTerrain;
};

}  // namespace engine
