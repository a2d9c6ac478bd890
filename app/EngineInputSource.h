#pragma once
/*
 * The game's device view (InputHelperSource) on top of the engine's input
 * layer: touches, mouse, accelerometer and the Escape/back key of the
 * current runtime's frame.
 */
#include "game/core/InputHelper.h"

namespace rovan_app {

class EngineInputSource final : public Rovan::InputHelperSource {
 public:
  /// True once a non-zero reading arrived: desktops report none.
  bool HasAccelerometer() const override;
  engine::Vector3 Acceleration() const override;
  int TouchCount() const override;
  engine::Vector2 TouchPosition(int index) const override;
  engine::Vector2 MousePosition() const override;
  bool EscapeWentDown() const override;
};

}  // namespace rovan_app
