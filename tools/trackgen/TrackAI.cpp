#include "tools/trackgen/TrackAI.h"

#include <string>

namespace engine::trackgen {

using nlohmann::json;

namespace {

struct Waypoint {
  float x, z;
  float left, right;  ///< overtaking room, m
  float limit;        ///< m/s
};

// Limits: about 32 m/s on the straights; in the corners sqrt(a r) with a
// lateral acceleration a of about 6 m/s^2 (radius r of 35-50 m: 14-17 m/s).
// The gap between the terrain and the wall leaves no room to overtake.
constexpr Waypoint cRoute[] = {
    {-120.0f, -25.0f, 3.0f, 3.0f, 60.0f},  // south straight, westwards
    {-240.0f, -25.0f, 3.0f, 3.0f, 36.0f},
    {-300.0f, -20.0f, 1.5f, 1.5f, 18.0f},  // corner south-west
    {-336.0f, 10.0f, 1.5f, 1.5f, 18.0f},
    {-348.0f, 80.0f, 3.0f, 3.0f, 60.0f},  // west straight, northwards
    {-348.0f, 215.0f, 3.0f, 3.0f, 28.0f},
    {-343.0f, 258.0f, 1.5f, 1.5f, 16.0f},  // corner north-west
    {-326.0f, 286.0f, 1.5f, 1.5f, 15.0f},
    {-298.0f, 299.0f, 2.0f, 2.0f, 20.0f},
    {-250.0f, 302.0f, 3.0f, 3.0f, 60.0f},  // cross straight, eastwards, past building 3
    {-175.0f, 300.0f, 3.0f, 3.0f, 36.0f},
    {-132.0f, 297.0f, 1.5f, 1.5f, 17.0f},
    {-97.0f, 286.0f, 0.0f, 0.0f, 14.0f},  // corner north-east into the gap
    {-81.0f, 262.0f, 0.0f, 0.0f, 14.0f},
    {-75.0f, 232.0f, 0.0f, 0.0f, 16.0f},  // the gap: wall end 6 m left, terrain edge 5 m right
    {-74.0f, 170.0f, 1.0f, 1.0f, 55.0f},
    {-72.0f, 100.0f, 2.0f, 2.0f, 30.0f},
    {-80.0f, 20.0f, 1.5f, 1.5f, 16.0f},  // corner south-east
    {-95.0f, -10.0f, 1.5f, 1.5f, 16.0f},
};
constexpr int cFirstWaypointId = 9200;

json Vec(float x, float y, float z) { return json::array({x, y, z}); }

}  // namespace

json AiRoute(const std::string& configAsset) {
  json children = json::array();
  json waypoints = json::array();
  int i = 0;
  for (const Waypoint& w : cRoute) {
    const int id = cFirstWaypointId + i;
    children.push_back({{"name", "Waypoint_" + std::to_string(i)}, {"id", id}, {"position", Vec(w.x, 0.0f, w.z)}});
    waypoints.push_back({{"Point", {{"ref", id}}},
                         {"OvertakeZoneLeft", w.left},
                         {"OvertakeZoneRight", w.right},
                         {"SpeedLimit", w.limit}});
    ++i;
  }
  return {{"name", "AIRoute"},
          {"position", Vec(0, 0, 0)},
          {"components",
           {{{"type", "AIPath"},
             {"fields", {{"LoopedPath", true}, {"AIConfigAsset", configAsset}, {"Waypoints", waypoints}}}}}},
          {"children", children}};
}

json AiBoostZones() {
  // On the west straight and the cross straight, wide enough for any offset.
  const struct {
    const char* name;
    float x, z, sx, sz;
  } zones[] = {{"BoostZone_West", -348.0f, 130.0f, 16.0f, 40.0f}, {"BoostZone_Cross", -215.0f, 301.0f, 40.0f, 16.0f}};
  json out = json::array();
  for (const auto& z : zones) {
    out.push_back({{"name", z.name},
                   {"layer", 2},
                   {"position", Vec(z.x, 1.5f, z.z)},
                   {"components",
                    {{{"type", "BoxCollider"}, {"fields", {{"IsTrigger", true}, {"Size", Vec(z.sx, 3.0f, z.sz)}}}},
                     {{"type", "AITrigger"}, {"fields", {{"BoostProbability", 0.5}}}}}}});
  }
  return {{"name", "AIBoostZones"}, {"children", out}};
}

json AiCar(const std::string& name, const std::string& carTemplate, float x, float z, float yaw,
           const std::string& driver, const std::string& configAsset) {
  return {{"name", name},
          {"template", carTemplate},
          {"position", Vec(x, 0.0f, z)},
          {"rotation", Vec(0.0f, yaw, 0.0f)},
          {"components", {{{"type", driver}, {"fields", {{"AIConfigAsset", configAsset}}}}}}};
}

}  // namespace engine::trackgen
