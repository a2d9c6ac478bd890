#pragma once
/*
 * A bicycle of the traffic: the crowd kit's agent on a bicycle's root,
 * moved kinematically along its lanes (LaneAgent) at its own speed, which
 * rises by Acceleration and falls by up to HardDeceleration towards the
 * target speed. A kinematic rigid body on its object carries it, so its
 * colliders meet triggers and cars; without one the transform is moved.
 *
 * At creation it tags the objects of its colliders "Bcycle" (those left
 * untagged); crossings and their approaches set insideCrossing while it is
 * inside.
 */
#include "kits/crowd/LaneAgent.h"

namespace engine {
class RigidBody;
}

namespace engine::crowd {

class Bicycle : public LaneAgent {
 public:
  float Acceleration = 1.2f;  ///< m/s^2

  Bicycle() {
    MaxSpeed = 5.5f;
    Length = 1.8f;
    StandstillGap = 1.5f;
    Deceleration = 2.0f;
    HardDeceleration = 4.0f;
  }

  float Speed() const override { return mSpeed; }

  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    LaneAgent::Reflect(b);
    b.Field("Acceleration", &Bicycle::Acceleration);
  }

 protected:
  void Teleport(const Vector3& p, const Vector3& dir) override;

 private:
  void Pose(const Vector3& p, const Vector3& dir);

  Ref<RigidBody> mBody;
  float mSpeed = 0.0f;
};

}  // namespace engine::crowd
