#pragma once
/*
 * The player's mobile steering settings, kept as persistent integers next to
 * the chosen scheme ("MobileControlsIndex") and the drawer state:
 *
 *   "MobileSteerSensitivity"  percent, 25..200, default 100. Gain of the
 *                             analogue schemes: the tilt beyond the dead zone
 *                             and the wheel angle are multiplied by it before
 *                             they are clamped to full lock. The buttons steer
 *                             full lock either way and are not affected.
 *   "TiltDeadZone"            whole degrees of tilt, 0..30. When absent, the
 *                             tilt scheme's own DeadZone field (5) applies.
 *   "TiltCalibration"         the neutral tilt in hundredths of a degree,
 *                             -9000..9000, default 0. Subtracted from the tilt
 *                             before the dead zone, so a phone held at that
 *                             attitude drives straight.
 *
 * Tilt degrees are the tilt scheme's measure: the accelerometer's landscape x
 * (in g) times 90. Out-of-range stored values are clamped on reading. With
 * nothing stored the tilt and wheel mappings are exactly the unadjusted ones.
 *
 * The tilt scheme and the wheel read these through a cache: every write bumps
 * Revision(), and readers re-read when it changed, so no frame does a string
 * lookup. Without a running runtime every read gives the default and writes
 * are dropped. Written by MobileSettingsPanel (the drawer's controls) and by
 * tests.
 */
namespace Rovan::UI {

class MobileControlSettings {
 public:
  static constexpr const char* cSensitivityKey = "MobileSteerSensitivity";
  static constexpr const char* cDeadZoneKey = "TiltDeadZone";
  static constexpr const char* cCalibrationKey = "TiltCalibration";

  static constexpr int cDefaultSensitivityPercent = 100;
  static constexpr int cMinSensitivityPercent = 25;
  static constexpr int cMaxSensitivityPercent = 200;
  static constexpr int cMaxDeadZoneDegrees = 30;
  static constexpr int cMaxCalibrationCentidegrees = 9000;

  /// Stored sensitivity in percent, clamped; 100 when none is stored.
  static int SteerSensitivityPercent();
  static void SetSteerSensitivityPercent(int percent);
  /// The gain, SteerSensitivityPercent / 100.
  static float SteerSensitivity() { return static_cast<float>(SteerSensitivityPercent()) / 100.0f; }

  static bool HasTiltDeadZone();
  /// Stored dead zone in degrees (clamped), or `fallback` when none is stored.
  static float TiltDeadZone(float fallback);
  static void SetTiltDeadZone(int degrees);
  /// Forgets the stored dead zone: the scheme's own field applies again.
  static void ClearTiltDeadZone();

  /// Neutral tilt in degrees (stored hundredths / 100); 0 when none is stored.
  static float TiltNeutral();
  /// Stores the neutral tilt (degrees, rounded to hundredths and clamped).
  static void SetTiltNeutral(float degrees);
  /// The tilt of the device now, in tilt degrees (accelerometer x times 90; 0 without one).
  static float CurrentTilt();
  /// Makes the current attitude neutral and returns the stored neutral tilt (degrees).
  static float CalibrateTilt();

  /// Bumped by every write; readers compare it to refresh their cached values.
  static int Revision() { return sRevision; }

 private:
  static inline int sRevision = 0;
};

}  // namespace Rovan::UI
