/*
 * Translates the input layer's touches and mouse into one list of pointer samples per frame and
 * hands it to the UI event system.
 */
#include "engine/app/UiInputBridge.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void UiInputBridge::OnInputPhase() {
  // No canvas has asked for an event system yet: nothing to route.
  auto* events = mRuntime.FindSystem<ui::EventSystem>();
  if (!events) return;
  const Input& input = Input::Of(mRuntime);
  // A size not yet known (0) is not passed on, so the UI keeps its previous one.
  if (input.ScreenWidth() > 0 && input.ScreenHeight() > 0) events->SetScreenSize(input.ScreenWidth(), input.ScreenHeight());
  mSamples.clear();
  for (int i = 0; i < input.TouchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    // An ended or cancelled touch is still sent, as not pressed, so the UI gets to see the
    // release.
    const bool pressed = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    mSamples.push_back({t.fingerId, t.position, pressed});
  }
  if (!mMouseIsTouch) mSamples.push_back({ui::cMousePointerId, input.MousePosition(), input.GetMouseButton(0)});
  events->FeedPointers(mSamples);
}

}  // namespace engine
