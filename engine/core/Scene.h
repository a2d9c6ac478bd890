#pragma once
/*
 * A scene: the root objects of one level (or of the persistent pseudo-scene
 * that holds objects kept across loads). Scenes are owned by the Runtime;
 * loading one replaces the active scene at the end of the frame.
 */
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class SceneObject;

class Scene {
 public:
  Scene(Runtime& runtime, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return mName; }
  /// Position in the build's scene list; -1 for scenes made in code.
  int BuildIndex() const { return mBuildIndex; }
  Runtime& GetRuntime() const { return mRuntime; }
  /// False while its objects are being built (before creation calls run).
  bool IsLive() const { return mLive; }

  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return mRoots; }
  /// A new active root object of this scene.
  SceneObject& CreateObject(std::string name = "New Object");

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Runtime;
  friend class SceneFile;
  friend struct SceneFileBuilder;
  friend class ObjectCloner;
  friend struct Lifecycle;
  Runtime& mRuntime;
  std::string mName;
  int mBuildIndex;
  bool mLive = true;
  std::vector<std::unique_ptr<SceneObject>> mRoots;
};

}  // namespace engine
