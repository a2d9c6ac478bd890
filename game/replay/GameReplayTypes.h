#pragma once

namespace Rovan {

/// Registers the replay's components (cameras and view) with the type registry.
void RegisterGameReplayTypes();

}  // namespace Rovan
