#include "kits/crowd/CrowdKitTypes.h"

#include "engine/core/ComponentType.h"
#include "kits/crowd/Walker.h"

namespace engine::crowd {

void RegisterCrowdKitTypes() {
  TypeRegistry::Register<Walker>("Walker");
}

}  // namespace engine::crowd
