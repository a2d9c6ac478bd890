#pragma once
/*
 * A source of raw input events, polled by the InputSystem once per frame
 * before the fixed steps: the SDL devices (sdl/SdlInputBackend), a scripted
 * timeline (ScriptedInputBackend), or a test's own.
 */
#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

/// When a poll happens: the input frame (1 for the first frame the system
/// runs) and the game time at the start of that frame (s, 0 in the first).
struct InputClock {
  uint64_t frame = 0;
  double time = 0.0;
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Appends the events that arrived since the last poll, oldest first.
  virtual void Poll(const InputClock& clock, std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
