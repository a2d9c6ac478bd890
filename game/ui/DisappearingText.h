#pragma once
/*
 * A world-space hint ("Press E to enter") that fades out and removes its
 * object once something passes through the object's trigger zone.
 *
 * Lives on an object with a static trigger collider; any collider counts,
 * the character mover's capsule included. `Text` is a label under a
 * world-space canvas. The first matching trigger event (enter or exit, per
 * `Action`) starts the fade; later events change nothing. During the fade the
 * label's alpha is the remaining time over `DisappearTime` (1 -> 0, the RGB
 * kept), written once per frame; when the time is used up the whole object is
 * destroyed.
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Label.h"
#include "game/ui/DisappearAction.h"

namespace Rovan::UI {

class DisappearingText : public engine::Behaviour {
 public:
  /// The text that fades (a label on a world-space canvas).
  engine::Ref<engine::ui::Label> Text;
  /// Length of the fade, seconds of scaled game time.
  float DisappearTime = 3.0f;
  /// Which trigger event starts the fade.
  DisappearAction Action = DisappearAction::OnEnterZone;

  /// True once the fade has been started (it is never started twice).
  bool FadeStarted() const { return mFadeStarted; }

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Text", &DisappearingText::Text);
    b.Field("DisappearTime", &DisappearingText::DisappearTime);
    b.Field("Action", &DisappearingText::Action);
  }

 private:
  void StartFade();
  engine::Sequence Fade();

  engine::SequenceHandle mFade;
  bool mFadeStarted = false;
};

}  // namespace Rovan::UI
