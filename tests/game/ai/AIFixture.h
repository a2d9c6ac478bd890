#pragma once
// The AI tests' fixture: the car fixture's runway and car templates, routes
// built from waypoint objects the way a scene authors them (fields set before
// the creation call), and driver configuration assets made in code.
#include <memory>
#include <vector>

#include "../vehicle/CarFixture.h"
#include "engine/core/Log.h"
#include "game/ai/AIPath.h"
#include "game/ai/GameAiTypes.h"
#include "game/ai/RaceAIConfig.h"
#include "game/ai/RaceAIControl.h"

namespace rovan_test {

struct Waypoint {
  engine::Vector3 at;
  float left = 0.0f, right = 0.0f, limit = 20.0f;
};

class AITest : public CarTest {
 protected:
  AITest() { Rovan::RegisterGameAiTypes(); }

  /// A route object with one child per waypoint; the route's creation call runs here.
  Rovan::AIPath& Route(const std::vector<Waypoint>& points, bool looped = true, const char* name = "Route") {
    engine::SceneObject& o = Object(name);
    o.SetActive(false);
    auto& path = o.AddComponent<Rovan::AIPath>();
    path.LoopedPath = looped;
    for (size_t i = 0; i < points.size(); ++i) {
      engine::SceneObject& w = Object(std::string(name) + "_WP" + std::to_string(i), &o);
      w.GetTransform().SetPosition(points[i].at);
      path.Waypoints.emplace_back(engine::Ref<engine::Transform>(&w.GetTransform()), points[i].left, points[i].right,
                                  points[i].limit);
    }
    o.SetActive(true);
    return path;
  }

  /// A straight route along +z through x from z0 to z1, with waypoints every 50 m.
  Rovan::AIPath& Straight(float x, float z0, float z1, float limit = 20.0f, float left = 3.0f, float right = 3.0f) {
    std::vector<Waypoint> points;
    for (float z = z0; z <= z1 + 1e-3f; z += 50.0f) points.push_back({{x, 0.0f, z}, left, right, limit});
    return Route(points, false);
  }

  Rovan::RaceAIConfigAsset& RaceConfig() {
    configs.push_back(std::make_unique<Rovan::RaceAIConfigAsset>());
    return static_cast<Rovan::RaceAIConfigAsset&>(*configs.back());
  }

  /// The race driver added to a car that is already settled (its start step runs in the next frame).
  Rovan::RaceAIControl& RaceDriver(Rovan::CarController& car, Rovan::AIPath* path, Rovan::BaseAIConfigAsset* config) {
    auto& ai = car.Owner().AddComponent<Rovan::RaceAIControl>();
    ai.AIPath = path;
    ai.AIConfigAsset = config;
    return ai;
  }

  /// A settled, idling car of the given template at pos facing +z.
  Rovan::CarController& SettledCar(const std::string& name, const engine::Vector3& pos) {
    Rovan::CarController& car = Car(name, pos);
    StartAndSettle(car);
    return car;
  }

  std::vector<std::unique_ptr<Rovan::BaseAIConfigAsset>> configs;
};

}  // namespace rovan_test
