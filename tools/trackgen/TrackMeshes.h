#pragma once
/*
 * The test track's level geometry: flat tiles, patches, slopes, ramp, wall,
 * buildings and the painted markings. Every surface has uv in metres (u along
 * x or along the piece, v along z or up), so one material tiling (texture
 * metres) fits all of them. Used by trackgen only; deterministic.
 */
#include <string>

#include "engine/render/MeshData.h"

namespace engine::trackgen {

/// Flat grid facing +y, centred, sizeX by sizeZ metres in cells of at most `cell` metres.
MeshData MakeGround(float sizeX, float sizeZ, float cell, std::string name);
/// Closed box of the given full size, bottom face at y = 0, centred in x and z.
MeshData MakeBlock(const Vector3& size, std::string name);
/// A slab `height` thick over sizeX by sizeZ with sloped edges `bevel` wide,
/// its skirt sinking `sink` below y = 0 so no gap shows on the ground.
MeshData MakePatch(float sizeX, float sizeZ, float height, float bevel, float sink, std::string name);
/// A round pad: top at `height`, radius, bevelled edge of `bevel` down to -sink.
MeshData MakeDisk(float radius, float height, float bevel, float sink, int segments, std::string name);
/// A painted ring of centre radius and line width, `lift` above y = 0.
MeshData MakeRing(float radius, float width, float lift, int segments, std::string name);
/// Hill along +z: up at `grade` (rise / run) to `height`, a flat top of `plateau`
/// metres, down at the same grade; `width` across. Starts at z = 0.
MeshData MakeHill(float width, float height, float grade, float plateau, std::string name);
/// Jump ramp along +z: rises from 0 to `height` over `length`, vertical back face.
MeshData MakeWedge(float width, float length, float height, std::string name);
/// Only one submesh of a mesh (vertices compacted), e.g. the painted lines of a road strip.
MeshData SubMeshOnly(const MeshData& mesh, size_t subMesh, std::string name);

}  // namespace engine::trackgen
