#pragma once
/*
 * The mesh component of an object as damage code sees it: the shared (asset)
 * mesh the object shows, in the mesh's local coordinates. DamageableObject
 * measures its centre from it; the deformation code will read and write the
 * instance mesh through the same component.
 *
 * A component class implements this interface alongside its component base;
 * same-object lookups match interfaces, so GetComponent<ISharedMeshSource>()
 * finds it. The renderer's mesh component is expected to provide it (or be
 * wrapped by a thin adapter) once it exists.
 */
#include <memory>

#include "engine/render/MeshData.h"

namespace Rovan {

class ISharedMeshSource {
 public:
  virtual ~ISharedMeshSource() = default;
  /// The asset mesh; may be null (no mesh assigned).
  virtual std::shared_ptr<const engine::MeshData> SharedMesh() const = 0;
};

}  // namespace Rovan
