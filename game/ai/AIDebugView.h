#pragma once
/*
 * The AI debug view: while enabled (the app's --debug-physics), every AI
 * driver that starts afterwards draws, in each rendered frame, its rays (red
 * where they hit, green where clear), its steering target and look-ahead
 * points (spheres of 0.5 m), its lateral offset (a line from the route point
 * to the offset target) and its speeds: a bar above the car, white up to the
 * current speed and yellow up to the target speed, 0.1 m per m/s. Built on
 * the engine's debug lines, so it draws nothing in builds without debug tools.
 */
#include "engine/core/Math.h"

namespace engine {
class DebugDraw;
}

namespace Rovan {

class AIDebugView {
 public:
  static void SetEnabled(bool enabled) { sEnabled = enabled; }
  static bool Enabled() { return sEnabled; }

  /// The speed bars above a car at `top` (the car's roof point): current and target speed, m/s.
  static void SpeedBars(engine::DebugDraw& draw, const engine::Vector3& top, float current, float target);

 private:
  static inline bool sEnabled = false;
};

}  // namespace Rovan
