#pragma once
/*
 * A scene chosen in the editor: the editor's reference to the scene file and
 * the scene name that the game loads. Used by the menu to name the level.
 */
#include <string>

namespace Rovan {

struct SceneField {
  /// Asset path of the scene file; only the editor reads it.
  std::string SceneAsset;
  /// Name in the build's scene list.
  std::string SceneName;

  operator const std::string&() const { return SceneName; }

  template <class B>
  static void Reflect(B& b) {
    b.Field("SceneAsset", &SceneField::SceneAsset);
    b.Field("SceneName", &SceneField::SceneName);
  }
};

}  // namespace Rovan
