#pragma once
/*
 * Math value types and the engine's conventions.
 *
 * Frame: x right, y up, z forward, left-handed. A positive angle about +y turns
 * clockwise seen from above, so "right" is positive. Angles the game sees are
 * degrees; angular velocities rad/s. glm supplies storage and algebra; every
 * convention the game's numbers depend on lives here.
 *
 * The standard rotation formulas (glm's) already obey this frame: the matrix of
 * a rotation by +a about +y maps (0,0,1) to (sin a, 0, cos a), which turns
 * forward toward right. Likewise +a about +x tilts forward down and +a about +z
 * turns right toward up. cross(up, forward) is right, cross(forward, up) left.
 * Only the GL projection needs a z flip.
 *
 * Composition: q1 * q2 applies q2 first; q * v rotates v. Quaternions here are
 * glm's (constructor order w, x, y, z; members x, y, z, w). Note that glm leaves
 * default-constructed vectors and quaternions uninitialised: always initialise.
 *
 * Called by the object model (poses, Euler angles, look rotations), physics,
 * rendering and every game system that interpolates or compares values.
 */
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {

inline constexpr float cPi = 3.14159265358979f;
inline constexpr float cDeg2Rad = cPi / 180.0f;
inline constexpr float cRad2Deg = 180.0f / cPi;
/// Smallest positive float (denormal, 1.4e-45).
inline constexpr float cEpsilon = std::numeric_limits<float>::denorm_min();
/// 3.4028235e38; the game uses it as a "no value yet" sentinel.
inline constexpr float cMaxFloat = std::numeric_limits<float>::max();
inline constexpr float cInfinity = std::numeric_limits<float>::infinity();
/// Below this magnitude a vector has no direction: Normalized() gives zero.
inline constexpr float cNormalizeEpsilon = 1e-5f;

// ---- Scalars -------------------------------------------------------------

/// [0, 1]; NaN stays NaN.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

/// a + (b - a) * clamp01(t): a factor above 1 reaches b and never overshoots.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// clamp01((v - a) / (b - a)); 0 when a == b. With a > b it falls from 1 to 0 as v grows.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

/// 1 for x >= 0 (zero included), -1 otherwise (also for NaN).
inline float Sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

/// target when |target - current| <= maxDelta, else one step of maxDelta toward it
/// (a negative maxDelta moves away).
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

/// |b - a| < max(1e-6 * max(|a|, |b|), 8 * cEpsilon): relative for ordinary magnitudes,
/// and only a few denormal steps around zero.
inline bool Approximately(float a, float b) {
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::fmax(1e-6f * scale, cEpsilon * 8.0f);
}

/// Wraps t into [0, length): t - floor(t / length) * length. Repeat(-1, 3) = 2.
/// A non-positive length gives 0.
float Repeat(float t, float length);
/// Bounces t between 0 and length: 0, length, 0, ... at t = 0, length, 2 length.
float PingPong(float t, float length);
/// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
/// MoveTowards for angles in degrees: goes the short way round; reaches target when
/// the remaining difference is within maxDelta.
float MoveTowardsAngle(float current, float target, float maxDelta);

/// Nearest integer, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
/// NaN gives 0; values beyond the int range saturate.
int RoundToInt(float v);
int FloorToInt(float v);
int CeilToInt(float v);

// ---- Vectors ---------------------------------------------------------------

inline float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
inline float SqrMagnitude(const Vector2& v) { return Dot(v, v); }
inline float SqrMagnitude(const Vector3& v) { return Dot(v, v); }
inline float Magnitude(const Vector2& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vector2& a, const Vector2& b) { return Magnitude(b - a); }
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(b - a); }

/// Unit vector, or zero when the magnitude is <= 1e-5 (never NaN for a zero input).
Vector2 Normalized(const Vector2& v);
Vector3 Normalized(const Vector3& v);
/// v shortened to maxLength when longer; direction kept.
Vector2 ClampMagnitude(const Vector2& v, float maxLength);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
/// Straight-line step of at most maxDelta; returns target once it is within maxDelta.
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);

