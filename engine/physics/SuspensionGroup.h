#pragma once
/*
 * The wheels of one rigid body stepped together: contact queries, suspension
 * forces, the tyre sub-step loop against a local copy of the chassis
 * velocity, the rest hold, sleep, and one summed impulse handed to Bullet.
 * Created and shared by the WheelColliders of a body (the first wheel to run
 * in a physics step steps the whole group); nothing else uses it.
 *
 * Per fixed step of length dt with n sub-steps of h = dt / n:
 *   1. every wheel queries its contact; the spring, damper, landing cushion and
 *      the velocity-level stop at full compression give the tyre loads;
 *   2. n times: each rolling wheel evaluates its slips from the local chassis
 *      velocity (v, w), its tyre forces and its spin; the forces, gravity and the
 *      suspension forces advance (v, w) by h;
 *   3. held wheels are solved as friction-capped velocity constraints;
 *   4. the accumulated linear and angular impulse goes to the body once.
 * Buffers are sized when the wheel set changes, never per step.
 */
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/WheelFriction.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
class WheelCollider;

class SuspensionGroup {
 public:
  explicit SuspensionGroup(RigidBody& body);

  RigidBody* Body() const { return mBody.Live(); }
  void Add(WheelCollider& wheel);
  void Remove(WheelCollider& wheel);
  bool Empty() const { return mWheels.empty(); }
  const std::vector<WheelCollider*>& Wheels() const { return mWheels; }
  /// The sub-step setting every member uses.
  void ConfigureSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
  /// Steps every wheel once per physics step; later calls in the same step return at once.
  void Step(PhysicsWorld& world, float dt);
  /// Geometry or mass changed: static load shares are measured again next step.
  void Invalidate() { mCalibrated = false; }
  /// Seconds the body has been still with every wheel held.
  float RestTime() const { return mRestTime; }
  void ResetRest() { mRestTime = 0.0f; }

 private:
  /// Per-wheel scratch of one step.
  struct Work {
    Vector3 up, f, s;       ///< Wheel up; tyre forward and right in the ground plane.
    Vector3 point;          ///< Contact point (m).
    Vector3 bf, bs;         ///< (point - com) x f, x s: angular part of a tangential impulse.
    float vgx, vgy;         ///< Ground velocity at the contact along f, s (m/s).
    float invMf, invMs;     ///< Inverse effective chassis mass at the patch along f, s (1/kg).
    float massFx;           ///< Effective mass of the slip velocity wr - vx (wheel and chassis), kg.
    float load;             ///< Tyre load (N).
    float nf, ns;           ///< load x stiffness of each curve (N).
    float v0;               ///< Low-speed guard of the forward slip (m/s).
    float r, invInertia;    ///< Radius (m); 1 / spin inertia.
    float sigma, alpha;     ///< Last slips.
    float lx, ly;           ///< Accumulated hold impulses (N s).
    float weight;           ///< Static share of the body's weight.
    // Sub-step constants, with hi = h / spin inertia:
    float limXScale;        ///< massFx / (h n_rolling): force that stops the slip velocity, per m/s.
    float limYScale;        ///< 1 / (invMs h n_rolling): the same sideways.
    float kScale;           ///< nf r / extremumSlip: dFx/domega per unit curve slope and 1/denom.
    float hiTorque;         ///< hi x motor torque (rad/s per sub-step).
    float hiR;              ///< hi x r.
    float spinDenom;        ///< 1 + hi x wheel damping rate.
    float hiBrake;          ///< hi x brake torque: largest spin change the brake makes per sub-step.
    bool grounded, held;
    wheel::PreparedCurve fwd, side;
  };

  void Calibrate(const RigidBody& body, float gravity);
  void StepWithoutForces(PhysicsWorld& world, float dt);

  Ref<RigidBody> mBody;
  std::vector<WheelCollider*> mWheels;
  std::vector<Work> mWork;
  uint64_t mLastStep = ~0ull;
  bool mCalibrated = false;
  float mRestTime = 0.0f;
};

}  // namespace engine
