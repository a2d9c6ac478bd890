#pragma once
/*
 * Registers the player-folder components under the names data files use
 * ("CarControllerInput", "GameController", "PlayerController",
 * "PlayerLookInput"). Called once at start-up by the app and the tests.
 */
namespace Rovan {
void RegisterGamePlayerTypes();
}
