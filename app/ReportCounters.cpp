/*
 * Feeds the game's figures into the engine's run report as pairs of a name and a function that
 * works the figure out from the runtime it is given. The functions capture nothing, so no object
 * or system pointer is kept between calls. Cars and drivers are counted by searching the runtime's
 * objects; the other figures are asked of its physics or render system.
 */
#include "app/ReportCounters.h"

#include "engine/app/RunReport.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/components/RenderSystem.h"
#include "game/ai/BaseAIControl.h"
#include "game/vehicle/CarController.h"

namespace rovan_app {

void RegisterReportCounters() {
  using engine::RunReport;
  RunReport::AddCounter("cars", [](engine::Runtime& runtime) {
    return static_cast<double>(runtime.FindObjectsOfType<Rovan::CarController>().size());
  });
  RunReport::AddCounter("aiDrivers", [](engine::Runtime& runtime) {
    return static_cast<double>(runtime.FindObjectsOfType<Rovan::BaseAIControl>().size());
  });
  RunReport::AddCounter("bodies", [](engine::Runtime& runtime) {
    const auto* world = runtime.FindSystem<engine::PhysicsWorld>();
    // Without a physics world the count is 0, the same as for an empty one.
    return world ? static_cast<double>(world->BodyCount()) : 0.0;
  });
  RunReport::AddCounter("renderers", [](engine::Runtime& runtime) {
    const auto* render = runtime.FindSystem<engine::RenderSystem>();
    return render ? static_cast<double>(render->RendererCount()) : 0.0;
  });
  RunReport::AddCounter("particleSystems", [](engine::Runtime& runtime) {
    const auto* render = runtime.FindSystem<engine::RenderSystem>();
    return render ? static_cast<double>(render->ParticleSystemCount()) : 0.0;
  });
  // A digest stays a 64-bit integer: a double is exact only up to 2^53 and would round off the
  // hash's low bits.
  RunReport::AddDigest("physicsStateHash", [](engine::Runtime& runtime) -> uint64_t {
    const auto* world = runtime.FindSystem<engine::PhysicsWorld>();
    return world ? world->StateHash() : 0;
  });
  RunReport::AddCounter("nonFiniteRecoveries", [](engine::Runtime& runtime) {
    const auto* world = runtime.FindSystem<engine::PhysicsWorld>();
    return world ? static_cast<double>(world->NonFiniteRecoveries()) : 0.0;
  });
}

}  // namespace rovan_app
