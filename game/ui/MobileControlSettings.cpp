/*
 * Keeps three steering preferences as integers and clamps them both when storing and when reading,
 * so callers get values in range even from a bad save. Each access looks up the current runtime's
 * preferences afresh. A write that reaches the store also raises one shared revision counter,
 * which lets readers cache values and refresh them only after a change.
 */
#include "game/ui/MobileControlSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "game/core/InputHelper.h"

namespace Rovan::UI {

namespace {

// Null when no runtime is current; the callers below then use defaults or skip the write.
engine::Prefs* CurrentPrefs() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? &runtime->GetPrefs() : nullptr;
}

}  // namespace

int MobileControlSettings::SteerSensitivityPercent() {
  const engine::Prefs* prefs = CurrentPrefs();
  const int stored = prefs ? prefs->GetInt(cSensitivityKey, cDefaultSensitivityPercent) : cDefaultSensitivityPercent;
  return std::clamp(stored, cMinSensitivityPercent, cMaxSensitivityPercent);
}

void MobileControlSettings::SetSteerSensitivityPercent(int percent) {
  if (engine::Prefs* prefs = CurrentPrefs()) {
    prefs->SetInt(cSensitivityKey, std::clamp(percent, cMinSensitivityPercent, cMaxSensitivityPercent));
    ++sRevision;
  }
}

bool MobileControlSettings::HasTiltDeadZone() {
  const engine::Prefs* prefs = CurrentPrefs();
  return prefs && prefs->HasKey(cDeadZoneKey);
}

float MobileControlSettings::TiltDeadZone(float fallback) {
  const engine::Prefs* prefs = CurrentPrefs();
  // The fallback is returned as given, without the clamp to 0..30.
  if (!prefs || !prefs->HasKey(cDeadZoneKey)) return fallback;
  return static_cast<float>(std::clamp(prefs->GetInt(cDeadZoneKey), 0, cMaxDeadZoneDegrees));
}

void MobileControlSettings::SetTiltDeadZone(int degrees) {
  if (engine::Prefs* prefs = CurrentPrefs()) {
    prefs->SetInt(cDeadZoneKey, std::clamp(degrees, 0, cMaxDeadZoneDegrees));
    ++sRevision;
  }
}

void MobileControlSettings::ClearTiltDeadZone() {
  if (engine::Prefs* prefs = CurrentPrefs()) {
    prefs->DeleteKey(cDeadZoneKey);
    ++sRevision;
  }
}

float MobileControlSettings::TiltNeutral() {
  const engine::Prefs* prefs = CurrentPrefs();
  const int stored = prefs ? prefs->GetInt(cCalibrationKey, 0) : 0;
  return static_cast<float>(std::clamp(stored, -cMaxCalibrationCentidegrees, cMaxCalibrationCentidegrees)) / 100.0f;
}

void MobileControlSettings::SetTiltNeutral(float degrees) {
  // NaN would pass through std::clamp, and rounding it has no defined integer result.
  if (!std::isfinite(degrees)) degrees = 0.0f;
  const float limit = static_cast<float>(cMaxCalibrationCentidegrees);
  // Clamping before rounding keeps the result within int. For example, 12.346 degrees becomes
  // 1234.6, is stored as 1235 and reads back as 12.35.
  const int centi = static_cast<int>(std::lround(std::clamp(degrees * 100.0f, -limit, limit)));
  if (engine::Prefs* prefs = CurrentPrefs()) {
    prefs->SetInt(cCalibrationKey, centi);
    ++sRevision;
  }
}

float MobileControlSettings::CurrentTilt() { return InputHelper::GetAccelerometerData().x * 90.0f; }

float MobileControlSettings::CalibrateTilt() {
  // CurrentTilt ignores the stored neutral, so calibrating twice in one attitude gives the same
  // result instead of adding up.
  SetTiltNeutral(CurrentTilt());
  return TiltNeutral();
}

}  // namespace Rovan::UI
