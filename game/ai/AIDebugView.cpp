#include "game/ai/AIDebugView.h"

#include "engine/render/DebugDraw.h"

namespace Rovan {

void AIDebugView::SpeedBars(engine::DebugDraw& draw, const engine::Vector3& top, float current, float target) {
  constexpr float cMetresPerSpeed = 0.1f;
  const engine::Vector3 up(0.0f, 1.0f, 0.0f), side(0.15f, 0.0f, 0.0f);
  draw.Line(top - side, top - side + up * (current * cMetresPerSpeed), engine::Color::cWhite);
  draw.Line(top + side, top + side + up * (target * cMetresPerSpeed), engine::Color::cYellow);
}

}  // namespace Rovan
