#pragma once

namespace engine::enginesound {

// Makes the kit's components known to scene and template files by type name.
void RegisterEngineSoundKitTypes();

}  // namespace engine::enginesound
