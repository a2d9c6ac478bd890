#pragma once
/*
 * Settings of a car's steering and driving assists: lock angle, the
 * speed-dependent steering limit, the steering rates towards and away from
 * the direction of travel, the slide assist (automatic counter-steer), the
 * yaw-rate help and drift limit applied to the body, ABS and traction control.
 * A plain record serialised with the car (CarController.Steer).
 *
 * Units: degrees, degrees per second, m/s; the yaw-rate curves take and give
 * rad/s (HandBrakeAngularHelpCurve and DriftResistanceCurve give a yaw
 * acceleration in rad/s^2 at full steering and full help speed). The default
 * curves are a generic road car's so that a new record drives; each authored
 * car brings its own.
 */
#include <initializer_list>
#include <span>

#include "engine/core/Curve.h"

namespace Rovan {

struct SteerConfig {
  /// Largest steering angle of the car (degrees).
  float MaxSteerAngle = 25.0f;
  /// Scale the steering with speed while moving forwards.
  bool EnableSteerLimit = true;
  /// Steering scale (0..1) over speed (m/s).
  engine::AnimationCurve SteerLimitCurve = Points({{0.0f, 1.0f}, {10.0f, 0.8f}, {25.0f, 0.45f}, {50.0f, 0.25f}});
  /// Steering rate (degrees/s) over |VelocityAngle - steering angle| (degrees), while
  /// the steering moves towards the direction of travel (always when not sliding).
  engine::AnimationCurve SteerChangeSpeedToVelocity = Points({{0.0f, 120.0f}, {30.0f, 200.0f}, {90.0f, 300.0f}});
  /// The same while the steering moves away from the direction of travel in a slide.
  engine::AnimationCurve SteerChangeSpeedFromVelocity = Points({{0.0f, 60.0f}, {30.0f, 90.0f}, {90.0f, 120.0f}});
  /// Slide assist only below this |VelocityAngle| (degrees).
  float MaxVelocityAngleForHelp = 120.0f;
  /// Slide assist only above this speed (m/s).
  float MinSpeedForHelp = 1.5f;
  /// Counter-steer (degrees) per degree of slide angle.
  float HelpDriftIntensity = 0.8f;
  /// Extra yaw acceleration under the hand brake, and in the pedal spin at standstill, over yaw rate.
  engine::AnimationCurve HandBrakeAngularHelpCurve =
      Points({{-3.0f, 0.0f}, {-1.5f, 1.5f}, {0.0f, 2.0f}, {1.5f, 1.5f}, {3.0f, 0.0f}});
  /// Yaw-rate help while counter-steering over the signed yaw rate (positive: the slide grows).
  engine::AnimationCurve DriftResistanceCurve = Points({{-2.0f, 0.0f}, {0.0f, 0.5f}, {2.0f, 3.0f}});
  /// Speed (m/s) at which the yaw-rate help reaches full strength.
  float MaxSpeedForMaxAngularHelp = 20.0f;
  /// Slide angle (degrees) beyond which a growing slide is damped; 0 = off.
  float DriftLimitAngle = 0.0f;
  /// Anti-lock strength 0..1; 0 = off. The release threshold is 2.8 - 1.2 x ABS normalised slips.
  float ABS = 0.0f;
  /// Traction-control strength; 0 = off.
  float TCS = 0.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("MaxSteerAngle", &SteerConfig::MaxSteerAngle);
    b.Field("EnableSteerLimit", &SteerConfig::EnableSteerLimit);
    b.Field("SteerLimitCurve", &SteerConfig::SteerLimitCurve);
    b.Field("SteerChangeSpeedToVelocity", &SteerConfig::SteerChangeSpeedToVelocity);
    b.Field("SteerChangeSpeedFromVelocity", &SteerConfig::SteerChangeSpeedFromVelocity);
    b.Field("MaxVelocityAngleForHelp", &SteerConfig::MaxVelocityAngleForHelp);
    b.Field("MinSpeedForHelp", &SteerConfig::MinSpeedForHelp);
    b.Field("HelpDriftIntensity", &SteerConfig::HelpDriftIntensity);
    b.Field("HandBrakeAngularHelpCurve", &SteerConfig::HandBrakeAngularHelpCurve);
    b.Field("DriftResistanceCurve", &SteerConfig::DriftResistanceCurve);
    b.Field("MaxSpeedForMaxAngularHelp", &SteerConfig::MaxSpeedForMaxAngularHelp);
    b.Field("DriftLimitAngle", &SteerConfig::DriftLimitAngle);
    b.Field("ABS", &SteerConfig::ABS);
    b.Field("TCS", &SteerConfig::TCS);
  }

 private:
  static engine::AnimationCurve Points(std::initializer_list<engine::Keyframe> points) {
    return engine::AnimationCurve::FromPoints(std::span<const engine::Keyframe>(points.begin(), points.size()));
  }
};

}  // namespace Rovan
