#pragma once
/*
 * Shared writing side of the scene generators (trackgen, citygen, shellgen):
 * text files, meshes and material assets under one output root, each tool in
 * its own subfolder, with failures printed as "<tool>: <problem>" and counted
 * so the tool can exit non-zero. Also the small JSON builders every scene file
 * uses (vectors, object references, objects, drawn meshes, box colliders).
 */
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace engine::content {

struct SceneWriter {
  std::filesystem::path root;  // the generated-assets folder ("assets/generated" by default)
  std::string folder;          // this tool's subfolder for meshes and materials ("track", "city", ...)
  std::string tool;            // prefix of error messages
  int errors = 0;

  /// Prints "<tool>: <message>" to stderr and counts it.
  void Fail(const std::string& message);
  /// Writes text to root/relative, creating folders; false (and counted) when it cannot.
  bool Text(const std::string& relative, const std::string& text);
  /// Writes folder/meshes/<name>.mesh and returns its asset path ("generated/...").
  std::string Mesh(const MeshData& mesh, const std::string& name);
  /// Writes folder/materials/<name>.json as a Material data asset and returns its asset path.
  std::string Material(const std::string& name, nlohmann::json fields);
};

/// Asset path of a generated texture.
std::string Texture(const char* name);
nlohmann::json Vec(float x, float y, float z);
nlohmann::json Vec(const Vector3& v);
/// Reference to the scene object or component with this id.
nlohmann::json Ref(int id);
/// A scene object; components are left out when there are none.
nlohmann::json Obj(const std::string& name, nlohmann::json position, nlohmann::json components = nlohmann::json::array());
nlohmann::json Obj(const std::string& name, const Vector3& position, nlohmann::json components = nlohmann::json::array());
/// MeshFilter and MeshRenderer; materials is one asset path or an array of them (one per submesh).
nlohmann::json Drawn(const std::string& mesh, nlohmann::json materials, bool castShadows = true);
nlohmann::json BoxCollider(const Vector3& size, const Vector3& centre, bool trigger = false);
/// The replay's trackside camera points: a "Replay Cameras" group of empty
/// objects named "Replay Camera" at these world positions.
nlohmann::json ReplayCameras(const std::vector<Vector3>& points);

}  // namespace engine::content
