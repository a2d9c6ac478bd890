/*
 * Connects the physics world's debug output to the renderer through a sink and a render overlay
 * that draws the world each time it runs.
 */
#include "engine/bridge/PhysicsDebugBridge.h"

#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

namespace {
/// Forwards world-space lines into the frame's debug draw.
class RenderDebugSink final : public PhysicsDebugSink {
 public:
  void Line(const Vector3& from, const Vector3& to, const Color& color) override {
    // The target is set just while the overlay runs; lines sent at other times are dropped.
    if (mDraw) mDraw->Line(from, to, color);
  }
  DebugDraw* mDraw = nullptr;
};
}  // namespace

void EnablePhysicsDebugDraw(Runtime& runtime, uint32_t bits) {
  if constexpr (!DebugDraw::cCompiledIn) return;
  auto sink = std::make_shared<RenderDebugSink>();
  PhysicsWorld& world = PhysicsWorld::Of(runtime);
  world.SetDebugSink(sink.get());
  // The world gets a raw pointer, so the callback's shared copy keeps the sink alive.
  RenderSystem::Of(runtime).Overlays().Add([sink, &world, bits](RenderBackend& backend) {
    backend.Debug().SetEnabled(true);
    sink->mDraw = &backend.Debug();
    world.DrawDebug(bits);
    sink->mDraw = nullptr;
  });
}

}  // namespace engine
