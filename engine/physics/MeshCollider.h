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
 * reduced point set (Bullet's hull reduction, at most ~42 points). Concave
 * ones are triangle meshes with internal-edge information, for static level
 * geometry; a concave mesh on a body is left out of it with an error.
 *
 * TerrainData holds heights and painted-layer weights; TerrainCollider builds a
 * heightfield from it with the object's origin at the terrain's min corner.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

struct PhysicsMeshSource {
  std::string name;
  std::vector<Vector3> positions;  ///< Local space (m).
  std::vector<uint32_t> indices;   ///< Triangle list; 3 per triangle.
  uint64_t version = 0;            ///< Bumped by the owner on every edit.
};

class MeshCollider : public Collider {
 public:
  const std::shared_ptr<const PhysicsMeshSource>& Mesh() const { return mMesh; }
  void SetMesh(std::shared_ptr<const PhysicsMeshSource> mesh);
  bool Convex() const { return mConvex; }
  void SetConvex(bool convex);

  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Convex", &MeshCollider::mConvex);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;
  bool StaticOnly() const override { return !mConvex; }

 private:
  std::shared_ptr<const PhysicsMeshSource> mMesh;
  uint64_t mBuiltVersion = 0;
  bool mConvex = false;
};

/// Heights and painted-layer weights of a terrain.
class TerrainData {
 public:
  /// Samples per side of the square heightmap (>= 2).
  int Resolution() const { return mResolution; }
  /// World size (m): x and z extents, y the height of a sample of 1.
  Vector3 Size() const { return mSize; }
  /// Resizes to resolution^2 samples (all 0) and sets the size; bad values keep the old ones.
  void SetResolution(int resolution);
  void SetSize(const Vector3& size);
  /// Normalised height 0..1 at sample (x, z), row-major by z.
  float Height(int x, int z) const;
  void SetHeight(int x, int z, float normalised);
  const std::vector<float>& Heights() const { return mHeights; }
  /// Metres above the object's origin at a sample.
  float WorldHeight(int x, int z) const { return Height(x, z) * mSize.y; }

  // --- Painted layers ---
  int AlphamapWidth() const { return mAlphaWidth; }
  int AlphamapHeight() const { return mAlphaHeight; }
  int AlphamapLayers() const { return mAlphaLayers; }
  void SetAlphamapSize(int width, int height, int layers);
  /// Weight of a layer at a cell, 0..1 (the layers of a cell sum to 1 when painted).
  float Weight(int x, int y, int layer) const;
  void SetWeight(int x, int y, int layer, float weight);

  uint64_t Version() const { return mVersion; }

 private:
  int mResolution = 2;
  Vector3 mSize{1.0f};
  std::vector<float> mHeights = std::vector<float>(4, 0.0f);
  int mAlphaWidth = 0, mAlphaHeight = 0, mAlphaLayers = 0;
  std::vector<float> mWeights;
  uint64_t mVersion = 0;
};

class TerrainCollider : public Collider {
 public:
  const std::shared_ptr<const TerrainData>& Data() const { return mData; }
  void SetData(std::shared_ptr<const TerrainData> data);

  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;
  bool StaticOnly() const override { return true; }
  Vector3 ShapeOffset(const Vector3& scale) const override;

 private:
  std::shared_ptr<const TerrainData> mData;
};

}  // namespace engine
