/*
 * Forwards the platform question to the application layer; no asset field affects the answer.
 */
#include "game/core/GameSettings.h"

#include "engine/app/Application.h"

namespace Rovan {

bool GameSettings::IsMobilePlatform() const { return engine::Application::IsMobilePlatform(); }

}  // namespace Rovan
