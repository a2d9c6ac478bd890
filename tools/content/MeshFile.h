#pragma once
/*
 * Binary mesh files ("RVMS", little-endian): the format the mesh asset loader
 * reads (layout in docs/data-format.md, "Mesh"). contentgen writes every
 * generated mesh with EncodeMesh; DecodeMesh reads the same bytes back for
 * tools and tests. Name and bounds are not stored: the loader names a mesh
 * after its file and recomputes the bounds.
 */
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine::content {

inline constexpr uint32_t cMeshFileVersion = 1;

/// The file's bytes. `readable` sets the import flag that allows CPU reads of
/// the vertices (deformable meshes need it).
std::vector<uint8_t> EncodeMesh(const MeshData& mesh, bool readable = true);

/// Parses the bytes into `out` (bounds recomputed). On a problem (bad magic or
/// version, implausible counts, truncated or trailing data, an index out of
/// range, a non-finite position) it returns false, leaves `out` empty and sets
/// `error` to "SOURCE: what is wrong (at byte N)".
bool DecodeMesh(std::span<const uint8_t> bytes, MeshData& out, std::string& error,
                const std::string& source = "mesh", bool* readable = nullptr);

/// Writes the file; false (with the reason in error) when it cannot be written.
bool WriteMeshFile(const MeshData& mesh, const std::string& path, std::string& error, bool readable = true);
/// Reads and decodes a file, naming the mesh after the file's stem; false with
/// "PATH: problem" in error.
bool ReadMeshFile(const std::string& path, MeshData& out, std::string& error);

}  // namespace engine::content