/// Unsigned angle in degrees, [0, 180]; 0 when |a| * |b| < 1e-15 (either is near zero).
float Angle(const Vector2& a, const Vector2& b);
float Angle(const Vector3& a, const Vector3& b);
/// Angle(from, to) * Sign(dot(axis, cross(from, to))). About up this is positive
/// clockwise seen from above: SignedAngle(forward, right, up) = +90.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
/// 2D, counter-clockwise positive: SignedAngle((1,0), (0,1)) = +90.
float SignedAngle(const Vector2& from, const Vector2& to);

/// Component of v along onNormal (need not be unit); zero for a zero normal.
Vector3 Project(const Vector3& v, const Vector3& onNormal);
/// v with its component along planeNormal removed; v for a zero normal.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
/// Mirror of direction about the plane with the given unit normal.
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector2 Reflect(const Vector2& direction, const Vector2& normal);

/// Vector equality the game uses: squared distance below 1e-10 (about 1e-5 apart).
inline bool Equal(const Vector2& a, const Vector2& b) { return SqrMagnitude(a - b) < 1e-10f; }
inline bool Equal(const Vector3& a, const Vector3& b) { return SqrMagnitude(a - b) < 1e-10f; }

// ---- Quaternions -----------------------------------------------------------

inline Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

/// Rotation by degrees about axis (normalised here; a zero axis gives identity).
/// AngleAxis(90, up) * forward = right.
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation from Euler angles in degrees: z first, then x, then y, about fixed axes (q = Ry * Rx * Rz).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
/// Inverse of Euler(): x in [-90, 90] (reported in [0, 360)), y and z in [0, 360).
/// At x = +-90 (gimbal lock) z is 0 and y carries the whole turn about the vertical.
Vector3 EulerAngles(const Quaternion& q);

/// Rotation whose +z is forward and whose +x is normalize(cross(up, forward)), so +y is
/// as close to up as possible. A zero forward gives identity. When up is parallel to
/// forward (or zero) the roll is undefined; the result is then FromToRotation(+z, forward),
/// the shortest turn of +z onto forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
/// Shortest rotation turning from onto to (identity if either is zero; for opposite
/// vectors a half turn about an axis perpendicular to from).
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

/// Normalised linear interpolation on the shorter arc (b negated when dot(a, b) < 0), t in [0, 1].
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
/// Constant-angular-speed interpolation on the shorter arc, t in [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
/// Turns from toward to by at most maxDegrees; returns to once within it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Quaternion Inverse(const Quaternion& q);
Quaternion Normalize(const Quaternion& q);
/// Angle in degrees [0, 180] of the rotation taking a to b (q and -q are 0 apart).
float Angle(const Quaternion& a, const Quaternion& b);
inline float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
/// Quaternion equality the game uses: dot(a, b) > 1 - 1e-6. q and -q are the same
/// rotation but are NOT equal here, which is what ends the game's glide loops.
inline bool Equal(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - 1e-6f; }

}  // namespace math
}  // namespace engine

// Format() finds value writers by argument-dependent lookup, and glm's types live in
// namespace glm, so their writers are declared there.
namespace glm {
/// "(1.00, 2.00)": two decimals, '.' point.
void FormatValue(std::string& out, const vec2& v);
/// "(1.00, 2.00, 3.00)"
void FormatValue(std::string& out, const vec3& v);
/// "(1.00, 2.00, 3.00, 4.00)"
void FormatValue(std::string& out, const vec4& v);
/// "(x, y, z, w)" with five decimals: "(0.00000, 0.70711, 0.00000, 0.70711)".
void FormatValue(std::string& out, const quat& q);
}  // namespace glm

namespace engine {
using glm::FormatValue;
}  // namespace engine
