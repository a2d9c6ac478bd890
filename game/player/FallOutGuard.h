#pragma once
/*
 * Brings the player's car back when it falls out of the scene. Every driving
 * scene has one: the game controller adds it to its own object at start when
 * the scene authored none.
 *
 * Kill height: with AutoKillHeight (the default) KillDepth (50 m) under the
 * lowest static, solid collider of the scene as it stands at the guard's
 * start (bounds of every collider without a rigid body that is not a
 * trigger); otherwise the authored KillHeight. After start KillHeight holds
 * the height in use.
 *
 * Safe point: every fixed step in which all of the car's live wheels stand on
 * static ground and the car is upright (its up axis within about 45 degrees
 * of world up), its position and heading are taken as the latest grounded
 * pose. Once a second the pose kept a second ago becomes the safe point, so
 * the safe point lies one to two seconds behind the last grounded moment and
 * not on the brink the car left from. A car that never stood on the ground
 * since it was bound uses the scene's first start position, else the pose it
 * had when the guard first saw it.
 *
 * When the car the game controller names as the player's (PlayerCar1) is
 * below the kill height, it is placed at the safe point with that heading,
 * then reset as by the R key (lifted 2 m, upright, at rest, idle, neutral),
 * and the log says:
 *   "{0} fell below the kill height ({1} m); reset at its last grounded safe point ({2}, {3}, {4})"
 * with the car's object name, the height and the point, to the decimetre.
 * Steps allocate nothing.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace Rovan {

class VehicleController;

class FallOutGuard : public engine::Behaviour {
 public:
  bool AutoKillHeight = true;
  /// Metres under the lowest ground (AutoKillHeight).
  float KillDepth = 50.0f;
  /// World height (m) below which the car is brought back.
  float KillHeight = -50.0f;

  void OnStart() override;
  void OnFixedStep() override;

  /// Cars brought back so far.
  int Resets() const { return mResets; }
  /// Where the next reset would place the guarded car (valid once it was seen).
  engine::Vector3 SafePoint() const { return mSafe.position; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("AutoKillHeight", &FallOutGuard::AutoKillHeight);
    b.Field("KillDepth", &FallOutGuard::KillDepth);
    b.Field("KillHeight", &FallOutGuard::KillHeight);
  }

 private:
  struct Pose {
    bool valid = false;
    engine::Vector3 position{0.0f};
    float yaw = 0.0f;
  };
  static bool StandsSafely(const VehicleController& car);
  void Follow(VehicleController& car);

  engine::Ref<VehicleController> mCar;
  Pose mLatest, mCandidate, mSafe;
  float mSampleTimer = 0.0f;
  int mResets = 0;
};

}  // namespace Rovan
