/*
 * Gives a caller one camera to drive, trying three sources in turn: the current main camera, a
 * tagged one that may be inactive, and a new one instantiated from a template.
 */
#include "game/player/MainCamera.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/render/components/Camera.h"
#include "game/core/B.h"
#include "game/core/ResourcesSettings.h"

namespace Rovan {

namespace {
constexpr const char* cDefaultMainCamera = "templates/MainCamera.json";
}  // namespace

engine::Camera* FindOrMakeMainCamera(engine::Runtime& rt, bool* made) {
  // Cleared first, so every return except the last reports false.
  if (made) *made = false;
  if (engine::Camera* camera = engine::Camera::Main(rt)) return camera;
  for (engine::Camera* c : rt.FindObjectsOfType<engine::Camera>(engine::Inactive::Include)) {
    if (c->Owner().CompareTag(engine::Camera::cMainCameraTag)) return c;
  }
  const ResourcesSettings* resources = B::ResourcesSettings();
  const engine::Template* tmpl = resources ? resources->VelanMainCamera.Live() : nullptr;
  // Tried only when the settings are absent or their template is not alive.
  if (!tmpl) tmpl = rt.Assets().Load<engine::Template>(cDefaultMainCamera);
  engine::SceneObject* object = tmpl ? engine::Instantiate(*tmpl) : nullptr;
  engine::Camera* camera = object ? object->GetComponentInChildren<engine::Camera>(engine::Inactive::Include) : nullptr;
  if (!camera) return nullptr;
  // The tag lets a later call find this camera instead of instantiating another.
  camera->Owner().SetTag(engine::Camera::cMainCameraTag);
  if (made) *made = true;
  return camera;
}

}  // namespace Rovan
