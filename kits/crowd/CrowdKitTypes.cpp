#include "kits/crowd/CrowdKitTypes.h"

#include "engine/core/ComponentType.h"

namespace engine::crowd {

void RegisterCrowdKitTypes() {
}

}  // namespace engine::crowd
