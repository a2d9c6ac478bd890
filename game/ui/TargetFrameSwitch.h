#pragma once
/*
 * A settings button that toggles the frame-rate cap between 30 and 60 frames
 * per second and shows the cap as "Max FPS: {0}".
 *
 * Before its first frame it sets the cap to 30 on a phone (battery and heat)
 * and 60 elsewhere. The cap is not persisted: every run starts from the
 * platform default.
 *
 * The click comes from the Button on the same object: the component adds
 * OnClick to that button's listeners in its creation call and removes it when
 * destroyed. OnClick is public so that other code can press it too.
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace Rovan::UI {

class TargetFrameSwitch : public engine::Behaviour {
 public:
  static constexpr int cLowFrameRate = 30;   ///< frames per second
  static constexpr int cHighFrameRate = 60;  ///< frames per second

  /// Shows the cap.
  engine::Ref<engine::ui::Label> CurrentFpsText;

  /// 60 -> 30, anything else -> 60; updates the label.
  void OnClick();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("CurrentFpsText", &TargetFrameSwitch::CurrentFpsText);
  }

 private:
  void UpdateText();

  engine::Ref<engine::ui::Button> mButton;
};

}  // namespace Rovan::UI
