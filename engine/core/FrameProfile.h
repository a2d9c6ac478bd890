#pragma once
/*
 * Where one frame's CPU time went, measured by the runtime around its phases
 * (steady clock, milliseconds). The run report and the in-game overlays read
 * the last frame's figures; nothing here allocates.
 */
#include <cstdint>

namespace engine {

/// Which share of the frame a runtime system's render-phase work counts as.
enum class ProfileBucket : uint8_t { Other, Render, Audio };

struct FrameProfile {
  int fixedSteps = 0;        ///< Fixed steps run this frame.
  float fixedMs = 0;         ///< All fixed steps: behaviours' fixed steps and the physics step.
  float worstFixedStepMs = 0;  ///< The slowest single fixed step of this frame.
  float updateMs = 0;        ///< UI events, update, sequences, animation and late update.
  float renderMs = 0;        ///< The render walk (systems in the render bucket).
  float audioMs = 0;         ///< The audio system's frame.
  float sceneLoadMs = 0;     ///< A scene load applied at the end of this frame; 0 when none.
  float totalMs = 0;         ///< The whole frame, input phase to the release of destroyed objects.
};

}  // namespace engine
