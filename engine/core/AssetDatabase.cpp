/*
 * Turns asset paths into live objects and keeps them. A request goes through Load: first the
 * objects already in mByPath, then the remembered failures, then Resolve to find and check the
 * file, then a registered loader or LoadJsonAsset, and at last Adopt, which stores the result.
 * Loading is re-entrant: Attach points the field references of a data asset back at Load, so one
 * asset can pull in others before it is stored itself. mOwned holds the objects and mByPath only
 * raw pointers to them, so Adopt and Forget change the two together.
 */
#include "engine/core/AssetDatabase.h"

#include "engine/core/JsonParse.h"

#include <unistd.h>

#include <cstdlib>
#include <algorithm>

#include "engine/core/DataAsset.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/TerrainAsset.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// Climbs from the executable's folder and takes the nearest one holding assets/scenes/index.json:
// for /w/build/bin/game it tries /w/build/bin, /w/build, then /w, and stops before "/". An empty
// environment variable counts as unset.
fs::path DefaultRoot() {
  if (const char* env = std::getenv("ROVAN_ASSET_DIR"); env && *env) return fs::path(env);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (fs::exists(dir / "assets" / "scenes" / "index.json", ec)) return dir / "assets";
    }
  }
  // Relative, so it depends on the working directory at the time a file is opened.
  return fs::path("assets");
}

/// True when `p` is `root` or lies below it (both canonical).
bool IsInside(const fs::path& p, const fs::path& root) {
  // Compares whole path parts, not characters: with root /a/b, the path /a/b/c is inside, but
  // /a/bc is not, because "bc" differs from "b". A path shorter than the root runs out of parts
  // and is outside.
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

// The same climb as DefaultRoot with another marker file. An empty result means there is no build
// root, and the constructor then adds none.
fs::path DefaultBuildRoot() {
  if (const char* env = std::getenv("ROVAN_BUILD_ASSET_DIR"); env && *env) return fs::path(env);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (fs::exists(dir / "assets" / "generated" / "manifest.json", ec)) return dir / "assets";
  }
  return {};
}
}  // namespace

void FormatValue(std::string& out, const DataAsset& a) { out.append(a.Name()); }

AssetDatabase::AssetDatabase() : mRoot(DefaultRoot()) {
  if (fs::path build = DefaultBuildRoot(); !build.empty()) mExtraRoots.push_back(std::move(build));
  RegisterLoader(".terrain", [](const fs::path& file, std::string_view) -> std::unique_ptr<Object> {
    return LoadTerrainFile(file);
  });
}
AssetDatabase::~AssetDatabase() {
  // The raw pointers go before the objects they point to, so the map holds no dangling entry while
  // mOwned is emptied.
  mByPath.clear();
  mOwned.clear();
}

// Replaces the main root only: extra roots stay, and so do assets already loaded and failures
// already remembered under the old root.
void AssetDatabase::SetRoot(fs::path root) { mRoot = std::move(root); }

void AssetDatabase::AddRoot(fs::path root) { mExtraRoots.push_back(std::move(root)); }

// A plain lookup by existence; the refusal rules are applied in Resolve, not here.
fs::path AssetDatabase::FullPath(std::string_view assetPath) const {
  fs::path main = mRoot / fs::path(assetPath);
  // With a single root the answer is the same whether the file exists or not, so the disk is not
  // asked.
  if (mExtraRoots.empty()) return main;
  std::error_code ec;
  if (fs::exists(main, ec)) return main;
  for (const fs::path& root : mExtraRoots) {
    fs::path other = root / fs::path(assetPath);
    if (fs::exists(other, ec)) return other;
  }
  return main;
}

AssetDatabase::Resolved AssetDatabase::Resolve(std::string_view assetPath) const {
  Resolved r;
  // The answer for a path that no root has: a file name for the error message, with no problem
  // set. A missing file is thus not a refusal; it shows up when the file is read.
  r.file = mRoot / fs::path(assetPath);
  if (assetPath.empty()) {
    r.problem = "is empty";
    return r;
  }
  // The system's file calls end a name at the first NUL, so the name checked here and the file
  // opened would differ.
  if (assetPath.find('\0') != std::string_view::npos) {
    r.problem = "holds a NUL character";
    return r;
  }
  const fs::path rel(assetPath);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
    r.problem = "is absolute (asset paths are relative to the asset folder)";
    return r;
  }
  // Refused by its text, before the disk is touched, even where the step would stay inside:
  // "a/../b.json" is turned down too.
  for (const fs::path& part : rel) {
    if (part == "..") {
      r.problem = "leads outside the asset folders";
      return r;
    }
  }
  std::error_code ec;
  // True means this root has an entry of that name, good or bad, and the search ends. A refused
  // entry in the main root is therefore not replaced by a good one in a later root.
  auto tryRoot = [&](const fs::path& root) -> bool {
    const fs::path candidate = root / rel;
    // symlink_status looks at the link itself, so a dangling link counts as present and gets its
    // own problem below instead of passing as missing.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return false;
    r.file = candidate;
    // A link may point anywhere: what counts is where it ends up.
    const fs::path target = fs::canonical(candidate, ec);
    if (ec) {
      r.problem = "is a link that leads nowhere";
      return true;
    }
    // The target may lie in any of the roots, not just the one searched: a link in the main root
    // to a file in the build root is accepted.
    bool inside = IsInside(target, fs::weakly_canonical(mRoot, ec));
    for (const fs::path& base : mExtraRoots) inside = inside || IsInside(target, fs::weakly_canonical(base, ec));
    if (!inside) r.problem = "leads outside the asset folders";
    else if (!fs::is_regular_file(target, ec)) r.problem = "is not a regular file";
    return true;
  };
  if (tryRoot(mRoot)) return r;
  for (const fs::path& root : mExtraRoots)
    if (tryRoot(root)) return r;
  return r;
}

