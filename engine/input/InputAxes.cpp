/*
 * Turns one frame of device state into the value, raw value and button edges of each named axis.
 * BeginFrame clears last frame's override edges and delivers postponed releases, ApplyOverride
 * then folds in the frame's override events, and Update combines the sources and lets an active
 * override replace the result. Configure must size the per-axis and per-source state first, since
 * both are indexed in step with the config.
 */
#include "engine/input/InputAxes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Buttons {
  bool held = false, down = false, up = false;
};

// Merges several keys or pad buttons into one. Letting go of one while another is still held is no
// release, so up is dropped then.
template <class List, class F>
Buttons Read(const List& items, F&& read) {
  Buttons b;
  for (const auto& item : items) {
    const Buttons r = read(item);
    b.held = b.held || r.held;
    b.down = b.down || r.down;
    b.up = b.up || r.up;
  }
  b.up = b.up && !b.held;
  return b;
}

Buttons KeyButtons(const std::vector<KeyCode>& keys, const InputState& s) {
  return Read(keys, [&](KeyCode k) { return Buttons{s.GetKey(k), s.GetKeyDown(k), s.GetKeyUp(k)}; });
}

Buttons PadButtons(const std::vector<GamepadButton>& buttons, int pad, const InputState& s) {
  return Read(buttons, [&](GamepadButton button) {
    Buttons b;
    const size_t i = static_cast<size_t>(button);
    for (int p = 0; p < InputState::cMaxGamepads; ++p) {
      // A negative pad number accepts every connected pad.
      if (pad >= 0 && p != pad) continue;
      const GamepadState& g = s.Pad(p);
      if (!g.connected) continue;
      b.held = b.held || g.buttons.held[i];
      b.down = b.down || g.buttons.down[i];
      b.up = b.up || g.buttons.up[i];
    }
    return b;
  });
}

float PadAxisValue(const AxisSource& src, const InputState& s) {
  float best = 0.0f;
  for (int p = 0; p < InputState::cMaxGamepads; ++p) {
    if (src.pad >= 0 && p != src.pad) continue;
    const GamepadState& g = s.Pad(p);
    if (!g.connected) continue;
    const float v = g.axes[static_cast<int>(src.padAxis)];
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  if (src.invert) best = -best;
  // Rescale outside the dead zone so the value is continuous at its edge and
  // still reaches 1 at full deflection.
  const float m = std::fabs(best);
  // With dead 0.2, a deflection of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 before sensitivity. For
  // readings within -1..1, a dead zone of 1 leaves here, before the division by zero.
  if (m <= src.dead) return 0.0f;
  return math::Sign(best) * (m - src.dead) / (1.0f - src.dead) * src.sensitivity;
}

float MouseValue(const AxisSource& src, const InputState& s) {
  float v = 0.0f;
  switch (src.mouseAxis) {
    case MouseAxis::X: v = s.MouseDelta().x; break;
    case MouseAxis::Y: v = s.MouseDelta().y; break;
    case MouseAxis::ScrollX: v = s.MouseScroll().x; break;
    case MouseAxis::ScrollY: v = s.MouseScroll().y; break;
  }
  v *= src.sensitivity;
  if (src.invert) v = -v;
  // The dead zone is compared with the scaled delta, not with raw pixels.
  return std::fabs(v) <= src.dead ? 0.0f : v;
}

}  // namespace

void InputAxes::Configure(const InputConfig& config) {
  mConfig = config;
  mAxes.assign(mConfig.axes.size(), AxisState{});
  size_t sources = 0;
  for (const auto& a : mConfig.axes) sources += a.sources.size();
  // One smoothing value per source, flattened over all axes in config order; Update walks it the
  // same way.
  mSmoothed.assign(sources, 0.0f);
}

void InputAxes::BeginFrame() {
  for (AxisState& a : mAxes) {
    Override& o = a.over;
    o.down = false;
    o.up = false;
    if (o.pendingUp) {
      o.held = false;
      o.up = true;
      o.pendingUp = false;
    }
    // Override control ends here, but the up edge set above still reaches this frame through
    // Update.
    if (o.deactivatePending) {
      o.buttonActive = false;
      o.deactivatePending = false;
    }
  }
}

