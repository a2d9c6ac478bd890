#pragma once
/*
 * Registers every type the game's data files name, engine and game alike,
 * under the names the files use. The `rovan` executable calls it once at
 * start-up; so does any test or tool that loads the game's settings, scenes
 * or templates (the settings name the car and rig templates, so loading them
 * needs all of it). Calling it again is harmless.
 */

namespace Rovan {

void RegisterGameTypes();

}  // namespace Rovan
