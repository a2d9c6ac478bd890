/*
 * Turns a device reading into landscape g: an x of -9.80665 gives y = 1.
 */
#include "engine/input/Accelerometer.h"

#include <cmath>

namespace engine {

Vector3 LandscapeAccelerationFromDevice(const Vector3& d) {
  auto f = [](float v) { return std::isfinite(v) ? v / cStandardGravity : 0.0f; };
  return {f(d.y), -f(d.x), -f(d.z)};
}

}  // namespace engine
