#pragma once
/*
 * The two shape makers most generators are built on: a lathe (a profile
 * revolved about the y axis) and a sweep (a closed cross-section carried along
 * a path). Primitives, wheels, the steering wheel, bumpers and kerbs use them.
 */
#include <span>
#include <string>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine::content {

/// One point of a lathe profile in the (radius, y) half-plane.
struct ProfilePoint {
  float radius = 0.0f;          ///< Distance from the y axis (m); 0 makes a pole.
  float y = 0.0f;               ///< Height (m).
  Vector2 normal{1.0f, 0.0f};   ///< Outward normal in (radius, y).
};

/// Revolves the profile about +y in `segments` steps. The profile runs
/// counter-clockwise in the (radius, y) plane (radius to the right, y up),
/// i.e. with the solid on its left; then every face points out. Two equal
/// consecutive points make a hard edge (split vertices, no faces between them).
/// A point at radius 0 becomes a pole: one vertex per column, no slivers.
/// With closedLoop the last point connects back to the first (a torus).
/// u runs around (0..1 with a seam), v along the profile's length (0..1).
MeshData Lathe(std::span<const ProfilePoint> profile, int segments, bool closedLoop, std::string name);

/// Carries a closed convex cross-section along a path. `section` points are
/// (outward, up) offsets, counter-clockwise with outward to the right; at each
/// path point "outward" is cross(up, tangent), so for a path that turns left
/// (counter-clockwise seen from above) outward points away from the inside of
/// the turn. Both ends are capped; the result is closed and faces out.
/// u is the distance along the path divided by uScale (m), v runs around the section.
MeshData Sweep(std::span<const Vector3> path, std::span<const Vector2> section, const Vector3& up, float uScale,
               std::string name);

}  // namespace engine::content
