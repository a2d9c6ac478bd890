#pragma once
/*
 * Settings of a car's gearbox: shift times, automatic or manual, the forward
 * ratios, final drive and reverse. A plain record serialised with the car
 * (CarController.Gearbox); the car builds its overall ratio table from it at
 * creation.
 *
 * Overall ratio of forward gear k = GearsRatio[k - 1] x MainRatio; reverse is
 * -(ReversGearRatio x MainRatio), negative so that reverse torque drives
 * backwards. The defaults are those of a new record: the ratios are authored
 * per car (a record without forward gears or final drive is reported at the
 * car's creation).
 */
#include <vector>

namespace Rovan {

struct GearboxConfig {
  /// Duration of an up-shift (s); no torque reaches the wheels meanwhile.
  float ChangeUpGearTime = 0.3f;
  /// Duration of a down-shift (s).
  float ChangeDownGearTime = 0.2f;
  /// Automatic shifting, and the brake pedal drives backwards in reverse.
  bool AutomaticGearBox = true;
  /// Forward gear ratios, first gear first.
  std::vector<float> GearsRatio;
  /// Final-drive ratio, multiplied into every gear.
  float MainRatio = 0.0f;
  bool HasRGear = true;
  /// Reverse gear ratio, given as a positive number.
  float ReversGearRatio = 0.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime);
    b.Field("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime);
    b.Field("AutomaticGearBox", &GearboxConfig::AutomaticGearBox);
    b.Field("GearsRatio", &GearboxConfig::GearsRatio);
    b.Field("MainRatio", &GearboxConfig::MainRatio);
    b.Field("HasRGear", &GearboxConfig::HasRGear);
    b.Field("ReversGearRatio", &GearboxConfig::ReversGearRatio);
  }
};

}  // namespace Rovan
