/*
 * Moves the application's frame-rate cap between the two constants on a click and shows it in the
 * label. The component keeps no copy of the cap: click and label read it back from the
 * application, so a change made elsewhere is respected.
 */
#include "game/ui/TargetFrameSwitch.h"

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/SceneObject.h"

namespace Rovan::UI {

void TargetFrameSwitch::OnCreate() {
  if (engine::ui::Button* button = GetComponent<engine::ui::Button>()) {
    mButton.Reset(button);
    button->OnClick().Add(this, &TargetFrameSwitch::OnClick);
  }
}

void TargetFrameSwitch::OnDestroy() {
  // The button can be gone before this component, so the listener is removed only from a live one.
  if (engine::ui::Button* button = mButton.Live()) button->OnClick().RemoveAll(this);
  mButton.Reset();
}

void TargetFrameSwitch::OnStart() {
  engine::Application::SetTargetFrameRate(engine::Application::IsMobilePlatform() ? cLowFrameRate : cHighFrameRate);
  UpdateText();
}

void TargetFrameSwitch::OnClick() {
  const int cap = engine::Application::TargetFrameRate() == cHighFrameRate ? cLowFrameRate : cHighFrameRate;
  engine::Application::SetTargetFrameRate(cap);
  UpdateText();
}

void TargetFrameSwitch::UpdateText() {
  if (engine::ui::Label* label = CurrentFpsText.Live()) {
    label->SetText(engine::Format("Max FPS: {0}", engine::Application::TargetFrameRate()));
  }
}

}  // namespace Rovan::UI
