#include "engine/core/Math.h"

#include <fmt/format.h>

#include "engine/core/Format.h"

// a * b + c fused into one instruction rounds differently from two roundings; arm64
// compilers fuse by default and x86-64 builds without FMA do not. Keeping the formulas
// unfused here makes results match across both targets as far as libm allows.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace engine::math {

namespace {

/// Saturating float -> int for a value already integral (or NaN).
int ToIntSaturated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

/// Degrees wrapped into [0, 360), with -0 reported as 0.
float Wrap360(double degrees) {
  double v = std::fmod(degrees, 360.0);
  if (v < 0.0) v += 360.0;
  float f = static_cast<float>(v) + 0.0f;
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  const float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length (t a tiny negative number): that is 0 again.
  if (r >= length) return 0.0f;
  return r < 0.0f ? 0.0f : r;
}

float PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  return length - std::fabs(Repeat(t, length * 2.0f) - length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}

int RoundToInt(float v) {
  // Explicit ties-to-even, independent of the FPU rounding mode.
  const double x = v;
  const double f = std::floor(x);
  const double frac = x - f;
  double r = f;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1.0;
  return ToIntSaturated(r);
}

int FloorToInt(float v) { return ToIntSaturated(std::floor(static_cast<double>(v))); }
int CeilToInt(float v) { return ToIntSaturated(std::ceil(static_cast<double>(v))); }

// ---- Vectors ---------------------------------------------------------------

Vector2 Normalized(const Vector2& v) {
  const float m = Magnitude(v);
  return m > cNormalizeEpsilon ? v / m : Vector2(0.0f);
}

Vector3 Normalized(const Vector3& v) {
  const float m = Magnitude(v);
  return m > cNormalizeEpsilon ? v / m : Vector3(0.0f);
}

Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
  const float sqr = SqrMagnitude(v);
  if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
  return v;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float sqr = SqrMagnitude(v);
  if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
  return v;
}

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
  const Vector2 delta = target - current;
  const float sqr = SqrMagnitude(delta);
  if (sqr == 0.0f || (maxDelta >= 0.0f && sqr <= maxDelta * maxDelta)) return target;
  return current + delta * (maxDelta / std::sqrt(sqr));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 delta = target - current;
  const float sqr = SqrMagnitude(delta);
  if (sqr == 0.0f || (maxDelta >= 0.0f && sqr <= maxDelta * maxDelta)) return target;
  return current + delta * (maxDelta / std::sqrt(sqr));
}

// atan2(|a x b|, a . b) instead of acos of the normalised dot: acos loses half its
// digits near 0 and 180 degrees, where the game compares small angles.
float Angle(const Vector2& a, const Vector2& b) {
  if (std::sqrt(SqrMagnitude(a) * SqrMagnitude(b)) < 1e-15f) return 0.0f;
  const float cross = a.x * b.y - a.y * b.x;
  return std::atan2(std::fabs(cross), Dot(a, b)) * cRad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
  if (std::sqrt(SqrMagnitude(a) * SqrMagnitude(b)) < 1e-15f) return 0.0f;
  return std::atan2(Magnitude(Cross(a, b)), Dot(a, b)) * cRad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

float SignedAngle(const Vector2& from, const Vector2& to) {
  return Angle(from, to) * Sign(from.x * to.y - from.y * to.x);
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  const float sqr = SqrMagnitude(onNormal);
  if (sqr < 1e-15f) return Vector3(0.0f);
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - normal * (2.0f * Dot(normal, direction));
}

Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
  return direction - normal * (2.0f * Dot(normal, direction));
}

// ---- Quaternions -----------------------------------------------------------

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  const float m = Magnitude(axis);
  if (!(m > 1e-12f)) return Identity();
  // glm's (w = cos a/2, xyz = sin a/2 * axis) with its standard rotation matrix; in
  // this frame that turns +z toward +x for a positive angle about +y.
  return glm::angleAxis(degrees * cDeg2Rad, axis / m);
}

Quaternion Euler(const Vector3& degrees) {
  const Quaternion rx = AngleAxis(degrees.x, Vector3(1, 0, 0));
  const Quaternion ry = AngleAxis(degrees.y, Vector3(0, 1, 0));
  const Quaternion rz = AngleAxis(degrees.z, Vector3(0, 0, 1));
  return ry * rx * rz;
}

