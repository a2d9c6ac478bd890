/*
 * Enters the replay's camera, view and button components in the type registry under string names,
 * and registers the methods of the view and the button that can be called by name; the camera
 * exposes none.
 */
#include "game/replay/GameReplayTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/MethodRegistry.h"
#include "game/replay/ReplayCamera.h"
#include "game/replay/ReplayView.h"

namespace Rovan {

void RegisterGameReplayTypes() {
  engine::TypeRegistry::Register<ReplayCamera>("ReplayCamera");
  engine::TypeRegistry::Register<ReplayView>("ReplayView");
  engine::TypeRegistry::Register<ReplayButton>("ReplayButton");
  ENGINE_METHOD(ReplayButton, Press);
  // The view's buttons and time bar.
  ENGINE_METHOD(ReplayView, TogglePlay);
  ENGINE_METHOD(ReplayView, Rewind);
  ENGINE_METHOD(ReplayView, SetSpeedIndex);
  ENGINE_METHOD(ReplayView, NextCamera);
  ENGINE_METHOD(ReplayView, SeekFraction);
}

}  // namespace Rovan
