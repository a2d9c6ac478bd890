#pragma once
/*
 * Where physics debug lines go. The world hands its shapes, contacts, joints
 * and AABBs to a sink as world-space lines; the app connects a sink that
 * forwards to the renderer's debug draw. With no sink (the default) nothing is
 * drawn and nothing is computed.
 */
#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsDebugSink {
 public:
  virtual ~PhysicsDebugSink() = default;
  virtual void Line(const Vector3& from, const Vector3& to, const Color& color) = 0;
  /// Three great circles; the default builds them from Line (24 segments each).
  virtual void WireSphere(const Vector3& center, float radius, const Color& color);
};

}  // namespace engine
