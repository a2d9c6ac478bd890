#pragma once
/*
 * --debug-physics for damage: every vehicle damage controller keeps its ring
 * of the 20 most recent impact records (as EnableLogAndGizmo does, without the
 * log lines), and each rendered frame draws them as debug lines: a small
 * sphere at the contact point, the surface normal (cyan, 0.4 m) and the
 * damage force (red, 1 m at MaxCollisionMagnitude). The newest record is
 * drawn brightest; older ones fade toward grey.
 *
 * Debug lines exist only in builds with debug tools; elsewhere nothing is drawn.
 */
namespace engine {
class Runtime;
}

namespace Rovan {

void EnableDamageDebugDraw(engine::Runtime& runtime);

}  // namespace Rovan