void AssetDatabase::Attach(LoadContext& ctx) {
  // Both functions capture this database, so it must outlive the use of the context.
  ctx.assetLoader = [this](std::string_view p, const std::type_info& t) { return Load(p, t); };
  // A path already loaded passed Resolve when it was loaded, and the loader
  // answers it from memory without touching the file again: checking it once
  // more would cost a canonical() walk (a readlink per path part) for every
  // reference, thousands in a city scene.
  ctx.assetPathCheck = [this](std::string_view p) {
    if (auto it = mByPath.find(p); it != mByPath.end() && it->second->IsAlive()) return std::string();
    return Resolve(p).problem;
  };
}

// `fileForErrors` is set on failure too: to the asset path when it is refused, otherwise to the
// full file name.
bool AssetDatabase::ReadJson(std::string_view assetPath, Json& out, std::string* fileForErrors) const {
  const Resolved resolved = Resolve(assetPath);
  const fs::path& full = resolved.file;
  if (!resolved.problem.empty()) {
    if (fileForErrors) *fileForErrors = std::string(assetPath);
    Log::Error("{0}: asset path {1}", assetPath, resolved.problem);
    return false;
  }
  if (fileForErrors) *fileForErrors = full.string();
  std::string text, problem;
  if (!ReadFileCapped(full, cMaxJsonFileBytes, text, problem)) {
    Log::Error("{0}: {1}", full.string(), problem);
    return false;
  }
  if (const JsonParseResult r = ParseJson(text, full.string(), out); !r.ok) {
    Log::Error("{0}", r.error);
    return false;
  }
  return true;
}

std::unique_ptr<Object> AssetDatabase::LoadJsonAsset(std::string_view assetPath, bool quiet) {
  Json j;
  std::string file;
  // Quiet covers only a file that is not there. One that exists but does not parse is still
  // reported.
  if (quiet && !fs::exists(Resolve(assetPath).file)) return nullptr;
  if (!ReadJson(assetPath, j, &file)) return nullptr;
  if (!j.is_object()) {
    Log::Error("{0}: expected a JSON object at the top level", file);
    return nullptr;
  }
  // Tested before "type", so a file with both keys becomes a template. SceneFile::Load takes an
  // array of objects, hence the array of one; with no scene given, the built root comes back
  // through `roots`.
  if (j.contains("template")) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    SceneFile::Load(Json::array({j["template"]}), file, *this, nullptr, &roots);
    if (roots.empty()) return nullptr;
    return std::make_unique<Template>(std::move(roots.front()));
  }
  if (j.contains("type")) {
    if (!j["type"].is_string()) {
      Log::Error("{0}: type: expected a type name", file);
      return nullptr;
    }
    const std::string typeName = j["type"].get<std::string>();
    const DataAssetType* type = DataAssetRegistry::Find(typeName);
    if (!type) {
      Log::Error("{0}: type: unknown data asset type \"{1}\"", file, typeName);
      return nullptr;
    }
    std::unique_ptr<DataAsset> asset(type->create());
    asset->mTypeName = typeName;
    // The asset is named after its file: "cars/red.json" gives "red".
    asset->SetName(fs::path(assetPath).stem().string());
    LoadContext ctx;
    ctx.file = file;
    Attach(ctx);
    // An unknown key is reported, but the asset is still built.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && it.key() != "fields") ctx.Error(it.key(), "unknown key of a data asset");
    if (j.contains("fields")) LoadFields(type->fields, type->self(asset.get()), j["fields"], ctx, typeName);
    return asset;
  }
  Log::Error("{0}: expected \"template\" or \"type\" at the top level", file);
  return nullptr;
}

Object* AssetDatabase::Load(std::string_view assetPath, const std::type_info& wanted) {
  return Load(assetPath, wanted, nullptr);
}

