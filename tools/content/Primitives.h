#pragma once
/*
 * Basic solids and surfaces for scenes and tests: box, plane grid, cylinder,
 * sphere, capsule and torus. All are centred on the origin, closed solids face
 * outward, UVs lie in [0, 1] and normals are analytic (hard edges are split
 * vertices). Called by contentgen, the test-track builder and tests.
 */
#include <string>

#include "engine/render/MeshData.h"

namespace engine::content {

/// Box with the given full size (m); 24 vertices, each face UV-mapped 0..1.
MeshData MakeBox(const Vector3& size, std::string name = "Box");

/// Flat grid in the xz plane facing +y: sizeX by sizeZ metres in
/// divisionsX by divisionsZ cells ((dx + 1) * (dz + 1) vertices). u runs along
/// +x, v along +z, 0..1 over the whole plane.
MeshData MakePlaneGrid(float sizeX, float sizeZ, int divisionsX, int divisionsZ, std::string name = "Plane");

/// Cylinder about +y, radius and full height (m), with flat caps.
MeshData MakeCylinder(float radius, float height, int segments = 24, std::string name = "Cylinder");

/// UV sphere: `segments` around, `rings` from pole to pole (at least 2).
MeshData MakeSphere(float radius, int segments = 24, int rings = 12, std::string name = "Sphere");

/// Capsule about +y: full height includes both hemispheres (height >= 2 radius).
MeshData MakeCapsule(float radius, float height, int segments = 24, int hemisphereRings = 6,
                     std::string name = "Capsule");

/// Ring about +y: majorRadius to the tube centre, minorRadius of the tube.
MeshData MakeTorus(float majorRadius, float minorRadius, int segments = 32, int tubeSegments = 12,
                   std::string name = "Torus");

/// Flat rounded rectangle (width x height in the xy plane, corner radius in m)
/// extruded depth along z, centred: lamp lenses, panels, signs. Its big faces
/// point along +z and -z.
MeshData MakeRoundedSlab(float width, float height, float depth, float cornerRadius, int cornerSegments = 4,
                         std::string name = "Slab");

}  // namespace engine::content
