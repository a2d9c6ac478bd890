#pragma once
/*
 * Rumble and vibration, behind one interface: the game asks for a rumble of
 * two motor levels (low-frequency and high-frequency, 0..1) for a time, the
 * runtime's Haptics scales it by the player's strength and hands it to a
 * device. Devices:
 *   - SdlHapticDevice (sdl/SdlHaptics.cpp): every open game controller's
 *     rumble, and on Android the phone's vibrator through SDL's haptic API;
 *     where there is neither it counts the requests and logs the count when
 *     it goes (a stand-in, so a desktop without a gamepad runs the same code).
 *   - RecordingHapticDevice: keeps every request for tests (no hardware here).
 *
 * While the application has no focus, or haptics are turned off, requests are
 * dropped and a running rumble is stopped: a phone in the background or a
 * gamepad left on the sofa does not keep buzzing.
 *
 * A rumble replaces the one running (both SDL calls work that way); a later
 * request with zero levels, or Stop(), ends it. Nothing allocates per request.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

/// One request as a device receives it. `stop` ends any rumble (levels 0).
struct HapticCommand {
  float low = 0.0f;   ///< Low-frequency (heavy) motor, 0..1.
  float high = 0.0f;  ///< High-frequency (light) motor, 0..1.
  uint32_t durationMs = 0;
  bool stop = false;
};

class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  /// Starts (or replaces) a rumble; levels already scaled and in 0..1.
  virtual void Rumble(float low, float high, uint32_t durationMs) = 0;
  virtual void Stop() = 0;
};

/// Keeps every request, for tests. Room for `capacity` requests is reserved
/// up front; beyond it the oldest half is dropped (counted in Dropped()).
class RecordingHapticDevice : public HapticDevice {
 public:
  explicit RecordingHapticDevice(size_t capacity = 4096);
  void Rumble(float low, float high, uint32_t durationMs) override;
  void Stop() override;

  const std::vector<HapticCommand>& Commands() const { return mCommands; }
  void Clear() { mCommands.clear(); }
  size_t Dropped() const { return mDropped; }

 private:
  void Push(const HapticCommand& c);
  std::vector<HapticCommand> mCommands;
  size_t mCapacity;
  size_t mDropped = 0;
};

/// The SDL device; defined in sdl/SdlHaptics.cpp so SDL stays in this module.
std::unique_ptr<HapticDevice> MakeSdlHapticDevice();

class Haptics : public RuntimeSystem {
 public:
  explicit Haptics(Runtime& runtime);
  ~Haptics() override;

  /// The runtime's haptics, added with no device when missing (requests then go nowhere).
  static Haptics& Of(Runtime& runtime);

  /// Replaces the device (null: none). The old one is stopped first.
  void SetDevice(std::unique_ptr<HapticDevice> device);
  HapticDevice* Device() const { return mDevice.get(); }

  /// Off stops a running rumble and drops every request until turned on.
  void SetEnabled(bool on);
  bool Enabled() const { return mEnabled; }
  /// Scales every level; clamped to 0..1, NaN reads as 1.
  void SetStrength(float strength);
  float Strength() const { return mStrength; }
  /// The application's focus: losing it stops a running rumble, and requests
  /// are dropped until it returns. Also followed each frame from the input.
  void SetFocused(bool focused);
  bool Focused() const { return mFocused; }

  /// Asks for a rumble; false when it was dropped (off, no focus, zero
  /// strength, no device). Levels are clamped to 0..1 (NaN as 0) before the
  /// strength scales them; zero levels stop the rumble.
  bool Rumble(float low, float high, uint32_t durationMs);
  /// Ends a running rumble (sent only when one may be running).
  void Stop();
  /// A rumble was sent and neither its time nor a stop ended it yet.
  bool Running() const;

  void OnInputPhase() override;

 private:
  bool Allowed() const { return mEnabled && mFocused && mDevice && mStrength > 0.0f; }

  Runtime& mRuntime;
  std::unique_ptr<HapticDevice> mDevice;
  bool mEnabled = true;
  bool mFocused = true;
  float mStrength = 1.0f;
  double mRunningUntil = 0.0;  ///< Real time (s) the last rumble ends.
};

}  // namespace engine
