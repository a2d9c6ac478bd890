#pragma once
/*
 * Render meshes as physics mesh sources: the one place that knows both the
 * renderer's Mesh and the physics module's PhysicsMeshSource, so neither
 * module depends on the other.
 *
 * Used by MeshColliderSource (scene files) and by game code that builds a
 * collider from a generated or deformed mesh.
 */
#include <memory>

#include "engine/physics/MeshCollider.h"

namespace engine {

class Mesh;

/// The mesh's positions (local m) and triangle indices; subMesh < 0 takes all
/// submeshes, otherwise only that one. `version` is the mesh's version, so a
/// MeshCollider given a fresh source after an edit rebuilds. A non-readable
/// mesh or an out-of-range submesh gives null with an error naming the mesh.
std::shared_ptr<const PhysicsMeshSource> MakePhysicsMeshSource(const Mesh& mesh, int subMesh = -1);

/// As above, but shared: colliders of the same unchanged mesh and submesh (a
/// floor of identical tiles) get one source. Entries die with their last user.
std::shared_ptr<const PhysicsMeshSource> SharedPhysicsMeshSource(const Mesh& mesh, int subMesh = -1);

}  // namespace engine
