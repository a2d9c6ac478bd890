#pragma once
/*
 * Authored records of the wheel collider (friction curve, ground-contact
 * record) and the tyre maths its sub-step loop runs: the
 * two-segment slip curve and a fast arctangent.
 * Read and written by game code through WheelCollider; evaluated by
 * SuspensionGroup every tyre sub-step, so everything here is branch-light and
 * allocation-free.
 */
#include "engine/core/Math.h"
#include "engine/physics/Joint.h"

namespace engine {

class Collider;

/// Tyre force per unit load as a function of slip: rises from (0, 0) to
/// (extremumSlip, extremumValue), falls to (asymptoteSlip, asymptoteValue),
/// then stays flat, with zero slope at both knots. The rise is the parabola
/// E t (2 - t), t = slip / extremumSlip: it leaves the origin with the tyre's
/// linear stiffness 2 E / extremumSlip, so small forces need small slips. The
/// fall is the cubic Hermite between the knots.
/// Force = curve(|slip|) x stiffness x tyre load (N), opposing the slip.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;     ///< Slip of peak grip (forward: ratio; sideways: rad). > 0.
  float extremumValue = 1.0f;    ///< Peak force per unit load. >= 0.
  float asymptoteSlip = 0.8f;    ///< Slip where the curve becomes flat. > extremumSlip.
  float asymptoteValue = 0.5f;   ///< Sliding force per unit load. >= 0.
  float stiffness = 1.0f;        ///< Multiplier of the whole curve (ground grip). >= 0.

  /// Curve value at |slip| (stiffness not applied).
  float Evaluate(float slip) const;
  /// True when every field is finite and ordered as documented.
  bool IsValid() const;

  template <class B>
  static void Reflect(B& b) {
    b.Field("ExtremumSlip", &WheelFrictionCurve::extremumSlip);
    b.Field("ExtremumValue", &WheelFrictionCurve::extremumValue);
    b.Field("AsymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    b.Field("AsymptoteValue", &WheelFrictionCurve::asymptoteValue);
    b.Field("Stiffness", &WheelFrictionCurve::stiffness);
  }
};

// The suspension spring is the joints' JointSpring record (Joint.h): for a wheel,
// spring in N/m, damper in N s/m, targetPosition the rest point as a fraction of
// travel (0 fully extended, 1 fully compressed).

/// The ground contact of a wheel in the last physics step (world space).
struct WheelHit {
  Collider* collider = nullptr;        ///< What the wheel stands on.
  Vector3 point{0.0f};                 ///< Contact point (m).
  Vector3 normal{0.0f};                ///< Ground normal, unit.
  Vector3 forwardDir{0.0f};            ///< Tyre forward axis in the ground plane, unit.
  Vector3 sidewaysDir{0.0f};           ///< Tyre right axis in the ground plane, unit (normal x forward).
  float force = 0.0f;                  ///< Suspension force = tyre load (N).
  float forwardSlip = 0.0f;            ///< (wr - vx) / max(|vx|, |wr|, v0): > 0 spinning, < 0 braking, -1 locked.
  float sidewaysSlip = 0.0f;           ///< atan(vy / (|vx| + 1 m/s)) rad; > 0 when the patch slides along sidewaysDir.
};

namespace wheel {

/// Per-step constants of one friction curve, so a sub-step evaluates without divisions.
///
/// The sub-step loop works in normalised slip u = slip / extremumSlip, where the
/// curve reads
///   rise  u < 1:      value = E u (2 - u),                 dvalue/du = 2 E (1 - u)
///   fall  1 <= u < U: t = (u - 1) / (U - 1),
///                     value = E + (A - E) t^2 (3 - 2 t),   dvalue/du = 6 (A - E) t (1 - t) / (U - 1)
///   flat  u >= U:     value = A,                           dvalue/du = 0
/// with E, A the extremum and asymptote values and U = asymptoteSlip / extremumSlip.
/// On the rise value / u = E (2 - u) needs no division, which is what the combined
/// slip split (force ~ value / u) uses while the tyre grips.
struct PreparedCurve {
  float extremumSlip, invExtremumSlip;
  float extremumValue, asymptoteValue;
  float asymptoteSlip, invFallWidth;  ///< 1 / (asymptoteSlip - extremumSlip).
  float stiffness;
  float asymptoteU;                   ///< U = asymptoteSlip / extremumSlip (> 1).
  float invFallU;                     ///< 1 / (U - 1) = extremumSlip / (asymptoteSlip - extremumSlip).

  void Prepare(const WheelFrictionCurve& c);
  /// Curve value and slope d(value)/d(slip) at slip >= 0 (stiffness not applied).
  void Evaluate(float slip, float& value, float& slope) const {
    if (slip < extremumSlip) {
      const float t = slip * invExtremumSlip;
      value = extremumValue * t * (2.0f - t);
      slope = extremumValue * 2.0f * (1.0f - t) * invExtremumSlip;
    } else if (slip < asymptoteSlip) {
      const float t = (slip - extremumSlip) * invFallWidth;
      const float d = asymptoteValue - extremumValue;
      value = extremumValue + d * t * t * (3.0f - 2.0f * t);
      slope = d * 6.0f * t * (1.0f - t) * invFallWidth;
    } else {
      value = asymptoteValue;
      slope = 0.0f;
    }
  }
  /// Curve value and slope d(value)/du at normalised slip u >= 1 (past the peak).
  void EvaluatePastPeak(float u, float& value, float& slopeU) const {
    if (u < asymptoteU) {
      const float t = (u - 1.0f) * invFallU;
      const float d = asymptoteValue - extremumValue;
      value = extremumValue + d * t * t * (3.0f - 2.0f * t);
      slopeU = d * 6.0f * t * (1.0f - t) * invFallU;
    } else {
      value = asymptoteValue;
      slopeU = 0.0f;
    }
  }
};

/// atan(y / x) for x > 0, |error| < 2e-5 rad, with one division: a minimax odd
/// polynomial on z = min(|y|, x) / max(|y|, x) in [0, 1], and
/// atan(1/z) = pi/2 - atan(z) covers |y| > x.
inline float FastAtanRatio(float y, float x) {
  const float ay = y < 0.0f ? -y : y;
  const bool inv = ay > x;
  const float z = (inv ? x : ay) / (inv ? ay : x);
  const float z2 = z * z;
  float r = z * (0.99997726f + z2 * (-0.33262347f + z2 * (0.19354346f + z2 * (-0.11643287f +
                 z2 * (0.05265332f + z2 * -0.01172120f)))));
  if (inv) r = 1.57079633f - r;
  return y < 0.0f ? -r : r;
}

}  // namespace wheel
}  // namespace engine
