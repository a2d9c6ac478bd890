/*
 * Switches on record keeping in the damage controllers, then registers a render overlay that looks
 * the controllers up anew on each draw and walks their rings from newest to oldest.
 */
#include "game/damage/DamageDebugDraw.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/components/RenderSystem.h"
#include "game/damage/VehicleDamageController.h"

namespace Rovan {

void EnableDamageDebugDraw(engine::Runtime& runtime) {
  if constexpr (!engine::DebugDraw::cCompiledIn) return;
  VehicleDamageController::SetKeepDebugRecords(true);
  engine::Runtime* rt = &runtime;
  // The callback outlives this call, so the runtime it points to must stay alive while the overlay
  // can run.
  engine::RenderSystem::Of(runtime).Overlays().Add([rt](engine::RenderBackend& backend) {
    engine::DebugDraw& draw = backend.Debug();
    draw.SetEnabled(true);
    // A debug view: the lookup's list is made per frame.
    for (const VehicleDamageController* controller : rt->FindObjectsOfType<VehicleDamageController>()) {
      const auto records = controller->GizmosData();
      const int newest = controller->CurrentGizmoIndex();
      // The floor keeps the force division finite when MaxCollisionMagnitude is zero.
      const float maxForce = std::max(controller->MaxCollisionMagnitude, 1e-3f);
      for (int age = 0; age < static_cast<int>(records.size()); ++age) {
        // Adding the count before the modulo avoids a negative index: with 20 slots, newest 2 and
        // age 5 give 17.
        const GizmoData& g =
            records[static_cast<size_t>((newest - age + VehicleDamageController::cGizmoCount) %
                                        VehicleDamageController::cGizmoCount)];
        if (g.Force == engine::Vector3(0.0f) && g.Normal == engine::Vector3(0.0f)) continue;  // never written
        // Falls from 1 at age 0 to 0.24 at age 19 of 20, so old records keep some colour.
        const float fresh = 1.0f - 0.8f * static_cast<float>(age) / VehicleDamageController::cGizmoCount;
        const auto fade = [fresh](engine::Color c) {
          return engine::Color{0.5f + (c.r - 0.5f) * fresh, 0.5f + (c.g - 0.5f) * fresh, 0.5f + (c.b - 0.5f) * fresh, 1.0f};
        };
        draw.WireSphere(g.Point, 0.06f, fade({1.0f, 1.0f, 0.2f, 1.0f}));
        draw.Ray(g.Point, g.Normal * 0.4f, fade({0.2f, 0.9f, 1.0f, 1.0f}));
        draw.Ray(g.Point, g.Force / maxForce, fade({1.0f, 0.15f, 0.1f, 1.0f}));
      }
    }
  });
}

}  // namespace Rovan