bool InputAxes::ApplyOverride(const InputEvent& e) {
  const int id = mConfig.Find(e.name);
  if (id < 0) return false;
  Override& o = mAxes[id].over;
  if (e.kind == InputEventKind::AxisOverride) {
    o.axisActive = !e.release;
    const float limit = mConfig.axes[id].Limit();
    // The finite check comes first because std::clamp would let NaN through.
    o.axisValue = std::isfinite(e.value.x) ? std::clamp(e.value.x, -limit, limit) : 0.0f;
    return true;
  }
  const bool pressed = !e.release && e.down;
  if (pressed) {
    o.buttonActive = true;
    o.deactivatePending = false;
    // A new press cancels a release still waiting, so press, release, press within one frame stays
    // held.
    o.pendingUp = false;
    if (!o.held) o.held = o.down = true;
    return true;
  }
  if (o.held && !o.pendingUp) {
    if (o.down) {
      o.pendingUp = true;  // pressed and released in one frame: release next frame
    } else {
      o.held = false;
      o.up = true;
    }
  }
  // A plain button-up keeps the override in charge, reading as not held; only a release event
  // hands the button back to the devices. After a tap within one frame that waits too, or the
  // press would never be seen.
  if (!e.release) {
    o.buttonActive = true;
  } else if (o.pendingUp) {
    o.deactivatePending = true;
  } else {
    o.buttonActive = false;
  }
  return true;
}

void InputAxes::Update(const InputState& s, float dt) {
  // Written as a negation so that NaN becomes 0 as well as negative times.
  if (!(dt >= 0.0f)) dt = 0.0f;
  size_t si = 0;
  for (size_t ai = 0; ai < mAxes.size(); ++ai) {
    const AxisDefinition& def = mConfig.axes[ai];
    AxisState& out = mAxes[ai];
    float value = 0.0f, raw = 0.0f;
    Buttons buttons;
    for (const AxisSource& src : def.sources) {
      // Advances for every source, smoothed or not, to stay aligned with the layout made in
      // Configure.
      float& smoothed = mSmoothed[si++];
      float v = 0.0f, r = 0.0f;
      if (src.type == AxisSourceType::Keys || src.type == AxisSourceType::PadButtons) {
        const bool keys = src.type == AxisSourceType::Keys;
        const Buttons pos = keys ? KeyButtons(src.positiveKeys, s) : PadButtons(src.positiveButtons, src.pad, s);
        const Buttons neg = keys ? KeyButtons(src.negativeKeys, s) : PadButtons(src.negativeButtons, src.pad, s);
        float target = (pos.held ? 1.0f : 0.0f) - (neg.held ? 1.0f : 0.0f);
        if (src.invert) target = -target;
        if (target != 0.0f) {
          // With snap, a reversal from 0.8 toward -1 starts at 0 instead of first running down
          // through 0.8.
          if (src.snap && smoothed * target < 0.0f) smoothed = 0.0f;
          smoothed = math::MoveTowards(smoothed, target, src.sensitivity * dt);
        } else {
          smoothed = math::MoveTowards(smoothed, 0.0f, src.gravity * dt);
        }
        // The dead zone hides only the output; the smoothed value keeps building underneath and so
        // can leave it.
        v = std::fabs(smoothed) <= src.dead ? 0.0f : smoothed;
        r = target;
        // Only the positive side acts as a button; negative keys just move the axis.
        buttons.held = buttons.held || pos.held;
        buttons.down = buttons.down || pos.down;
        buttons.up = buttons.up || pos.up;
      } else if (src.type == AxisSourceType::PadAxis) {
        v = r = PadAxisValue(src, s);
      } else {
        v = r = MouseValue(src, s);
      }
      // Sources are not added up: the largest magnitude wins, and the earlier source wins a tie.
      if (std::fabs(v) > std::fabs(value)) value = v;
      if (std::fabs(r) > std::fabs(raw)) raw = r;
    }
    buttons.up = buttons.up && !buttons.held;

    const Override& o = out.over;
    out.value = o.axisActive ? o.axisValue : value;
    out.raw = o.axisActive ? o.axisValue : raw;
    if (o.buttonActive) {
      out.held = o.held;
      out.down = o.down;
      out.up = o.up;
    } else {
      out.held = buttons.held;
      out.down = buttons.down;
      out.up = buttons.up || o.up;
    }
  }
}

}  // namespace engine
