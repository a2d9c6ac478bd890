#pragma once
/*
 * A template asset: an object tree stored outside every scene (a car, the
 * player rig, an effect). Its objects get no lifecycle calls and are never
 * found by scene queries, but their fields and types are readable.
 * Instantiate() copies it into a scene.
 */
#include <memory>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

class Template final : public Object {
 public:
  explicit Template(std::unique_ptr<SceneObject> root);
  ~Template() override;

  SceneObject& Root() const { return *mRoot; }

 private:
  std::unique_ptr<SceneObject> mRoot;
};

}  // namespace engine
