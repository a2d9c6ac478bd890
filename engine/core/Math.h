#pragma once
/*
 * Math value types and the engine's conventions.
 *
 * Frame: x right, y up, z forward, left-handed. A positive angle about +y turns
 * clockwise seen from above, so "right" is positive. Angles the game sees are
 * degrees; angular velocities rad/s. glm supplies storage and algebra; every
 * convention the game's numbers depend on lives here.
 */
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {

/// Rotation from Euler angles in degrees: z first, then x, then y, about fixed axes (q = Ry * Rx * Rz).
Quaternion Euler(const Vector3& degrees);
/// Inverse of Euler(): x in [-90, 90] (reported in [0, 360)), y and z in [0, 360).
Vector3 EulerAngles(const Quaternion& q);

}  // namespace math
}  // namespace engine
