#pragma once
/*
 * Live input from SDL: keyboard, mouse, touch, game controllers (with
 * hot-plug), the accelerometer sensor, window focus and size, and quit
 * requests, turned into engine input events once per frame.
 *
 * It starts SDL's event, game-controller and sensor subsystems itself
 * (reference counted, so it works with or without the renderer's window and
 * in either order) and works headless with no devices at all. Controller
 * events arrive even while no window has focus, so headless runs and tests
 * with virtual joysticks see them. With `deviceInput` off only quit requests
 * pass: a replay brings its own focus and screen events, and a replay in a
 * window can still be closed.
 *
 * Coordinates become pixels with the origin at the bottom-left. Touch fingers
 * get small ids (the lowest free one, stable while the finger is down). The
 * Android back button arrives as Escape. SDL types stay inside this module.
 */
#include <memory>

#include "engine/input/Accelerometer.h"
#include "engine/input/InputBackend.h"

namespace engine {

class SdlInputBackend : public InputBackend {
 public:
  explicit SdlInputBackend(bool deviceInput = true);
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  /// False when SDL's event subsystems did not start (logged); polls then report nothing.
  bool IsAvailable() const;
  /// Replaces the device sensor (a FakeAccelerometer in tests or on desktop).
  void SetAccelerometer(std::unique_ptr<Accelerometer> accelerometer);
  /// Open game controllers.
  int ControllerCount() const;

  void Poll(const InputClock& clock, std::vector<InputEvent>& out) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
