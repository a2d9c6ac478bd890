#pragma once
/*
 * Gives the MeshCollider on its object the triangles of the MeshFilter's mesh
 * on the same object: the scene-file way to make static level geometry
 * collide exactly where it is drawn.
 *
 *   {"type": "MeshFilter", "fields": {"Mesh": "generated/track/meshes/tile.mesh"}},
 *   {"type": "MeshCollider"},
 *   {"type": "MeshColliderSource", "fields": {"SubMesh": 0}}
 *
 * The assignment happens in the creation call (the collider may already be in
 * the world without a shape; it rebuilds). Identical meshes share one source.
 * A missing MeshFilter, MeshCollider or mesh is an error naming the object.
 * Later edits of the mesh are not followed: call Apply() after deforming it.
 */
#include "engine/core/Component.h"

namespace engine {

class MeshColliderSource final : public Component {
 public:
  /// Submesh whose triangles collide; -1 for all (painted lines in submesh 1 usually stay out).
  int SubMesh() const { return mSubMesh; }
  void SetSubMesh(int subMesh) { mSubMesh = subMesh; }

  /// Copies the mesh into the collider now; false (with an error) when either is missing.
  bool Apply();

  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    Component::Reflect(b);
    b.Field("SubMesh", &MeshColliderSource::mSubMesh);
  }

 private:
  int mSubMesh = -1;
};

}  // namespace engine
