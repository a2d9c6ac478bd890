#pragma once
/*
 * Settings of a car's engine: peak torque and its curve over engine speed,
 * idle and limiter speeds, how fast the engine follows the wheels, turbo,
 * boost, backfire chance and the automatic gearbox's shift speeds. A plain
 * record serialised with the car (CarController.Engine); the car reads it
 * every fixed step and never writes it.
 *
 * Units: rpm, N m, s, m/s. The defaults are those of a new record.
 */
#include <array>

#include "engine/core/Curve.h"

namespace Rovan {

struct EngineConfig {
  /// Total peak motor torque (N m), shared equally by the drive wheels.
  float MaxMotorTorque = 150.0f;
  /// Torque factor (0..1, may exceed 1 briefly) over engine speed in thousands of rpm.
  engine::AnimationCurve MotorTorqueFromRpmCurve = DefaultTorqueCurve();
  /// Highest target engine speed (rpm).
  float MaxRPM = 7000.0f;
  /// Idle speed and lowest target engine speed (rpm).
  float MinRPM = 700.0f;
  /// Rate (1/s) at which the engine speed follows its target while revving up
  /// under throttle; also the rate of the limiter's pull-down.
  float RPMEngineToRPMWheelsFast = 15.0f;
  /// Rate (1/s) in every other case.
  float RPMEngineToRPMWheelsSlow = 4.0f;
  /// Speed (m/s) at which motor torque reaches zero, full torque up to half of it; 0 = no limit.
  float SpeedLimit = 0.0f;
  /// Rev-limiter trigger speed (rpm).
  float CutOffRPM = 6800.0f;
  /// Engine speed the limiter pulls down to (rpm).
  float TargetCutOffRPM = 6400.0f;
  /// Duration of one limiter cut (s).
  float CutOffTime = 0.1f;
  bool EnableTurbo = false;
  /// Spool-up rate factor: the rate is (rpm / CutOffRPM) x this, per second.
  float TurboIncreaseSpeed = 3.0f;
  /// Spool-down rate (1/s).
  float TurboDecreaseSpeed = 10.0f;
  /// Extra torque fraction at full boost pressure (0.2 = +20 %).
  float TurboAdditionalTorque = 0.2f;
  bool EnableBoost = false;
  /// Boost reserve at start (s of use); never refilled.
  float BoostAmount = 2.0f;
  /// Extra torque fraction while boosting (1 = double torque).
  float BoostAdditionalPower = 1.0f;
  /// Chance (0..1) of a backfire on an up-shift and on each limiter cut.
  float ProbabilityBackfire = 0.2f;
  /// Automatic up-shift speed (rpm).
  float RPMToNextGear = 6500.0f;
  /// Down-shift margin (rpm): shift down when the lower gear would run below RPMToNextGear - this.
  float RPMToPrevGearDiff = 500.0f;

  /// A generic petrol curve (peak at 4 500 rpm, 80 % at the 7 000 rpm red line),
  /// so that a new record drives; every authored car brings its own.
  static engine::AnimationCurve DefaultTorqueCurve() {
    static constexpr std::array<engine::Keyframe, 6> cPoints{{
        {0.0f, 0.4f}, {1.0f, 0.6f}, {3.0f, 0.9f}, {4.5f, 1.0f}, {6.0f, 0.95f}, {7.0f, 0.8f}}};
    return engine::AnimationCurve::FromPoints(cPoints);
  }

  template <class B>
  static void Reflect(B& b) {
    b.Field("MaxMotorTorque", &EngineConfig::MaxMotorTorque);
    b.Field("MotorTorqueFromRpmCurve", &EngineConfig::MotorTorqueFromRpmCurve);
    b.Field("MaxRPM", &EngineConfig::MaxRPM);
    b.Field("MinRPM", &EngineConfig::MinRPM);
    b.Field("RPMEngineToRPMWheelsFast", &EngineConfig::RPMEngineToRPMWheelsFast);
    b.Field("RPMEngineToRPMWheelsSlow", &EngineConfig::RPMEngineToRPMWheelsSlow);
    b.Field("SpeedLimit", &EngineConfig::SpeedLimit);
    b.Field("CutOffRPM", &EngineConfig::CutOffRPM);
    b.Field("TargetCutOffRPM", &EngineConfig::TargetCutOffRPM);
    b.Field("CutOffTime", &EngineConfig::CutOffTime);
    b.Field("EnableTurbo", &EngineConfig::EnableTurbo);
    b.Field("TurboIncreaseSpeed", &EngineConfig::TurboIncreaseSpeed);
    b.Field("TurboDecreaseSpeed", &EngineConfig::TurboDecreaseSpeed);
    b.Field("TurboAdditionalTorque", &EngineConfig::TurboAdditionalTorque);
    b.Field("EnableBoost", &EngineConfig::EnableBoost);
    b.Field("BoostAmount", &EngineConfig::BoostAmount);
    b.Field("BoostAdditionalPower", &EngineConfig::BoostAdditionalPower);
    b.Field("ProbabilityBackfire", &EngineConfig::ProbabilityBackfire);
    b.Field("RPMToNextGear", &EngineConfig::RPMToNextGear);
    b.Field("RPMToPrevGearDiff", &EngineConfig::RPMToPrevGearDiff);
  }
};

}  // namespace Rovan