// A first refusal is either written to `refusal` or logged, not both. Later requests for that path
// stop at mFailed and leave `refusal` untouched.
Object* AssetDatabase::Load(std::string_view assetPath, const std::type_info& wanted, std::string* refusal) {
  if (auto it = mByPath.find(assetPath); it != mByPath.end()) {
    if (it->second->IsAlive()) return it->second;
    // The object is no longer alive, so its entry goes and the path is loaded anew.
    mByPath.erase(it);
  }
  if (mFailed.find(assetPath) != mFailed.end()) return nullptr;
  std::unique_ptr<Object> asset;
  const Resolved resolved = Resolve(assetPath);
  // The extension keeps its dot, as in ".terrain", and must match the registered key exactly, case
  // included. Registered loaders are asked first, so one registered for ".json" would take over
  // from the built-in reader.
  const std::string ext = fs::path(assetPath).extension().string();
  if (!resolved.problem.empty()) {
    if (refusal) *refusal = "asset path \"" + std::string(assetPath) + "\" " + resolved.problem;
    else Log::Error("{0}: asset path {1}", assetPath, resolved.problem);
  } else if (auto loader = mLoaders.find(ext); loader != mLoaders.end()) {
    asset = loader->second(resolved.file, assetPath);
  } else if (ext == ".json") {
    asset = LoadJsonAsset(assetPath, false);
  } else {
    Log::Error("{0}: no loader for files of type \"{1}\"", resolved.file.string(), ext);
  }
  (void)wanted;
  if (!asset) {
    // Loading may have loaded (and failed) other assets: look the place up again.
    mFailed.emplace(assetPath);
    return nullptr;
  }
  return &Adopt(std::move(asset), std::string(assetPath));
}

// The name "audio" leads to "resources/audio.json". mFailed is neither read nor filled for that
// path, so a missing resource is looked for on disk again at each call.
Object* AssetDatabase::LoadResource(std::string_view name) {
  const std::string path = "resources/" + std::string(name) + ".json";
  if (auto it = mByPath.find(path); it != mByPath.end() && it->second->IsAlive()) return it->second;
  auto asset = LoadJsonAsset(path, true);
  if (!asset) {
    Log::Debug("Resource \"{0}\" not found", name);
    return nullptr;
  }
  return &Adopt(std::move(asset), path);
}

Object& AssetDatabase::Adopt(std::unique_ptr<Object> asset, std::string assetPath) {
  Object& ref = *asset;
  // An existing entry for the path is redirected to the new object, while the old one stays in
  // mOwned. Without a path the asset is owned but cannot be found by Load.
  if (!assetPath.empty()) mByPath[std::move(assetPath)] = &ref;
  mOwned.push_back(std::move(asset));
  return ref;
}

std::unique_ptr<Object> AssetDatabase::Forget(Object& asset) {
  // Goes through the whole map, since the entries are keyed by path and not by object. Once they
  // are gone, the next Load of the path reads the file again.
  for (auto it = mByPath.begin(); it != mByPath.end();) {
    it = it->second == &asset ? mByPath.erase(it) : std::next(it);
  }
  for (auto it = mOwned.begin(); it != mOwned.end(); ++it) {
    if (it->get() == &asset) {
      auto owned = std::move(*it);
      mOwned.erase(it);
      return owned;
    }
  }
  return nullptr;
}

// A linear search over all loaded paths.
std::string AssetDatabase::PathOf(const Object* asset) const {
  for (const auto& [path, o] : mByPath)
    if (o == asset) return path;
  return {};
}

// A second loader for the same extension replaces the first, including the ".terrain" one set in
// the constructor.
void AssetDatabase::RegisterLoader(std::string extension, Loader loader) { mLoaders[std::move(extension)] = std::move(loader); }

// Each false return comes before SceneFile::Load, so the scene has not been touched by then.
bool AssetDatabase::LoadSceneInto(std::string_view assetPath, Scene& scene, const std::function<void(float)>& progress) {
  Json j;
  std::string file;
  if (!ReadJson(assetPath, j, &file)) return false;
  if (!j.is_object() || !j.contains("objects")) {
    Log::Error("{0}: expected an object with an \"objects\" array", file);
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "objects" && it.key() != "name") Log::Error("{0}: {1}: unknown key of a scene file", file, it.key());
  // Reading and parsing is about a fifth of a load; building the objects the rest.
  constexpr float cParsedShare = 0.2f;
  if (progress) progress(cParsedShare);
  // Maps the builder's 0..1 onto the rest of the bar: half of the objects built gives 0.2 + 0.8 *
  // 0.5 = 0.6.
  const std::function<void(float)> built = [&progress](float share) {
    if (progress) progress(cParsedShare + (1.0f - cParsedShare) * share);
  };
  SceneFile::Load(j["objects"], file, *this, &scene, nullptr, &built);
  return true;
}

// Appends to `out` without clearing it. A malformed entry is logged with its index and skipped,
// and the rest of the list still counts.
bool AssetDatabase::ReadSceneList(std::vector<SceneEntry>& out) {
  Json j;
  std::string file;
  if (!ReadJson("scenes/index.json", j, &file)) return false;
  if (!j.is_array()) {
    Log::Error("{0}: expected an array of {{\"name\", \"path\"}} entries", file);
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") ||
        !e["path"].is_string()) {
      Log::Error("{0}: [{1}]: expected {{\"name\": ..., \"path\": ...}}", file, i);
      continue;
    }
    out.push_back({e["name"].get<std::string>(), e["path"].get<std::string>(), {}});
  }
  return true;
}

}  // namespace engine
