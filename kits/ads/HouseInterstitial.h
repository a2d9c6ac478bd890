#pragma once
/*
 * The house interstitial on screen: a full-screen canvas in the runtime's
 * persistent scene (so it stays over the scene load that follows a request),
 * drawn above every other canvas. It promotes the game itself: title, a few
 * lines about the drive, a "TEST AD" badge in test mode, a countdown and a
 * close button. The whole screen is one ray-cast target, so nothing under it
 * takes pointer input while it is shown.
 *
 * The countdown runs in unscaled time (a paused game does not hold it up).
 * Once it has run out, the close button, Escape (the Android back button),
 * Return or a gamepad's A or B closes the interstitial, which destroys it.
 */
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Runtime;
namespace ui {
class Button;
class Label;
}  // namespace ui
}  // namespace engine

namespace engine::ads {

class HouseInterstitial : public Behaviour {
 public:
  /// Canvas sort order: above every game canvas.
  static constexpr int cSortOrder = 1000;
  /// Name of the overlay's root object.
  static constexpr const char* cObjectName = "HouseInterstitial";

  /// Builds the overlay in the persistent scene and returns its controller.
  static HouseInterstitial& Create(Runtime& runtime, bool testMode, float countdownSeconds);

  /// Seconds left before it can be closed (0 once it can).
  float Remaining() const { return mRemaining; }
  bool CanClose() const { return mRemaining <= 0.0f; }
  /// Closes it when the countdown has run out; false (nothing happens) before.
  bool Close();
  /// The close button (for scripted clicks and tests).
  ui::Button* CloseButton() const { return mClose.Live(); }

  void OnUpdate() override;

 private:
  void Refresh();

  float mRemaining = 0.0f;
  int mShownSeconds = -1;
  Ref<ui::Label> mCountdown;
  Ref<ui::Button> mClose;
  Ref<ui::Label> mCloseCaption;
};

}  // namespace engine::ads
