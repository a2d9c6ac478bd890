#pragma once

namespace engine::crowd {

// Makes the kit's components known to scene and template files by type name.
void RegisterCrowdKitTypes();

}  // namespace engine::crowd
