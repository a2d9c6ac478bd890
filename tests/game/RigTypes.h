#pragma once
// The types the player rig templates use. The resources settings name the rig
// templates, so any test that loads the settings must know these types, or
// loading them reports unknown components.
#include "engine/render/components/RenderRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/GameCameraTypes.h"
#include "game/player/GamePlayerTypes.h"
#include "game/ui/GameUiTypes.h"

namespace rovan_test {

inline void RegisterRigTypes() {
  engine::RegisterRenderTypes();
  engine::ui::RegisterUiTypes();
  Rovan::RegisterGamePlayerTypes();
  Rovan::RegisterGameCameraTypes();
  Rovan::UI::RegisterGameUiTypes();
}

}  // namespace rovan_test
