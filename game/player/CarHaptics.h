#pragma once
/*
 * What the player feels through the gamepad or the phone while driving the
 * bound car: the player rig carries it and binds it with the car.
 *
 *   impact       a short strong pulse when a collision begins, level
 *                ImpactLevel(speed): 0 below 1.5 m/s of relative speed, then
 *                rising linearly to 1 at 15 m/s; heavy motor at the level,
 *                light motor at half; 80 ms + 120 ms x level long
 *   gear change  a tick: light motor 0.35 for 40 ms
 *   ABS          a light buzz while ABS releases a wheel: light motor 0.25
 *   tyre slide   a light buzz while a grounded wheel slides (sideways or
 *                along, beyond the tyre's grip) above 2 m/s: light 0.2, heavy 0.1
 *   rough ground rumble while a wheel rolls on anything but asphalt (the
 *                ground type the wheel reports): heavy motor 0.3 x clamp01(speed / 20 m/s)
 *
 * The buzzes are one continuous level (the larger per motor), refreshed every
 * 0.1 s with 0.15 s requests so it dies by itself if the game stalls; a pulse
 * or tick holds the motors until it ends. Everything goes through the
 * runtime's engine::Haptics, which scales by the player's strength, drops
 * requests while off or without focus, and stops on focus loss.
 *
 * Settings (persistent integers): "Haptics" 1 on (default), 0 off;
 * "HapticsStrength" 0..100 percent (default 100). ApplyStored() hands them to
 * the engine; the settings panel calls it after a change.
 *
 * Times are game time of the fixed steps (s). No allocation per step.
 */
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {
struct Collision;
}

namespace Rovan {

class CarController;
class VehicleController;

class CarHaptics : public engine::Behaviour {
 public:
  static constexpr const char* cEnabledKey = "Haptics";
  static constexpr const char* cStrengthKey = "HapticsStrength";

  /// Reads the two settings into the runtime's haptics (current runtime; nothing without one).
  static void ApplyStored();
  /// Impact pulse level for a relative speed (m/s); 0 for NaN.
  static float ImpactLevel(float speed);

  /// Follows `car` (null: none); unbinding stops a running rumble.
  void Bind(CarController* car);
  void Unbind() { Bind(nullptr); }
  CarController* Car() const { return mCar.Live(); }

  void OnStart() override;
  void OnFixedStep() override;
  void OnApplicationFocus(bool focused) override;
  void OnDisable() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }

 private:
  void OnImpact(VehicleController* vehicle, const engine::Collision& collision);
  void OnGear(int gear);
  /// A pulse that holds the motors for `durationMs`.
  void Pulse(float low, float high, uint32_t durationMs);

  engine::Ref<CarController> mCar;
  double mClock = 0.0;          ///< Game time of the fixed steps since start (s).
  double mPulseUntil = 0.0;     ///< A pulse holds the motors until then.
  double mNextRefresh = 0.0;    ///< When the continuous level is sent again.
  double mImpactReady = 0.0;    ///< Impacts closer together than 0.15 s make one pulse.
  float mSentLow = 0.0f, mSentHigh = 0.0f;
};

}  // namespace Rovan
