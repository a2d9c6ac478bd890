#pragma once
/*
 * The formulas of the car's engine, gearbox and assists as free functions of
 * plain numbers, so that each can be checked on its own. CarController's
 * fixed step is built from them; nothing here keeps state or touches a wheel.
 *
 * Units: rpm, m/s, s, degrees; yaw rates in rad/s.
 */
#include <cmath>
#include <vector>

#include "engine/core/Math.h"
#include "game/vehicle/GearboxConfig.h"

namespace Rovan::CarMath {

/// Traction-control torque factor: 1 while tcs/2 + mean normalised drive-wheel
/// slip <= 1.5, falling linearly to 0 at 2. A stronger setting cuts earlier.
inline float TCSMultiplier(float tcs, float meanForwardSlipNormalized) {
  return engine::math::InverseLerp(2.0f, 1.5f, tcs * 0.5f + meanForwardSlipNormalized);
}

/// Torque factor of the speed limiter: 1 up to half the limit, 0 at the limit;
/// 1 when there is no limit (limit <= 0).
inline float SpeedLimitFactor(float speedLimit, float speed) {
  return speedLimit > 0.0f ? engine::math::InverseLerp(speedLimit, speedLimit * 0.5f, speed) : 1.0f;
}

/// Overall ratios indexed by gear + 1: [0] reverse (negative), [1] neutral (0),
/// [k + 1] forward gear k. `out` is resized to N + 2.
inline void BuildAllGearsRatio(const GearboxConfig& gearbox, std::vector<float>& out) {
  out.assign(gearbox.GearsRatio.size() + 2, 0.0f);
  out[0] = -(gearbox.ReversGearRatio * gearbox.MainRatio);
  for (size_t k = 0; k < gearbox.GearsRatio.size(); ++k) out[k + 2] = gearbox.GearsRatio[k] * gearbox.MainRatio;
}

/// Engine speed the engine heads for before clamping to [MinRPM, MaxRPM].
/// Coupled (the wheels turn the way the gear drives, or the hand brake holds
/// the drive line): wheel speed x |ratio|. Otherwise it revs freely, 1 000 rpm
/// above its current speed at full throttle. Reverse without a reverse gear: 0.
inline float EngineTarget(int gear, bool hasReverseGear, float wheelRpm, float ratio, bool inHandBrake,
                          float engineRpm, float acceleration) {
  if (!hasReverseGear && gear == -1) return 0.0f;
  if (wheelRpm * static_cast<float>(gear) > 0.0f || inHandBrake) return std::fabs(wheelRpm) * std::fabs(ratio);
  return (engineRpm + 1000.0f) * acceleration;
}

/// Motor torque of one drive wheel under the over-speed rule. `gearWheelRpm` is
/// the wheel speed that matches the engine speed in this gear (EngineRPM /
/// ratio), `margin` the wheel-speed equivalent of 400 engine rpm. A wheel that
/// turns the gear's way (or stands) and runs past gearWheelRpm + margin gets
/// T x (1 - r), r = |wheelRpm| / (margin + |gearWheelRpm|): torque against its
/// rotation that grows with the excess.
///
/// The counter-torque is capped at T (r at most 2): a shift into a gear far too
/// low for the road speed (a manual 5 -> 1 at speed, or first gear engaged
/// while rolling) would otherwise send many times the drive torque backwards
/// into the wheel, lock it at once and flip its spin in one step, after which
/// the rule drives it forwards again: a chatter between full forward and
/// several times reverse torque. Capped, it brakes like a hard engine brake.
inline float OverSpeedTorque(float torque, float gearWheelRpm, float margin, float wheelRpm) {
  if (gearWheelRpm == 0.0f || engine::math::Sign(gearWheelRpm * wheelRpm) <= 0.0f) return torque;
  const float r = std::fabs(wheelRpm) / (margin + std::fabs(gearWheelRpm));
  if (r < 1.0f) return torque;
  return torque * (1.0f - std::fmin(r, 2.0f));
}

/// Engine speed in the next lower gear plus the down-shift margin; the
/// automatic shifts down when this is below the up-shift speed.
inline float DownShiftRPM(float engineRpm, float currentRatio, float lowerRatio, float rpmToPrevGearDiff) {
  return (currentRatio != 0.0f ? engineRpm / currentRatio * lowerRatio : 0.0f) + rpmToPrevGearDiff;
}

/// ABS releases a wheel whose ForwardSlipNormalized exceeds this: 2.8 at the
/// weakest setting down to 1.6 at full strength (1).
inline float ABSThreshold(float abs) { return 2.8f - 1.2f * abs; }

/// Next turbo pressure (0..1). It heads for rpm / cutOffRpm under throttle
/// (>= 0.2) outside a shift, else for 0; it spools up at that ratio x
/// increaseSpeed per second and down at decreaseSpeed per second.
inline float TurboStep(float current, float engineRpm, float cutOffRpm, bool shifting, float acceleration,
                       float increaseSpeed, float decreaseSpeed, float dt) {
  const float r = engine::math::Clamp01(cutOffRpm > 0.0f ? engineRpm / cutOffRpm : 0.0f);
  const float target = (shifting || acceleration < 0.2f) ? 0.0f : r;
  const float rate = target > current ? r * increaseSpeed : decreaseSpeed;
  return engine::math::Lerp(current, target, rate * dt);
}

/// Drift limit on the yaw rate y (rad/s) while the slide grows (velocityAngle
/// x y < 0): untouched up to half the limit angle, pulled towards 0 beyond it,
/// by dt x groundedShare x 10 of the way per step.
inline float DriftLimitedYaw(float y, float velocityAngle, float driftLimitAngle, float groundedShare, float dt) {
  if (driftLimitAngle <= 0.0f || velocityAngle * y >= 0.0f) return y;
  const float l = engine::math::InverseLerp(driftLimitAngle, driftLimitAngle * 0.5f, std::fabs(velocityAngle));
  return engine::math::Lerp(y, y * l, dt * groundedShare * 10.0f);
}

}  // namespace Rovan::CarMath