Vector3 EulerAngles(const Quaternion& q) {
  double x = q.x, y = q.y, z = q.z, w = q.w;
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(n > 1e-12) || !std::isfinite(n)) return Vector3(0.0f);
  x /= n, y /= n, z /= n, w /= n;
  // Rotation matrix M = Ry(b) Rx(a) Rz(c):
  //   M12 = -sin a,  M10 = cos a sin c,  M11 = cos a cos c,
  //   M02 = sin b cos a,  M22 = cos b cos a.
  // a from atan2(-M12, |(M10, M11)|) lies in [-90, 90] and is well conditioned near
  // the poles, where asin(-M12) is not.
  const double m12 = 2.0 * (y * z - w * x);
  const double m10 = 2.0 * (x * y + w * z);
  const double m11 = 1.0 - 2.0 * (x * x + z * z);
  const double m02 = 2.0 * (x * z + w * y);
  const double m22 = 1.0 - 2.0 * (x * x + y * y);
  const double cosA = std::sqrt(m10 * m10 + m11 * m11);
  const double a = std::atan2(-m12, cosA);
  double b, c;
  if (cosA > 1e-6) {
    b = std::atan2(m02, m22);
    c = std::atan2(m10, m11);
  } else {
    // Gimbal lock (a = +-90): only b -+ c is defined. Keep c = 0; then with
    // M00 = cos(b -+ c) and M20 = -sin(b -+ c), b = atan2(-M20, M00).
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m20 = 2.0 * (x * z - w * y);
    b = std::atan2(-m20, m00);
    c = 0.0;
  }
  constexpr double toDeg = 180.0 / 3.14159265358979323846;
  return Vector3(Wrap360(a * toDeg), Wrap360(b * toDeg), Wrap360(c * toDeg));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 f = Normalized(from);
  const Vector3 t = Normalized(to);
  if (SqrMagnitude(f) == 0.0f || SqrMagnitude(t) == 0.0f) return Identity();
  const float d = Dot(f, t);
  if (d >= 1.0f - 1e-7f) return Identity();
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Cross(Vector3(1, 0, 0), f);
    if (SqrMagnitude(axis) < 1e-6f) axis = Cross(Vector3(0, 1, 0), f);
    axis = Normalized(axis);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  // Half-way quaternion: (1 + cos a, sin a * axis) normalised is (cos a/2, sin a/2 * axis).
  const Vector3 c = Cross(f, t);
  return Normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 z = Normalized(forward);
  if (SqrMagnitude(z) == 0.0f) return Identity();
  const Vector3 right = Cross(up, z);
  // |up x z| = |up| sin(angle): relative test so a long up vector does not matter.
  const float upLength = Magnitude(up);
  if (!(Magnitude(right) > 1e-6f * upLength) || upLength == 0.0f) {
    return FromToRotation(Vector3(0, 0, 1), z);
  }
  const Vector3 x = Normalized(right);
  const Vector3 y = Cross(z, x);
  return Normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion Normalize(const Quaternion& q) {
  const float n = std::sqrt(Dot(q, q));
  if (!(n > 1e-12f)) return Identity();
  return Quaternion(q.w / n, q.x / n, q.y / n, q.z / n);
}

Quaternion Inverse(const Quaternion& q) {
  const float n2 = Dot(q, q);
  if (!(n2 > 1e-24f)) return Identity();
  return Quaternion(q.w / n2, -q.x / n2, -q.y / n2, -q.z / n2);
}

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const float s = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t;
  const float v = t * s;
  return Normalize(Quaternion(a.w * u + b.w * v, a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  float d = Dot(a, b);
  Quaternion e = b;
  if (d < 0.0f) {
    d = -d;
    e = -b;
  }
  // Nearly parallel: sin(theta) vanishes, nlerp is exact to float precision.
  if (d > 1.0f - 1e-6f) return LerpUnclamped(a, e, t);
  const float theta = std::acos(d);
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return Normalize(Quaternion(a.w * wa + e.w * wb, a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

float Angle(const Quaternion& a, const Quaternion& b) {
  // r = conj(a) * b is the turn from a to b; its angle is 2 atan2(|r.xyz|, |r.w|).
  const Quaternion r = glm::conjugate(a) * b;
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * cRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  const float t = std::fmin(1.0f, maxDegrees / angle);
  return SlerpUnclamped(from, to, t);
}

}  // namespace engine::math

namespace glm {

namespace {

/// Fixed decimals with a '.' point; "-0.00" is written "0.00"; NaN and infinities as Format() writes them.
void AppendFixed(std::string& out, float v, int decimals) {
  if (!std::isfinite(v)) {
    out.append(engine::FormatFloat(v));
    return;
  }
  std::string s = fmt::format("{:.{}f}", v, decimals);
  if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  out.append(s);
}

template <int N>
void AppendTuple(std::string& out, const float* values, int decimals) {
  out.push_back('(');
  for (int i = 0; i < N; ++i) {
    if (i > 0) out.append(", ");
    AppendFixed(out, values[i], decimals);
  }
  out.push_back(')');
}

}  // namespace

void FormatValue(std::string& out, const vec2& v) {
  const float f[] = {v.x, v.y};
  AppendTuple<2>(out, f, 2);
}

void FormatValue(std::string& out, const vec3& v) {
  const float f[] = {v.x, v.y, v.z};
  AppendTuple<3>(out, f, 2);
}

void FormatValue(std::string& out, const vec4& v) {
  const float f[] = {v.x, v.y, v.z, v.w};
  AppendTuple<4>(out, f, 2);
}

void FormatValue(std::string& out, const quat& q) {
  const float f[] = {q.x, q.y, q.z, q.w};
  AppendTuple<4>(out, f, 5);
}

}  // namespace glm
