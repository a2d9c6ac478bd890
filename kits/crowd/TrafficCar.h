#pragma once
/*
 * A car of the traffic: the crowd kit's agent on the root of a real,
 * physically driven car. Each fixed step it follows its lanes (LaneAgent)
 * and writes a driving output, steering by pure pursuit of a point ahead on
 * the lane and working the pedals towards its target speed; the game's side
 * of the car turns that output into the car's driver commands, so the car
 * accelerates, brakes, crashes and dents as any other. Its speed and heading
 * come from the rigid body on its object. A ray from its front bumper
 * towards the point it steers for finds what else stands in its way (the
 * player's car, a wreck) within its stopping distance and gap, and it keeps
 * its gap to that as to a car ahead; triggers are not obstacles.
 *
 * At creation it tags the objects of its colliders "Car" (those left
 * untagged), so crossings and their approaches recognise it; they set
 * insideCrossing while it is inside.
 *
 * Pure pursuit: with the target point at look-ahead L (m) from the rear
 * axle (taken half the wheelbase behind the car's origin) and angle alpha
 * off the heading, the path's curvature is 2 sin(alpha) / L and the steering
 * angle atan(Wheelbase x curvature), given as a share of MaxSteerAngle.
 */
#include "kits/crowd/LaneAgent.h"

namespace engine {
class PhysicsWorld;
class RigidBody;
}

namespace engine::crowd {

/// Driver commands for the car, each fixed step.
struct TrafficDrive {
  float steer = 0.0f;     ///< -1..1, positive steers right
  float throttle = 0.0f;  ///< 0..1
  float brake = 0.0f;     ///< 0..1; at a standstill it asks to be held, never to reverse
};

class TrafficCar : public LaneAgent {
 public:
  /// Front to rear axle (m).
  float Wheelbase = 2.6f;
  /// Steering angle of a full output (degrees).
  float MaxSteerAngle = 30.0f;

  const TrafficDrive& Drive() const { return mDrive; }
  float Speed() const override;

  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    LaneAgent::Reflect(b);
    b.Field("Wheelbase", &TrafficCar::Wheelbase);
    b.Field("MaxSteerAngle", &TrafficCar::MaxSteerAngle);
  }

 protected:
  void Teleport(const Vector3& p, const Vector3& dir) override;

 private:
  Ref<RigidBody> mBody;
  PhysicsWorld* mPhysics = nullptr;  ///< The runtime's world, found at the start.
  TrafficDrive mDrive;
};

}  // namespace engine::crowd
