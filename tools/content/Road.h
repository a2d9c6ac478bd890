#pragma once
/*
 * Road surfaces and kerbs along a centre line, for the test track and later
 * the city. The road is one strip facing +y; its lane markings are thin strips
 * a few millimetres above it in a second submesh, so they take their own
 * (white, unlit-looking) material and stay sharp whatever the asphalt texture
 * does. Kerbs are swept solids UV-mapped for the kerb-stripe texture.
 */
#include <span>
#include <string>

#include "engine/render/MeshData.h"

namespace engine::content {

struct RoadSettings {
  float width = 7.0f;          ///< Carriageway width (m).
  int lanes = 2;               ///< Lanes across; dashed lines between them.
  float markingWidth = 0.12f;  ///< Painted line width (m).
  float edgeInset = 0.25f;     ///< Edge line centre from the road edge (m).
  bool edgeLines = true;       ///< Solid lines along both edges.
  float dashLength = 3.0f;     ///< Painted part of a dashed line (m).
  float dashGap = 6.0f;        ///< Gap between dashes (m).
  float markingLift = 0.004f;  ///< Height of the paint above the surface (m); avoids z-fighting.
  float textureTile = 4.0f;    ///< Metres per UV unit of the surface texture.
};

/// Submesh 0: the surface, u across and v along the road in metres / textureTile.
/// Submesh 1: the markings, u 0..1 across each line, v along it.
/// The centre line runs in the xz plane (y is kept); right of it is
/// cross(up, direction). A closed circuit repeats its first point at the end.
MeshData MakeRoadStrip(std::span<const Vector3> centreLine, const RoadSettings& settings,
                       std::string name = "Road");

struct KerbSettings {
  float width = 0.35f;        ///< Across (m).
  float height = 0.10f;       ///< Top above the road (m).
  float sink = 0.05f;         ///< Depth below the road so no gap shows (m).
  float stripeLength = 1.0f;  ///< Length of one red or white stripe (m).
};

/// Kerb along the path, its low side to the right (outward) of the path.
/// u = distance / (2 stripeLength): one red and one white stripe per texture repeat.
MeshData MakeKerb(std::span<const Vector3> path, const KerbSettings& settings, std::string name = "Kerb");

/// Points of a circle of the given radius about centre in the xz plane,
/// counter-clockwise seen from above, first point repeated at the end.
std::vector<Vector3> CirclePath(const Vector3& centre, float radius, int segments);

}  // namespace engine::content
