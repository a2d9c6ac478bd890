#pragma once
/*
 * Platform input queries the player controls need beyond named axes: the
 * accelerometer (tilt steering), the touch nearest to an on-screen control
 * (steering wheel, drag areas), the Escape key and split-screen support.
 *
 * The device state comes from an InputHelperSource that the platform layer
 * installs (SetSource); until one is installed there is no accelerometer, no
 * touch, the mouse sits at (0, 0) and no key goes down. The source is a
 * narrow read-only view, so the input module can serve it directly and tests
 * can script it.
 */
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Rovan {

/// Read-only view of this frame's device state.
class InputHelperSource {
 public:
  virtual ~InputHelperSource() = default;
  virtual bool HasAccelerometer() const = 0;
  /// Device acceleration in units of g, device axes.
  virtual engine::Vector3 Acceleration() const = 0;
  virtual int TouchCount() const = 0;
  /// Screen position (pixels) of touch i, 0 <= i < TouchCount(), in the platform's touch order.
  virtual engine::Vector2 TouchPosition(int index) const = 0;
  /// Mouse position (pixels).
  virtual engine::Vector2 MousePosition() const = 0;
  /// True in the frame the Escape key went down.
  virtual bool EscapeWentDown() const = 0;
};

class InputHelper {
 public:
  /// Installs the device view (null removes it). The caller keeps it alive.
  static void SetSource(const InputHelperSource* source) { sSource = source; }

  /// No effect on the supported platforms; kept for platforms that must switch the sensor on.
  static void EnableAccelerometer() {}
  static void DisableAccelerometer() {}
  /// The current acceleration, or (0, 0, 0) without an accelerometer (or a non-finite reading).
  static engine::Vector3 GetAccelerometerData();
  /// On a phone: the touch closest to pos (squared distance; ties keep the earlier
  /// touch), or (0, 0) without touches. Elsewhere: the mouse position.
  static engine::Vector2 GetNearestTouchPosition(const engine::Vector2& pos);
  static bool InputSupportSplitScreen() { return false; }
  static bool EscapeWasPresed();
  /// Empties names and returns 0: gamepads are chosen by index, not by name.
  static int GetGamepadNames(std::vector<std::string>& names);

 private:
  static inline const InputHelperSource* sSource = nullptr;
};

}  // namespace Rovan
