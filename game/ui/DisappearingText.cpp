#include "game/ui/DisappearingText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Rovan::UI {

namespace {
constexpr float cDefaultDisappearTime = 3.0f;  // s
}

void DisappearingText::OnCreate() {
  // A negative or zero time is a valid "remove at once"; only a non-finite one
  // would turn the alpha into NaN.
  if (!std::isfinite(DisappearTime)) {
    engine::Log::Error("DisappearingText {0}: DisappearTime {1} is not a number of seconds; using {2}",
                       Owner().Name(), DisappearTime, cDefaultDisappearTime);
    DisappearTime = cDefaultDisappearTime;
  }
  if (!Text) {
    engine::Log::Error("DisappearingText {0}: no Text; the hint is removed without a fade", Owner().Name());
  }
}

void DisappearingText::OnTriggerEnter(engine::Collider&) {
  if (Action == DisappearAction::OnEnterZone) StartFade();
}

void DisappearingText::OnTriggerExit(engine::Collider&) {
  if (Action == DisappearAction::OnExitZone) StartFade();
}

void DisappearingText::StartFade() {
  if (mFadeStarted) return;
  mFadeStarted = true;
  mFade = StartSequence(Fade());
}

engine::Sequence DisappearingText::Fade() {
  float timer = DisappearTime;
  while (timer > 0.0f) {
    timer -= GetTime().Delta();
    if (engine::ui::Label* label = Text.Live()) {
      engine::Color c = label->GetColor();
      // The last step overshoots below zero; the alpha stops at fully clear.
      c.a = std::max(timer, 0.0f) / DisappearTime;
      label->SetColor(c);
    }
    co_await engine::NextFrame();
  }
  GetRuntime().Destroy(Owner());
}

}  // namespace Rovan::UI
