#pragma once
/*
 * Assets by path under the asset root: templates, data assets, scenes, and
 * whatever other modules register loaders for (meshes, textures, clips).
 * Each path is loaded once and shared; the database owns loaded assets and
 * assets created in code (mesh instances, material copies).
 *
 * The asset root is, in order: SetRoot(), $ROVAN_ASSET_DIR, the "assets"
 * folder next to the executable, then ./assets.
 *
 * Content made by the build (generated meshes, textures, terrains, the test
 * track scene, the UI font) lives in the build tree's assets/, a second root
 * searched for paths the main root does not have: $ROVAN_BUILD_ASSET_DIR, else
 * the nearest "assets" folder above the executable that holds
 * generated/manifest.json. AddRoot() adds more (tests).
 *
 * Resources ("Settings") are assets under "resources/": LoadResource returns
 * null without an error line when one is missing or of the wrong type.
 *
 * Every asset path, whoever names it (scenes, templates, settings, code), goes
 * through Resolve: it must be relative, take no ".." step and lead to a regular
 * file inside one of the roots (a link pointing out of them is refused), so a
 * data file cannot make the game read /etc/passwd or /dev/zero. A load that
 * failed is remembered: later requests for the path get null without another
 * error line or another read.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {

class Scene;
class SceneObject;
struct SceneEntry;

class AssetDatabase {
 public:
  using Loader = std::function<std::unique_ptr<Object>(const std::filesystem::path& file, std::string_view assetPath)>;

  AssetDatabase();
  ~AssetDatabase();

  void SetRoot(std::filesystem::path root);
  const std::filesystem::path& Root() const { return mRoot; }
  /// A further root searched, after the main one and those added before, for files the main root lacks.
  void AddRoot(std::filesystem::path root);
  const std::vector<std::filesystem::path>& ExtraRoots() const { return mExtraRoots; }
  /// The file under the first root that has it; under the main root when none does.
  std::filesystem::path FullPath(std::string_view assetPath) const;

  struct Resolved {
    std::filesystem::path file;  ///< The regular file under the first root that has it, else under the main root.
    std::string problem;         ///< Why the path is refused; empty when it may be read (or is simply missing).
  };
  /// Where an asset path leads, checked against the roots.
  Resolved Resolve(std::string_view assetPath) const;

  /// Loads (once) and returns the asset; null with an error line when missing or mistyped.
  Object* Load(std::string_view assetPath, const std::type_info& wanted);
  /// The same, but a refused path is not logged: its problem goes to `refusal` for the caller's own error line.
  Object* Load(std::string_view assetPath, const std::type_info& wanted, std::string* refusal);
  template <class T>
  T* Load(std::string_view assetPath) {
    return dynamic_cast<T*>(Load(assetPath, typeid(T)));
  }
  /// "resources/<name>.json"; silent when missing.
  Object* LoadResource(std::string_view name);
  template <class T>
  Ref<T> LoadResource(std::string_view name) {
    return Ref<T>(dynamic_cast<T*>(LoadResource(name)));
  }

  /// Takes ownership of an asset made in code.
  Object& Adopt(std::unique_ptr<Object> asset, std::string assetPath = {});
  template <class T, class... A>
  T& Create(A&&... args) {
    return static_cast<T&>(Adopt(std::make_unique<T>(std::forward<A>(args)...)));
  }
  /// Gives up ownership (destruction); null when the database does not own it.
  std::unique_ptr<Object> Forget(Object& asset);
  /// The path an asset was loaded from, or empty.
  std::string PathOf(const Object* asset) const;

  /// Loader for files with this extension (".mesh"); JSON assets are built in.
  void RegisterLoader(std::string extension, Loader loader);

  /// Lets a load context resolve asset references through this database (refused paths: one error line there).
  void Attach(LoadContext& ctx);

  /// Reads and parses a JSON file; false with an error line naming file, line and problem.
  bool ReadJson(std::string_view assetPath, Json& out, std::string* fileForErrors = nullptr) const;
  /// `progress` (optional) hears 0..1: the file read and parsed, then each root object built.
  bool LoadSceneInto(std::string_view assetPath, Scene& scene, const std::function<void(float)>& progress = {});
  /// "scenes/index.json": [{"name": "menu", "path": "scenes/menu.json"}, ...]
  bool ReadSceneList(std::vector<SceneEntry>& out);

 private:
  std::unique_ptr<Object> LoadJsonAsset(std::string_view assetPath, bool quiet);
  std::filesystem::path mRoot;
  std::vector<std::filesystem::path> mExtraRoots;
  std::map<std::string, Object*, std::less<>> mByPath;
  std::set<std::string, std::less<>> mFailed;  ///< Paths whose load failed.
  std::vector<std::unique_ptr<Object>> mOwned;
  std::map<std::string, Loader, std::less<>> mLoaders;
};

}  // namespace engine
