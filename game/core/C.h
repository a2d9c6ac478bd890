#pragma once
/*
 * Unit constants for speeds. Both multiply a speed in metres per second:
 * KPHMult gives km/h, MPHMult gives mph. Read by the vehicle speed readouts,
 * the dashboard and the AI speed limits.
 */
namespace Rovan {

class C {
 public:
  /// m/s to km/h: 3600 s/h / 1000 m/km.
  static constexpr float KPHMult = 3.6f;
  /// m/s to mph: 3600 s/h / 1609.344 m/mi = 2.2369363, stored as the nearest float.
  static constexpr float MPHMult = 2.236936f;
};

}  // namespace Rovan
