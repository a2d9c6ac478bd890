#pragma once
/*
 * The AI content of the generated scenes: the race route round the skid pad
 * and the terrain, past the wall and building 3, with its speed limits and
 * overtaking zones; two boost zones on its straights; AI cars on it.
 *
 * Route (metres, x right, z forward; driven clockwise seen from above): west
 * along z = -30 south of the skid pad, north along x = -372 west of it, east
 * along the cross straight (z = 300) south of building 3, south through the
 * 12 m gap between the terrain's east edge (x = -80) and the wall's west end
 * (-68, 230), down x = -74 beside the terrain, and back west. About 1.14 km;
 * nothing of the main straight (x = 0) is used, so it may grow freely.
 */
#include <string>

#include <nlohmann/json.hpp>

namespace engine::trackgen {

/// The route object "AIRoute" (AIPath with one child per waypoint, ids 9200..)
/// whose drivers without a configuration use `configAsset`.
nlohmann::json AiRoute(const std::string& configAsset);
/// Two boost zones (AITrigger on trigger boxes, on the ignore-ray-cast layer).
nlohmann::json AiBoostZones();
/// A car from `carTemplate` at (x, z) turned by yaw degrees, driven by `driver`
/// (a component type name) with the configuration asset `configAsset`.
nlohmann::json AiCar(const std::string& name, const std::string& carTemplate, float x, float z, float yaw,
                     const std::string& driver, const std::string& configAsset);

}  // namespace engine::trackgen
