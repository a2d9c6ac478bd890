/*
 * Writes generated assets to disk and builds the JSON that refers to them. Mesh and Material save
 * under the tool's folder and hand back an asset path, which Drawn puts into a renderer's
 * components and Obj attaches to a scene object. Failed writes go through Fail and add to the
 * shared error count, so generation carries on after one.
 */
#include "tools/content/SceneWriter.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "tools/content/MeshFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace engine::content {

void SceneWriter::Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool.c_str(), message.c_str());
  ++errors;
}

bool SceneWriter::Text(const std::string& relative, const std::string& text) {
  const fs::path path = root / relative;
  // The error code is not examined: if the folder is missing, opening the file below fails and
  // reports it.
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Binary mode keeps "\n" as one byte on every platform.
  std::ofstream f(path, std::ios::binary);
  if (!f || !(f << text)) {
    Fail(path.string() + ": cannot write");
    return false;
  }
  return true;
}

std::string SceneWriter::Mesh(const MeshData& mesh, const std::string& name) {
  const std::string relative = folder + "/meshes/" + name + ".mesh";
  std::error_code ec;
  fs::create_directories(root / folder / "meshes", ec);
  std::string error;
  if (!WriteMeshFile(mesh, (root / relative).string(), error)) Fail(error);
  // Returned even after a failed write, so callers must check errors, not the path.
  return "generated/" + relative;
}

std::string SceneWriter::Material(const std::string& name, json fields) {
  const std::string relative = folder + "/materials/" + name + ".json";
  Text(relative, json{{"type", "Material"}, {"fields", std::move(fields)}}.dump(2) + "\n");
  return "generated/" + relative;
}

std::string Texture(const char* name) { return std::string("generated/textures/") + name + ".png"; }

json Vec(float x, float y, float z) { return json::array({x, y, z}); }
json Vec(const Vector3& v) { return Vec(v.x, v.y, v.z); }
json Ref(int id) { return {{"ref", id}}; }

json Obj(const std::string& name, json position, json components) {
  json o = {{"name", name}, {"position", std::move(position)}};
  if (!components.empty()) o["components"] = std::move(components);
  return o;
}
json Obj(const std::string& name, const Vector3& position, json components) {
  return Obj(name, Vec(position), std::move(components));
}

json Drawn(const std::string& mesh, json materials, bool castShadows) {
  // A single path "a.json" becomes ["a.json"], so Materials is an array either way.
  if (!materials.is_array()) materials = json::array({materials});
  return json::array({{{"type", "MeshFilter"}, {"fields", {{"Mesh", mesh}}}},
                      {{"type", "MeshRenderer"}, {"fields", {{"Materials", materials}, {"CastShadows", castShadows}}}}});
}

json BoxCollider(const Vector3& size, const Vector3& centre, bool trigger) {
  json f = {{"Size", Vec(size)}, {"Center", Vec(centre)}};
  if (trigger) f["IsTrigger"] = true;
  return {{"type", "BoxCollider"}, {"fields", f}};
}

json ReplayCameras(const std::vector<Vector3>& points) {
  // Starts as an array so that no points gives [] and not null.
  json children = json::array();
  for (const Vector3& p : points) children.push_back(Obj("Replay Camera", p));
  return {{"name", "Replay Cameras"}, {"children", std::move(children)}};
}

}  // namespace engine::content
