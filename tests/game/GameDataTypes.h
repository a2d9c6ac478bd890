#pragma once
// Every type the game's data files use: the settings name the car and rig
// templates, so any test that loads the settings must know all of them, or
// loading reports unknown components. The test links rovan::game.
#include "game/GameTypes.h"

namespace rovan_test {

inline void RegisterGameDataTypes() { Rovan::RegisterGameTypes(); }

}  // namespace rovan_test
