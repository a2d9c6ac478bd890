/*
 * Device queries are answered from the input of whichever runtime is current at the moment of the
 * call, so the class holds no state. Without a runtime they return zero or false.
 */
#include "app/EngineInputSource.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace rovan_app {

namespace {
// Looked up afresh on each query rather than cached; callers must test for null.
const engine::Input* CurrentInput() {
  engine::Runtime* rt = engine::Runtime::Current();
  return rt ? &engine::Input::Of(*rt) : nullptr;
}
}  // namespace

bool EngineInputSource::HasAccelerometer() const {
  const auto* in = CurrentInput();
  // The squared length suffices to tell zero from non-zero: (0, -1, 0) gives 1, hence true.
  return in && engine::math::SqrMagnitude(in->Acceleration()) > 0.0f;
}

engine::Vector3 EngineInputSource::Acceleration() const {
  const auto* in = CurrentInput();
  return in ? in->Acceleration() : engine::Vector3(0.0f);
}

int EngineInputSource::TouchCount() const {
  const auto* in = CurrentInput();
  return in ? in->TouchCount() : 0;
}

engine::Vector2 EngineInputSource::TouchPosition(int index) const {
  const auto* in = CurrentInput();
  return in ? in->GetTouch(index).position : engine::Vector2(0.0f);
}

engine::Vector2 EngineInputSource::MousePosition() const {
  const auto* in = CurrentInput();
  return in ? in->MousePosition() : engine::Vector2(0.0f);
}

bool EngineInputSource::EscapeWentDown() const {
  const auto* in = CurrentInput();
  // The null test must come first, as it guards the call.
  return in && in->GetKeyDown(engine::KeyCode::Escape);
}

}  // namespace rovan_app
