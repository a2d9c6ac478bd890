#include "game/ui/GameUiTypes.h"

#include "engine/core/ComponentType.h"
#include "game/ui/DisappearingText.h"
#include "game/ui/LookAtTransform.h"
#include "game/ui/QualitySwitch.h"
#include "game/ui/TargetFrameSwitch.h"

namespace Rovan::UI {

void RegisterGameUiTypes() {
  engine::TypeRegistry::Register<DisappearingText>("DisappearingText");
  engine::TypeRegistry::Register<TargetFrameSwitch>("TargetFrameSwitch");
  engine::TypeRegistry::Register<QualitySwitch>("QualitySwitch");
  engine::TypeRegistry::Register<LookAtTransform>("LookAtTransform");
}

}  // namespace Rovan::UI
