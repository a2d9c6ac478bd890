#pragma once
/*
 * Registers the AI types the data files name: the route, the trigger zone,
 * the drivers (components) and the driver configuration assets.
 */
namespace Rovan {

void RegisterGameAiTypes();

}  // namespace Rovan
