#pragma once
/*
 * Reading and writing object trees as JSON (scenes and templates); the format
 * is described in docs/data-format.md.
 *
 * Loading never throws and never stops at the first problem: every error line
 * names the file, the object path and the key, and the loader goes on with
 * defaults (an unknown component type is skipped, a bad field keeps its
 * default, an unresolved reference stays empty).
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class AssetDatabase;
class Scene;
class SceneObject;

class SceneFile {
 public:
  /// Builds the trees of `objects` (a JSON array) as roots of `scene`, or as
  /// scene-less trees when scene is null. Returns the number of errors.
  /// `progress`, when given, hears the share of root objects built (0..1) after each one.
  static int Load(const Json& objects, const std::string& file, AssetDatabase& assets, Scene* scene,
                  std::vector<std::unique_ptr<SceneObject>>* sceneless,
                  const std::function<void(float)>* progress = nullptr);
  /// Writes the trees with fresh local ids (references inside them become {"ref": id}).
  static Json Save(const std::vector<const SceneObject*>& roots, const AssetDatabase* assets);
};

}  // namespace engine
