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
#include "engine/physics/WheelRays.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
class WheelCollider;

namespace wheel {

/// Four floats, one per wheel, in a SIMD register (SSE on x86-64, NEON on arm64;
/// GCC/Clang vector extension, so arithmetic reads like scalar code).
using Float4 = float __attribute__((vector_size(16)));

/// Everything the tyre sub-step loop reads or writes for four rolling wheels, as
/// a structure of arrays: field[k] belongs to lane k, so each line of the slip
/// and spin maths runs on four wheels at once. Unused lanes are all zero (with
/// v0 = 1 so their slips stay 0) and produce no force. Per-step constants are
/// folded in when packing so the loop divides only three times per sub-step
/// (slip denominator, slip angle, implicit spin) plus once for the falling curve.
struct LaneBlock {
  Float4 fX, fY, fZ, sX, sY, sZ;          ///< Tyre forward and right axes in the ground plane.
  Float4 bfX, bfY, bfZ, bsX, bsY, bsZ;    ///< (point - com) x f and x s: angular part of a tyre force.
  Float4 vgx, vgy;                        ///< Ground velocity along f, s (m/s).
  Float4 omega;                           ///< Spin (rad/s): in at the start of the step, out at the end.
  Float4 r, v0;                           ///< Radius (m); forward-slip guard (m/s).
  Float4 invEf, invEs;                    ///< 1 / extremumSlip of the forward and sideways curves.
  Float4 peakF, peakS, slideF, slideS;    ///< Extremum and asymptote values.
  Float4 flatF, flatS;                    ///< U = asymptoteSlip / extremumSlip: where the curve turns flat (u).
  Float4 invFallF, invFallS;              ///< 1 / (U - 1).
  Float4 nf, ns;                          ///< load x stiffness (N).
  Float4 kScale;                          ///< nf r / extremumSlip: dFx/domega per unit curve slope and 1/denom.
  Float4 limXScale, limYScale;            ///< Effective mass / (h n): force that stops a slip velocity, per m/s.
  Float4 limXcScale;                      ///< The same along f for the chassis alone (a wheel the brake holds still).
  Float4 hiTorque;                        ///< h / I x motor torque (rad/s per sub-step).
  Float4 hiR;                             ///< h / I x r.
  Float4 spinDenom;                       ///< 1 + h / I x wheel damping rate.
  Float4 hiBrake;                         ///< h / I x (brake + low-speed rolling resistance torque): their largest spin change per sub-step.
  bool anyBrake;                          ///< Some lane has brake torque: only then can a lane stand locked.
  Float4 sigma, alpha;                    ///< Slips of the last sub-step.
  Float4 cx, cy;                          ///< Per-sub-step change of vx, vy from suspension and gravity (m/s).
  Float4 vx, vy;                          ///< Patch velocity along f, s relative to the ground (m/s), evolving.
  Float4 fx, fy;                          ///< This sub-step's tyre forces (N).
  Float4 sumFx, sumFy;                    ///< Tyre forces summed over the sub-steps (N).
};

/// How the tyre forces of one block (source lanes l) change the patch velocities
/// of another (target lanes) within one sub-step of length h: the chassis is rigid,
/// so a force F_l along axis a_l at lever b_l = (point - com) x a_l changes the
/// patch velocity along axis a_k of wheel k by
///   h (a_k . a_l / m + b_k . I^-1 b_l) F_l.
/// xx[l] holds that factor for a = f on both sides, xy[l] for target f and source
/// s, and so on; each Float4 runs over the target lanes. The sub-step loop then
/// advances (vx, vy) directly and never reassembles the chassis velocity.
struct LaneCoupling {
  Float4 xx[4], xy[4], yx[4], yy[4];  ///< s/kg: (m/s) per N of source-lane force.
};

}  // namespace wheel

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
  void ResetRest() {
    mRestTime = 0.0f;
    mSleepGround = SleepGround::Unknown;
  }

 private:
  /// Per-wheel scratch of one step.
  struct Work {
    Vector3 up, f, s;       ///< Wheel up; tyre forward and right in the ground plane.
    Vector3 origin;         ///< Where the contact ray starts (world, m).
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
    float stopTorque;       ///< Brake plus rolling resistance torque (N m): what holds a held wheel's spin still.
    float rollTorque;       ///< Rolling resistance torque on the spin while rolling (N m), faded out with speed.
    float weight;           ///< Static share of the body's weight.
    bool grounded, held;
    bool heldRolls;         ///< Held, but its brake cannot hold the spin: it rolls along f.
    wheel::PreparedCurve fwd, side;
  };

  void PackLane(size_t index, const Work& a, const WheelCollider& wc, float h, float invHn);
  void IntegrateTyres(size_t blocks, int substeps, float h, float invM, const glm::mat3& invI, const Vector3& dvConst,
                      const Vector3& dwConst, Vector3& v, Vector3& w, Vector3& outImpulse, Vector3& outAngular);
  void Calibrate(const RigidBody& body, float gravity);
  void StepWithoutForces(PhysicsWorld& world, float dt);
  /// Some wheel of the sleeping body stands on another body that moves: a
  /// kinematic one on its way somewhere, a dynamic one faster than the hold's still speed at the contact.
  bool GroundMoves(const RigidBody& body) const;
  /// Some grounded wheel of the body stands on another rigid body.
  bool OnBodies(const RigidBody& body) const;

  Ref<RigidBody> mBody;
  std::vector<WheelCollider*> mWheels;
  std::vector<Work> mWork;
  std::vector<wheel::LaneBlock> mBlocks;  ///< This step's rolling wheels, four to a block.
  std::vector<wheel::LaneCoupling> mCoupling;  ///< Block i from block j at [i x blocks + j], this step's blocks.
  std::vector<uint32_t> mLaneWheel;      ///< Rolling wheel k (block k / 4, lane k % 4) is mWheels[mLaneWheel[k]].
  WheelRays mRays;                       ///< The contact rays of the set.
  uint64_t mLastStep = ~0ull;
  bool mCalibrated = false;
  float mRestTime = 0.0f;
  /// While the body sleeps its wheels' contacts are frozen: whether any of
  /// them stands on a rigid body is asked once (Unknown again on any change).
  enum class SleepGround : uint8_t { Unknown, Static, Bodies };
  SleepGround mSleepGround = SleepGround::Unknown;
};

}  // namespace engine
