#pragma once
/*
 * Settings of a bike (BikeController): how far it leans for its speed, how
 * fast it rolls towards that lean, how the rider's weight and the air
 * controls act, and when it counts as crashed.
 *
 * Units: m, m/s, degrees; the air rates in rad/s per second.
 */
#include "engine/core/Curve.h"

namespace Rovan {

struct BikeConfig {
  /// Target lean scale (degrees) as a function of speed (m/s).
  engine::AnimationCurve SpeedRollAngle;
  /// Roll rate (local z angular velocity, rad/s) as a function of the absolute lean error (degrees).
  engine::AnimationCurve RollAngualrLimit;
  /// Sideways shift of both wheels at 90 degrees of lean (m).
  float WheelOffsetInMaxRoll = 0.1f;
  /// Height difference of the wheels at which the centre-of-mass shift is fully cancelled (m).
  float MaxHeightDiffWheelsForChangeCom = 1.0f;
  /// Pitch angular acceleration at full pitch input in the air (rad/s per second).
  float MaxPitchAngularInAir = 2.0f;
  /// Yaw angular acceleration at full steering in the air (rad/s per second).
  float MaxYawAngularInAir = 2.0f;
  /// Backward speed on the ground that counts as a crash (m/s).
  float MaxReverseSpeedForCrash = 5.0f;
  /// Squared change of local velocity within one step that counts as a crash ((m/s)^2).
  float MaxSqrGForceForCrash = 100.0f;
  /// Backward speed at full reverse pedal (m/s).
  float TargetReverseSpeed = 3.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("SpeedRollAngle", &BikeConfig::SpeedRollAngle);
    b.Field("RollAngualrLimit", &BikeConfig::RollAngualrLimit);
    b.Field("WheelOffsetInMaxRoll", &BikeConfig::WheelOffsetInMaxRoll);
    b.Field("MaxHeightDiffWheelsForChangeCom", &BikeConfig::MaxHeightDiffWheelsForChangeCom);
    b.Field("MaxPitchAngularInAir", &BikeConfig::MaxPitchAngularInAir);
    b.Field("MaxYawAngularInAir", &BikeConfig::MaxYawAngularInAir);
    b.Field("MaxReverseSpeedForCrash", &BikeConfig::MaxReverseSpeedForCrash);
    b.Field("MaxSqrGForceForCrash", &BikeConfig::MaxSqrGForceForCrash);
    b.Field("TargetReverseSpeed", &BikeConfig::TargetReverseSpeed);
  }
};

}  // namespace Rovan
