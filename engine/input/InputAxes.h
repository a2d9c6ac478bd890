#pragma once
/*
 * Per-frame values of the named axes and buttons of an InputConfig, computed
 * from the frame's InputState by Input once all of the frame's events are in.
 * Scripted overrides ({"axis": ..., "value": ...}, {"button": ..., "down": ...})
 * replace an entry's value or button state until released.
 *
 * Digital sources keep their smoothed value between frames; Update() advances
 * it by the frame's real (unscaled) delta, so a paused game still reads keys.
 * Storage is sized once in Configure(); Update() allocates nothing.
 */
#include <cstdint>
#include <vector>

#include "engine/input/InputConfig.h"
#include "engine/input/InputState.h"

namespace engine {

class InputAxes {
 public:
  void Configure(const InputConfig& config);
  const InputConfig& Config() const { return mConfig; }
  int Count() const { return static_cast<int>(mAxes.size()); }

  /// Clears the override edges of the previous frame (call before applying events).
  void BeginFrame();
  /// AxisOverride / ButtonOverride events; false when the name is not configured.
  bool ApplyOverride(const InputEvent& event);
  void Update(const InputState& state, float deltaSeconds);

  float Value(int id) const { return Valid(id) ? mAxes[id].value : 0.0f; }
  float Raw(int id) const { return Valid(id) ? mAxes[id].raw : 0.0f; }
  bool Held(int id) const { return Valid(id) && mAxes[id].held; }
  bool Down(int id) const { return Valid(id) && mAxes[id].down; }
  bool Up(int id) const { return Valid(id) && mAxes[id].up; }

 private:
  struct Override {
    bool axisActive = false;
    float axisValue = 0.0f;
    bool buttonActive = false;
    bool held = false, down = false, up = false, pendingUp = false;
    bool deactivatePending = false;
  };
  struct AxisState {
    float value = 0.0f, raw = 0.0f;
    bool held = false, down = false, up = false;
    Override over;
  };
  bool Valid(int id) const { return id >= 0 && id < static_cast<int>(mAxes.size()); }

  InputConfig mConfig;
  std::vector<AxisState> mAxes;
  std::vector<float> mSmoothed;  ///< One per source, all axes' sources in order.
};

}  // namespace engine
