#pragma once
/*
 * Loading and saving the renderer's asset files, and the built-in assets.
 *
 * RegisterRenderAssets(db) adds the ".mesh" and ".png" loaders to an asset
 * database and adopts the built-in assets under fixed paths:
 *   builtin/cube.mesh, builtin/plane.mesh, builtin/sphere.mesh  (see Primitives.h)
 *   builtin/default_material.json                               (white, lit)
 * RenderSystem::Of() calls it once per runtime; tests that load scenes
 * before making a render system call it themselves (a second call adopts
 * fresh built-ins under the same paths; earlier ones stay valid). Material files are data assets
 * ({"type": "Material", ...}), loaded by the database's JSON path once
 * RegisterRenderTypes() has run.
 *
 * Mesh files (".mesh") are either the binary format below or, when the first
 * non-blank byte is '{', JSON; both are described in docs/data-format.md.
 *
 *   binary, little-endian:
 *     char[4] "RVMS"; u32 version (1); u32 flags (bit 0 readable, bit 1 normals,
 *     bit 2 uvs, bit 3 colours); u32 vertexCount; u32 subMeshCount;
 *     f32 positions[3n]; [f32 normals[3n]]; [f32 uvs[2n]]; [f32 colours[4n]];
 *     per submesh: u32 indexCount, u32 indices[indexCount]
 *
 * Bad files log the file and the problem and load nothing.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/MeshData.h"

namespace engine {

class AssetDatabase;
class Mesh;
class Texture;

void RegisterRenderAssets(AssetDatabase& assets);

/// Reads a ".mesh" file (binary or JSON); null with an error line on failure.
std::unique_ptr<Mesh> LoadMeshFile(const std::filesystem::path& file);
/// Writes the binary format; false with an error line on failure.
bool SaveMeshFile(const MeshData& mesh, bool readable, const std::filesystem::path& file);
/// Reads a PNG (or any format stb_image reads) as an sRGB colour texture.
std::unique_ptr<Texture> LoadTextureFile(const std::filesystem::path& file);

}  // namespace engine
