#pragma once

namespace Rovan {

// Registers the menu, car choice, level and ad-gate components and the scene
// scripts, with their button targets.
void RegisterGameShellTypes();

}  // namespace Rovan
