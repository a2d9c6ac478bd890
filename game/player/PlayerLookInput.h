#pragma once
/*
 * The part of the player's input that the camera reads: this frame's look
 * movement, whether the player is turning the view by hand, and the
 * change-view command. The driver input derives from it and fills it in its
 * update; the camera (its UserControl) reads it in the late update.
 *
 * ViewDelta is in degrees for the mouse axes and in pixels for a finger;
 * the camera takes either unscaled.
 */
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/player/InitializePlayer.h"

namespace Rovan {

class PlayerLookInput : public InitializePlayer {
 public:
  const engine::Vector2& ViewDelta() const { return mViewDelta; }
  bool ManualCameraRotation() const { return mManualCameraRotation; }
  /// On-screen look control: stores the value and nothing else.
  void SetViewDelta(const engine::Vector2& delta) { mViewDelta = delta; }
  /// Set by the input's own reading (and by on-screen controls and tests).
  void SetManualCameraRotation(bool manual) { mManualCameraRotation = manual; }
  /// Raises OnChangeViewAction.
  void ChangeView() { OnChangeViewAction.Invoke(); }

  engine::Event<> OnChangeViewAction;

 protected:
  engine::Vector2 mViewDelta{0.0f};
  bool mManualCameraRotation = false;
};

}  // namespace Rovan
