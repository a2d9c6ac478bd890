/*
 * Gates rumble requests by the enabled flag, focus, strength and the presence of a device, then
 * passes the scaled levels on. The device is never asked whether it still runs: Rumble stores an
 * end time, Running compares it with the runtime's real time, and Stop reaches the device only
 * before that time. Losing focus, disabling and zero strength all go through Stop. The recording
 * device keeps requests in a bounded list instead.
 */
#include "engine/input/Haptics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
// std::clamp hands NaN back unchanged, so NaN is caught first.
float Level(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// At least 2, so that half the capacity is never 0 and a full list can always drop something.
RecordingHapticDevice::RecordingHapticDevice(size_t capacity) : mCapacity(std::max<size_t>(capacity, 2)) {
  mCommands.reserve(mCapacity);
}

void RecordingHapticDevice::Push(const HapticCommand& c) {
  if (mCommands.size() == mCapacity) {
    const size_t half = mCapacity / 2;
    mCommands.erase(mCommands.begin(), mCommands.begin() + static_cast<std::ptrdiff_t>(half));
    mDropped += half;
  }
  mCommands.push_back(c);
}

void RecordingHapticDevice::Rumble(float low, float high, uint32_t durationMs) {
  Push(HapticCommand{low, high, durationMs, false});
}

void RecordingHapticDevice::Stop() { Push(HapticCommand{0.0f, 0.0f, 0, true}); }

Haptics::Haptics(Runtime& runtime) : mRuntime(runtime) {}

Haptics::~Haptics() {
  if (mDevice && Running()) mDevice->Stop();
}

Haptics& Haptics::Of(Runtime& runtime) {
  if (Haptics* h = runtime.FindSystem<Haptics>()) return *h;
  return static_cast<Haptics&>(runtime.AdoptSystem(std::make_unique<Haptics>(runtime)));
}

void Haptics::SetDevice(std::unique_ptr<HapticDevice> device) {
  // Must come before the move: Stop talks to the current mDevice, so the old one would otherwise
  // miss its stop.
  Stop();
  mDevice = std::move(device);
}

void Haptics::SetEnabled(bool on) {
  if (!on) Stop();
  mEnabled = on;
}

void Haptics::SetStrength(float strength) {
  mStrength = std::isnan(strength) ? 1.0f : std::clamp(strength, 0.0f, 1.0f);
  if (mStrength <= 0.0f) Stop();
}

void Haptics::SetFocused(bool focused) {
  if (!focused) Stop();
  mFocused = focused;
}

bool Haptics::Running() const { return mRunningUntil > mRuntime.GetTime().RealtimeSinceStartup(); }

bool Haptics::Rumble(float low, float high, uint32_t durationMs) {
  if (!Allowed()) return false;
  const float l = Level(low) * mStrength;
  const float h = Level(high) * mStrength;
  // Zero levels are an accepted request for silence, hence true.
  if (l <= 0.0f && h <= 0.0f) {
    Stop();
    return true;
  }
  mDevice->Rumble(l, h, durationMs);
  mRunningUntil = mRuntime.GetTime().RealtimeSinceStartup() + static_cast<double>(durationMs) / 1000.0;
  return true;
}

void Haptics::Stop() {
  if (!mDevice || !Running()) return;
  mDevice->Stop();
  mRunningUntil = 0.0;
}

void Haptics::OnInputPhase() {
  // The input system runs its phase first when it was added first; either
  // way a focus change is seen within a frame (the game's focus handler also
  // calls SetFocused at once).
  if (const InputSystem* input = mRuntime.FindSystem<InputSystem>()) {
    const bool focused = input->GetInput().HasFocus();
    if (focused != mFocused) SetFocused(focused);
  }
}

}  // namespace engine
