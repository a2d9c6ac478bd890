#pragma once
/*
 * The mesh component: which mesh a scene object's MeshRenderer draws.
 *
 * SharedMesh() is the mesh currently assigned, normally the asset, and is
 * what creation-time code reads. GetMesh() returns the object's own instance:
 * the first call clones the current mesh (readable flag included), assigns
 * the clone (so rendering uses it) and returns it; later calls return the same
 * clone, and SharedMesh() returns it too. The asset is never edited, so
 * denting one car leaves every other car's mesh as it was. The instance is
 * owned by the asset database and destroyed with the component.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/components/Mesh.h"

namespace engine {

class MeshFilter final : public Component {
 public:
  /// The assigned mesh (null when none, or when it was destroyed).
  Mesh* SharedMesh() const { return mMesh.Live(); }
  /// Assigns a mesh; an instance made earlier stops being used (and is destroyed).
  void SetSharedMesh(Ref<Mesh> mesh);
  /// The object's own instance, made on the first call (an empty readable mesh
  /// when nothing is assigned).
  Mesh* GetMesh();
  /// True once GetMesh() made the instance that is assigned now.
  bool HasInstance() const { return mInstance && mMesh == mInstance; }

  void OnDestroy() override;

  /// Bumped whenever any MeshFilter in the process changes which mesh it
  /// holds or is destroyed; renderers keep their resolved mesh while it stays.
  static uint64_t BindingSerial() { return sBindingSerial; }

  template <class B>
  static void Reflect(B& b) {
    Component::Reflect(b);
    b.Field("Mesh", &MeshFilter::mMesh);
  }

 private:
  void DropInstance();
  static void Rebound() { ++sBindingSerial; }
  static inline uint64_t sBindingSerial = 1;
  Ref<Mesh> mMesh;
  Ref<Mesh> mInstance;
};

}  // namespace engine
