#pragma once
/*
 * The accelerometer behind the SDL backend: the device sensor on phones, or a
 * fake one that tests and desktop tools set by hand. Readings are in g in the
 * landscape screen's axes (see Input::Acceleration).
 */
#include "engine/core/Math.h"

namespace engine {

class Accelerometer {
 public:
  virtual ~Accelerometer() = default;
  /// True with a reading in g, landscape screen axes; false when there is none.
  virtual bool Read(Vector3& outG) = 0;
};

class FakeAccelerometer : public Accelerometer {
 public:
  void Set(const Vector3& g) {
    mValue = g;
    mHasValue = true;
  }
  bool Read(Vector3& outG) override {
    if (mHasValue) outG = mValue;
    return mHasValue;
  }

 private:
  Vector3 mValue{0.0f, 0.0f, 0.0f};
  bool mHasValue = false;
};

/// Converts a sensor reading (m/s^2 in the device's natural portrait axes: x
/// right, y toward the top edge, z out of the screen; at rest it points away
/// from the ground) to g in the landscape screen's axes, for a phone held with
/// its top edge on the left: x = y_dev / g0, y = -x_dev / g0, z = -z_dev / g0,
/// so the reading points toward the ground and a tilt to the right gives x > 0.
/// Non-finite components read 0.
Vector3 LandscapeAccelerationFromDevice(const Vector3& metresPerSecond2);

inline constexpr float cStandardGravity = 9.80665f;  ///< m/s^2 per g

}  // namespace engine
