#include "engine/physics/SuspensionGroup.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

namespace {

constexpr float cHoldSpeed = 0.2f;        ///< m/s: contact slower than this may be held.
constexpr float cHoldDelay = 1.0f;        ///< s below cHoldSpeed before the hold engages.
constexpr float cHoldAnchorGain = 0.1f;   ///< Share of the anchor drift removed per step.
constexpr float cHoldReanchor = 0.05f;    ///< m of drift after which the anchor moves.
constexpr int cHoldIterations = 6;        ///< Gauss-Seidel sweeps over the held wheels.
constexpr float cSleepSpeed = 0.02f;      ///< m/s and rad/s under which a held body counts as still.
constexpr float cSleepDelay = 2.0f;       ///< s still before the body is put to sleep.
constexpr float cV0Torque = 0.3f;         ///< m/s forward-slip guard with motor or brake torque.
constexpr float cV0Coast = 1.0f;          ///< m/s forward-slip guard when coasting.
constexpr float cStopPushback = 0.2f;     ///< Share of a compression beyond full travel undone per step.
constexpr float cRollFull = 2.0f;         ///< m/s up to which a rolling tyre feels its full rolling resistance.
constexpr float cKeepMargin = 0.5f;       ///< m of mesh triangles kept around the wheels' rays...
constexpr float cKeepSteps = 5.0f;        ///< ...plus this many fixed steps' travel at the body's speed.

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Lane-wise helpers of the tyre loop. Comparisons of Float4 give all-ones or
// all-zero int lanes, used as masks.
using wheel::Float4;
using Mask4 = int32_t __attribute__((vector_size(16)));
Float4 Splat(float x) { return Float4{x, x, x, x}; }
Float4 Select(Mask4 m, Float4 a, Float4 b) { return (Float4)((m & (Mask4)a) | (~m & (Mask4)b)); }
Float4 Abs(Float4 x) { return (Float4)((Mask4)x & Mask4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}); }
Float4 Min(Float4 a, Float4 b) { return Select(a < b, a, b); }
Float4 Max(Float4 a, Float4 b) { return Select(a > b, a, b); }
Float4 Sqrt(Float4 x) {
#if defined(__SSE__)
  return (Float4)_mm_sqrt_ps((__m128)x);
#elif defined(__aarch64__)
  return (Float4)vsqrtq_f32((float32x4_t)x);
#else
  return Float4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}
float Sum(Float4 x) { return (x[0] + x[1]) + (x[2] + x[3]); }
/// True when every lane of the mask is set (one movemask and compare).
bool AllLanes(Mask4 m) {
#if defined(__SSE__)
  return _mm_movemask_ps((__m128)m) == 0xf;
#elif defined(__aarch64__)
  return vminvq_u32((uint32x4_t)m) != 0;
#else
  return (m[0] & m[1] & m[2] & m[3]) != 0;
#endif
}

/// atan(y / x) lane-wise for x > 0: wheel::FastAtanRatio on four lanes.
Float4 AtanRatio(Float4 y, Float4 x) {
  const Float4 ay = Abs(y);
  const Mask4 inv = ay > x;
  const Float4 z = Select(inv, x, ay) / Select(inv, ay, x);
  const Float4 z2 = z * z;
  const Float4 r = z * (0.99997726f + z2 * (-0.33262347f + z2 * (0.19354346f + z2 * (-0.11643287f +
                       z2 * (0.05265332f + z2 * -0.01172120f)))));
  const Float4 q = Select(inv, 1.57079633f - r, r);
  return Select(y < 0.0f, -q, q);
}

/// Curve value and slope d(value)/du past the peak (u >= 1) lane-wise:
/// wheel::PreparedCurve::EvaluatePastPeak on four lanes.
void PastPeak(Float4 u, Float4 peak, Float4 slide, Float4 flat, Float4 invFall, Float4& value, Float4& slopeU) {
  const Float4 t = (u - 1.0f) * invFall;
  const Float4 d = slide - peak;
  const Mask4 falling = u < flat;
  value = Select(falling, peak + d * t * t * (3.0f - 2.0f * t), slide);
  slopeU = Select(falling, d * 6.0f * t * (1.0f - t) * invFall, Splat(0.0f));
}

}  // namespace

SuspensionGroup::SuspensionGroup(RigidBody& body) : mBody(&body) {}

void SuspensionGroup::Add(WheelCollider& wheel) {
  if (std::find(mWheels.begin(), mWheels.end(), &wheel) != mWheels.end()) return;
  if (wheel.mSubstepsConfigured || mWheels.empty()) {
    ConfigureSubsteps(wheel.mSubstepThreshold, wheel.mStepsBelow, wheel.mStepsAbove);
  } else {
    const WheelCollider& first = *mWheels.front();
    wheel.mSubstepThreshold = first.mSubstepThreshold;
    wheel.mStepsBelow = first.mStepsBelow;
    wheel.mStepsAbove = first.mStepsAbove;
  }
  mWheels.push_back(&wheel);
  mWork.resize(mWheels.size());
  mBlocks.resize((mWheels.size() + 3) / 4);
  mCoupling.resize(mBlocks.size() * mBlocks.size());
  mLaneWheel.resize(mWheels.size());
  mCalibrated = false;
  ResetRest();
}

void SuspensionGroup::Remove(WheelCollider& wheel) {
  std::erase(mWheels, &wheel);
  mWork.resize(mWheels.size());
  mBlocks.resize((mWheels.size() + 3) / 4);
  mCoupling.resize(mBlocks.size() * mBlocks.size());
  mLaneWheel.resize(mWheels.size());
  mCalibrated = false;
  ResetRest();
}

void SuspensionGroup::ConfigureSubsteps(float threshold, int below, int above) {
  for (WheelCollider* w : mWheels) {
    w->mSubstepThreshold = threshold;
    w->mStepsBelow = below;
    w->mStepsAbove = above;
  }
}

// Static load shares: the minimum-norm weights w with sum w = 1 and
// sum w (x, z) = centre of mass (x, z) in the body's axes. For equal springs
// these are exactly the loads a rigid chassis settles to (deflections of a
// rigid plane are linear in x and z, and so are minimum-norm weights), which
// makes the body rest at the target position. Collinear wheels (a bike) drop
// the degenerate row; weights are clamped >= 0 when the centre lies outside.
void SuspensionGroup::Calibrate(const RigidBody& body, float gravity) {
  const size_t n = mWheels.size();
  if (n == 0) return;
  const Quaternion inv = glm::inverse(body.Rotation());
  const Vector3 com = body.WorldCenterOfMass();
  std::vector<Vector2> pos(n);  // allocation only when the wheel set changes
  Vector2 mean(0.0f);
  for (size_t i = 0; i < n; ++i) {
    const WheelCollider& w = *mWheels[i];
    const Transform& t = w.GetTransform();
    const Vector3 local = inv * (t.Position() + t.Rotation() * w.mCenter - com);
    pos[i] = Vector2(local.x, local.z);
    mean += pos[i];
  }
  mean /= static_cast<float>(n);
  // Work relative to the wheel centroid: rows [1, x, z] become orthogonal in the first.
  double sxx = 0, sxz = 0, szz = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 d = pos[i] - mean;
    sxx += d.x * d.x;
    sxz += d.x * d.y;
    szz += d.y * d.y;
  }
  const Vector2 c(-mean.x, -mean.y);  // centre of mass relative to the centroid
  double a = 0, b = 0;                // w_i = 1/n + a dx_i + b dz_i
  const double det = sxx * szz - sxz * sxz;
  const double scale = std::max(sxx + szz, 1e-12);
  if (det > 1e-6 * scale * scale) {
    a = (szz * c.x - sxz * c.y) / det;
    b = (sxx * c.y - sxz * c.x) / det;
  } else if (scale > 1e-9) {
    // Collinear: along the principal axis only.
    if (sxx >= szz) a = c.x / sxx;
    else b = c.y / szz;
  }
  float total = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 d = pos[i] - mean;
    mWork[i].weight = std::max(0.0f, static_cast<float>(1.0 / static_cast<double>(n) + a * d.x + b * d.y));
    total += mWork[i].weight;
  }
  for (size_t i = 0; i < n; ++i) {
    mWork[i].weight = total > 0.0f ? mWork[i].weight / total : 1.0f / static_cast<float>(n);
    mWheels[i]->mPreload = mWork[i].weight * body.Mass() * gravity;
  }
  mCalibrated = true;
}

void SuspensionGroup::StepWithoutForces(PhysicsWorld& world, float dt) {
  for (WheelCollider* w : mWheels) w->StepWithoutBody(world, dt);
}

void SuspensionGroup::PackLane(size_t index, const Work& a, const WheelCollider& wc, float h, float invHn) {
  wheel::LaneBlock& b = mBlocks[index / 4];
  const size_t k = index % 4;
  b.fX[k] = a.f.x;
  b.fY[k] = a.f.y;
  b.fZ[k] = a.f.z;
  b.sX[k] = a.s.x;
  b.sY[k] = a.s.y;
  b.sZ[k] = a.s.z;
  b.bfX[k] = a.bf.x;
  b.bfY[k] = a.bf.y;
  b.bfZ[k] = a.bf.z;
  b.bsX[k] = a.bs.x;
  b.bsY[k] = a.bs.y;
  b.bsZ[k] = a.bs.z;
  b.vgx[k] = a.vgx;
  b.vgy[k] = a.vgy;
  b.omega[k] = wc.mOmega;
  b.r[k] = a.r;
  b.v0[k] = a.v0;
  b.invEf[k] = a.fwd.invExtremumSlip;
  b.invEs[k] = a.side.invExtremumSlip;
  b.peakF[k] = a.fwd.extremumValue;
  b.peakS[k] = a.side.extremumValue;
  b.slideF[k] = a.fwd.asymptoteValue;
  b.slideS[k] = a.side.asymptoteValue;
  b.flatF[k] = a.fwd.asymptoteU;
  b.flatS[k] = a.side.asymptoteU;
  b.invFallF[k] = a.fwd.invFallU;
  b.invFallS[k] = a.side.invFallU;
  b.nf[k] = a.nf;
  b.ns[k] = a.ns;
  b.kScale[k] = a.nf * a.r * a.fwd.invExtremumSlip;
  b.limXScale[k] = a.massFx * invHn;
  b.limYScale[k] = invHn / a.invMs;
  b.limXcScale[k] = invHn / a.invMf;
  const float hi = h * a.invInertia;
  b.hiTorque[k] = hi * wc.mMotorTorque;
  b.hiR[k] = hi * a.r;
  b.spinDenom[k] = 1.0f + hi * wc.mWheelDampingRate;
  b.hiBrake[k] = hi * (wc.mBrakeTorque + a.rollTorque);
  b.anyBrake = b.anyBrake || wc.mBrakeTorque > 0.0f;
  mLaneWheel[index] = static_cast<uint32_t>(&a - mWork.data());
}

namespace {

/// One tyre sub-step of four lanes at patch velocities (vx, vy) along the tyre axes:
///   sigma    (omega r - vx) / max(|vx|, |omega r|, v0)
///   alpha    atan(vy / (|vx| + 1 m/s))
///   fx, fy   combined-slip curve forces, capped at what stops the slip within h
///   omega    semi-implicit spin under motor torque, tyre force, damping and brake
/// Branches are lane masks: both sides are evaluated and the right one selected;
/// the past-the-peak part only runs when some lane needs it.
/// `Braked`: some lane has brake torque (only then can a lane stand locked).
template <bool Braked>
[[gnu::always_inline]] inline void TyreSubstep(const wheel::LaneBlock& b, Float4 vx, Float4 vy, Float4& omega,
                                               Float4& fx, Float4& fy, Float4& sigma, Float4& alpha) {
  const Float4 zero = Splat(0.0f);
  const Float4 tread = omega * b.r;
  const Float4 avx = Abs(vx);
  const Float4 invDenom = 1.0f / Max(Max(avx, Abs(tread)), b.v0);
  const Float4 slipVel = tread - vx;
  sigma = slipVel * invDenom;
  alpha = AtanRatio(vy, avx + 1.0f);
  // Combined slip: each axis normalised by its peak slip; both forces follow
  // the curves at the combined magnitude rho, split by direction, so
  // (Fx / Fx_max)^2 + (Fy / Fy_max)^2 <= 1. With g(rho) = curve(rho) / rho:
  // Fx = nf g_f(rho) sx, Fy = -ns g_s(rho) sy. On the rise (rho < 1)
  // g = E (2 - rho) needs no division.
  const Float4 sx = sigma * b.invEf;
  const Float4 sy = alpha * b.invEs;
  const Float4 rho2 = sx * sx + sy * sy;
  const Mask4 slipping = rho2 > 1e-14f;
  const Float4 rho = Sqrt(rho2);
  const Mask4 rising = rho < 1.0f;
  Float4 gf = b.peakF * (2.0f - rho), gs = b.peakS * (2.0f - rho), slopeF = 2.0f * b.peakF * (1.0f - rho);
  if (!AllLanes(rising)) {
    // Some tyre is past its peak (rare outside hard manoeuvres): those lanes
    // take the falling or flat part, g = value / rho.
    Float4 valueF, slopeFallF, valueS, slopeFallS;
    PastPeak(rho, b.peakF, b.slideF, b.flatF, b.invFallF, valueF, slopeFallF);
    PastPeak(rho, b.peakS, b.slideS, b.flatS, b.invFallS, valueS, slopeFallS);
    const Float4 invRho = 1.0f / Max(rho, Splat(1.0f));
    gf = Select(rising, gf, valueF * invRho);
    gs = Select(rising, gs, valueS * invRho);
    slopeF = Select(rising, slopeF, slopeFallF);
  }
  fx = Select(slipping, b.nf * gf * sx, zero);
  fy = Select(slipping, -b.ns * gs * sy, zero);
  // dFx/d(omega) of the pure-slip curve, the stiffness the implicit spin
  // update needs: nf (dvalue/du) (1 / extremumSlip) r / denom.
  const Float4 kOmega = Select(slipping, Max(zero, b.kScale * slopeF * invDenom), zero);
  // Never more than what stops the slip velocity within this sub-step
  // (shared by the rolling wheels): keeps few sub-steps stable at low speed.
  // A spinning wheel's slip velocity changes with its spin and the chassis
  // (effective mass of both); a wheel standing still that its brake keeps
  // still (brake torque >= r |F| - motor torque) only with the chassis, so its
  // grip does not depend on how light the wheel is.
  const Float4 absSlipVel = Abs(slipVel);
  const Float4 limX = b.limXScale * absSlipVel;
  if constexpr (Braked) {
    const Float4 limXc = b.limXcScale * absSlipVel;
    const Float4 fxc = Min(Max(fx, -limXc), limXc);
    const Mask4 locked = (omega == zero) & (Abs(b.hiR * fxc - b.hiTorque) <= b.hiBrake);
    fx = Select(locked, fxc, Min(Max(fx, -limX), limX));
  } else {
    fx = Min(Max(fx, -limX), limX);
  }
  const Float4 limY = b.limYScale * Abs(vy);
  fy = Min(Max(fy, -limY), limY);
  // Semi-implicit spin with hi = h / I:
  // w+ = (w + hi (T - r F0 + r K w)) / (1 + hi (c + r K)); the brake then
  // takes up to hi x brake torque off |w| and never reverses it.
  omega = (omega + b.hiTorque + b.hiR * (kOmega * omega - fx)) / (b.spinDenom + b.hiR * kOmega);
  const Float4 braked = omega - Select(omega < 0.0f, -b.hiBrake, b.hiBrake);
  omega = Select(Abs(omega) <= b.hiBrake, zero, braked);
}

/// Adds to (dvx, dvy) of a target block what the source block's forces (fx, fy) do
/// in one sub-step: each source lane broadcast to all four target lanes.
[[gnu::always_inline]] inline void Couple(const wheel::LaneCoupling& k, Float4 fx, Float4 fy, Float4& dvx,
                                          Float4& dvy) {
  const Float4 x0 = Splat(fx[0]), x1 = Splat(fx[1]), x2 = Splat(fx[2]), x3 = Splat(fx[3]);
  const Float4 y0 = Splat(fy[0]), y1 = Splat(fy[1]), y2 = Splat(fy[2]), y3 = Splat(fy[3]);
  // Pairwise sums keep the dependency chain of the sub-step loop three adds deep.
  dvx += ((k.xx[0] * x0 + k.xx[1] * x1) + (k.xx[2] * x2 + k.xx[3] * x3)) +
         ((k.xy[0] * y0 + k.xy[1] * y1) + (k.xy[2] * y2 + k.xy[3] * y3));
  dvy += ((k.yx[0] * x0 + k.yx[1] * x1) + (k.yx[2] * x2 + k.yx[3] * x3)) +
         ((k.yy[0] * y0 + k.yy[1] * y1) + (k.yy[2] * y2 + k.yy[3] * y3));
}

/// a . b over four target lanes against one source vector.
Float4 DotLanes(Float4 ax, Float4 ay, Float4 az, const Vector3& b) { return ax * b.x + ay * b.y + az * b.z; }

}  // namespace

// The tyre sub-steps. The chassis is rigid and its inverse mass and inertia are
// constant over the step, so each sub-step changes the patch velocities linearly
// in the tyre forces (LaneCoupling) plus the constant suspension-and-gravity part:
//   (vx, vy)+ = (vx, vy) + K (fx, fy) + c.
// The loop advances (vx, vy) per lane directly: its dependency chain from one
// sub-step to the next is the tyre maths, a lane broadcast and three adds, with
// no horizontal sums or chassis velocity in between. The chassis velocity and the
// impulse for Bullet come from the force sums once at the end.
void SuspensionGroup::IntegrateTyres(size_t blocks, int substeps, float h, float invM, const glm::mat3& invI,
                                     const Vector3& dvConst, const Vector3& dwConst, Vector3& vInOut, Vector3& wInOut,
                                     Vector3& outImpulse, Vector3& outAngular) {
  wheel::LaneBlock* const lanes = mBlocks.data();
  wheel::LaneCoupling* const coupling = mCoupling.data();
  const Vector3 v = vInOut, w = wInOut;
  const Float4 zero = Splat(0.0f);
  for (size_t i = 0; i < blocks; ++i) {
    wheel::LaneBlock& t = lanes[i];
    t.vx = DotLanes(t.fX, t.fY, t.fZ, v) + DotLanes(t.bfX, t.bfY, t.bfZ, w) - t.vgx;
    t.vy = DotLanes(t.sX, t.sY, t.sZ, v) + DotLanes(t.bsX, t.bsY, t.bsZ, w) - t.vgy;
    t.cx = DotLanes(t.fX, t.fY, t.fZ, dvConst) + DotLanes(t.bfX, t.bfY, t.bfZ, dwConst);
    t.cy = DotLanes(t.sX, t.sY, t.sZ, dvConst) + DotLanes(t.bsX, t.bsY, t.bsZ, dwConst);
    t.sumFx = t.sumFy = zero;
    for (size_t j = 0; j < blocks; ++j) {
      const wheel::LaneBlock& src = lanes[j];
      wheel::LaneCoupling& k = coupling[i * blocks + j];
      for (int l = 0; l < 4; ++l) {
        // Source lane l's axes as chassis velocity changes per newton: h / m along
        // the axis and h I^-1 (lever) in rotation.
        const Vector3 fl(src.fX[l], src.fY[l], src.fZ[l]), sl(src.sX[l], src.sY[l], src.sZ[l]);
        const Vector3 ifl = invI * Vector3(src.bfX[l], src.bfY[l], src.bfZ[l]) * h;
        const Vector3 isl = invI * Vector3(src.bsX[l], src.bsY[l], src.bsZ[l]) * h;
        const float hm = h * invM;
        k.xx[l] = DotLanes(t.fX, t.fY, t.fZ, fl * hm) + DotLanes(t.bfX, t.bfY, t.bfZ, ifl);
        k.xy[l] = DotLanes(t.fX, t.fY, t.fZ, sl * hm) + DotLanes(t.bfX, t.bfY, t.bfZ, isl);
        k.yx[l] = DotLanes(t.sX, t.sY, t.sZ, fl * hm) + DotLanes(t.bsX, t.bsY, t.bsZ, ifl);
        k.yy[l] = DotLanes(t.sX, t.sY, t.sZ, sl * hm) + DotLanes(t.bsX, t.bsY, t.bsZ, isl);
      }
    }
  }
  if (blocks == 1) {
    // A car: everything the chain needs stays in registers.
    wheel::LaneBlock& b = lanes[0];
    const wheel::LaneCoupling& k = coupling[0];
    Float4 vx = b.vx, vy = b.vy, omega = b.omega, fx, fy, sigma = b.sigma, alpha = b.alpha;
    Float4 sumX = zero, sumY = zero;
    const auto run = [&]<bool Braked>() {
      for (int step = 0; step < substeps; ++step) {
        TyreSubstep<Braked>(b, vx, vy, omega, fx, fy, sigma, alpha);
        sumX += fx;
        sumY += fy;
        Float4 dvx = b.cx, dvy = b.cy;
        Couple(k, fx, fy, dvx, dvy);
        vx += dvx;
        vy += dvy;
      }
    };
    if (b.anyBrake) run.template operator()<true>();
    else run.template operator()<false>();
    b.omega = omega;
    b.sigma = sigma;
    b.alpha = alpha;
    b.sumFx = sumX;
    b.sumFy = sumY;
  } else {
    for (int step = 0; step < substeps; ++step) {
      for (size_t i = 0; i < blocks; ++i) {
        wheel::LaneBlock& b = lanes[i];
        TyreSubstep<true>(b, b.vx, b.vy, b.omega, b.fx, b.fy, b.sigma, b.alpha);
        b.sumFx += b.fx;
        b.sumFy += b.fy;
      }
      for (size_t i = 0; i < blocks; ++i) {
        wheel::LaneBlock& b = lanes[i];
        Float4 dvx = b.cx, dvy = b.cy;
        for (size_t j = 0; j < blocks; ++j) Couple(coupling[i * blocks + j], lanes[j].fx, lanes[j].fy, dvx, dvy);
        b.vx += dvx;
        b.vy += dvy;
      }
    }
  }
  // Summed tyre force and torque about the centre of mass over the sub-steps (N, N m).
  Vector3 force(0.0f), torque(0.0f);
  for (size_t i = 0; i < blocks; ++i) {
    const wheel::LaneBlock& b = lanes[i];
    force += Vector3(Sum(b.fX * b.sumFx + b.sX * b.sumFy), Sum(b.fY * b.sumFx + b.sY * b.sumFy),
                     Sum(b.fZ * b.sumFx + b.sZ * b.sumFy));
    torque += Vector3(Sum(b.bfX * b.sumFx + b.bsX * b.sumFy), Sum(b.bfY * b.sumFx + b.bsY * b.sumFy),
                      Sum(b.bfZ * b.sumFx + b.bsZ * b.sumFy));
  }
  const float n = static_cast<float>(substeps);
  vInOut = v + force * (invM * h) + dvConst * n;
  wInOut = w + invI * (torque * h) + dwConst * n;
  outImpulse = force * h;
  outAngular = torque * h;
}

bool SuspensionGroup::OnBodies(const RigidBody& body) const {
  for (const WheelCollider* wc : mWheels) {
    if (!wc->mGrounded || !wc->mHit.collider) continue;
    const RigidBody* ground = wc->mHit.collider->AttachedRigidBody();
    if (ground && ground != &body) return true;
  }
  return false;
}

bool SuspensionGroup::GroundMoves(const RigidBody& body) const {
  // A static collider that moves wakes the bodies standing on it itself
  // (PhysicsWorld::WakeSupported); a body under a wheel is asked here.
  for (const WheelCollider* wc : mWheels) {
    if (!wc->mGrounded || !wc->mHit.collider) continue;
    const RigidBody* ground = wc->mHit.collider->AttachedRigidBody();
    if (!ground || ground == &body || ground->IsSleeping()) continue;
    if (ground->IsKinematic() ? ground->KinematicMoves()
                              : glm::length(ground->PointVelocity(wc->mHit.point)) >= cSleepSpeed)
      return true;
  }
  return false;
}

void SuspensionGroup::Step(PhysicsWorld& world, float dt) {
  const uint64_t step = world.StepCount();
  if (step == mLastStep) return;
  mLastStep = step;
  RigidBody* body = Body();
  if (!body || body->IsKinematic() || !body->IsActiveAndEnabled()) {
    StepWithoutForces(world, dt);
    return;
  }
  if (body->IsSleeping()) {
    // Contacts and poses stay as they were, unless the ground under a wheel
    // moves (static ground that moves wakes the body itself).
    if (mSleepGround == SleepGround::Unknown) mSleepGround = OnBodies(*body) ? SleepGround::Bodies : SleepGround::Static;
    if (mSleepGround == SleepGround::Static || !GroundMoves(*body)) return;
    body->WakeUp();
  }
  mSleepGround = SleepGround::Unknown;

  const size_t n = mWheels.size();
  const float m = body->Mass();
  const float invM = 1.0f / m;
  const glm::mat3 invI = body->InverseInertiaWorld();
  const Vector3 com = body->WorldCenterOfMass();
  Vector3 v = body->Velocity();
  Vector3 w = body->AngularVelocity();
  const Vector3 v0 = v, w0 = w;
  const Vector3 g = body->UseGravity() ? world.Gravity() : Vector3(0.0f);
  if (!mCalibrated) Calibrate(*body, glm::length(world.Gravity()));
  const int substeps = std::max(1, mWheels.front()->SubstepsFor(glm::length(v)));
  const float h = dt / static_cast<float>(substeps);
  const float invDt = 1.0f / dt;

  Vector3 impulse(0.0f), angular(0.0f);  // N s, N m s about the centre of mass
  auto applyImpulse = [&](const Vector3& j, const Vector3& at) {
    const Vector3 tau = glm::cross(at - com, j);
    v += j * invM;
    w += invI * tau;
    impulse += j;
    angular += tau;
  };

  // --- 1. Contacts and suspension ---------------------------------------------------
  int grounded = 0;
  // Any motor torque on the body releases every wheel's hold: the undriven wheels
  // of a car pulling away must roll, not act as parking brakes.
  bool torqueOnBody = false;
  for (size_t i = 0; i < n; ++i) torqueOnBody |= mWheels[i]->mMotorTorque != 0.0f;
  int maskLayer = -1;  // the wheels of a car share a layer: build its mask once
  LayerMask mask{0};
  // One broadphase walk for the box that holds every wheel's ray; the rays then
  // test only what it found (WheelRays).
  Vector3 lo(math::cMaxFloat), hi(-math::cMaxFloat);
  for (size_t i = 0; i < n; ++i) {
    Work& a = mWork[i];
    mWheels[i]->ContactRay(a.origin, a.up);
    const Vector3 end = a.origin - a.up * mWheels[i]->ContactReach();
    if (!Finite(a.origin) || !Finite(end)) continue;  // that query fails on its own
    lo = glm::min(lo, glm::min(a.origin, end));
    hi = glm::max(hi, glm::max(a.origin, end));
  }
  mRays.Gather(world, lo, hi, body);
  // Mesh triangles are kept for a few steps' travel around the rays.
  const float keep = cKeepMargin + cKeepSteps * dt * glm::length(v);
  for (size_t i = 0; i < n; ++i) {
    WheelCollider& wc = *mWheels[i];
    Work& a = mWork[i];
    if (wc.Owner().Layer() != maskLayer) {
      maskLayer = wc.Owner().Layer();
      mask = wc.ContactMask(world);
    }
    a.grounded = wc.QueryContact(world, body, mask, a.origin, a.up, a.point, &mRays, keep);
    a.held = false;
    grounded += a.grounded;
  }
  Vector3 suspForce(0.0f), suspTorque(0.0f);
  for (size_t i = 0; i < n; ++i) {
    WheelCollider& wc = *mWheels[i];
    Work& a = mWork[i];
    wc.PrepareStep();
    a.r = wc.mRadius;
    a.invInertia = 1.0f / (0.5f * wc.mMass * wc.mRadius * wc.mRadius);
    if (!a.grounded) {
      wc.SpinAirborne(dt);
      continue;
    }
    const float travel = wc.mSuspensionDistance;
    const float q = wc.mCompression;
    const Vector3& n0 = wc.mHit.normal;
    const Vector3 rp = a.point - com;
    Vector3 vg(0.0f);
    if (RigidBody* gb = wc.mHit.collider ? wc.mHit.collider->AttachedRigidBody() : nullptr) vg = gb->PointVelocity(a.point);
    const Vector3 vrel = v + glm::cross(w, rp) - vg;
    const float closing = -Dot(vrel, a.up);  // > 0 compressing
    const JointSpring& sp = wc.mSpring;
    const float spring = std::max(0.0f, wc.mPreload + sp.spring * (q - sp.targetPosition * travel));
    float force = std::max(0.0f, spring + sp.damper * closing);
    const float shareMass = m * a.weight;
    const float cap = wc.ForceCap();
    // Landing: when the corner's kinetic energy exceeds what the spring (linear up
    // to full compression) and the damper (at today's speed) absorb over the
    // remaining travel s, decelerate it uniformly over s instead: F = m u^2 / 2 s.
    const float remaining = travel - q;
    if (closing > 0.0f && remaining > 1e-3f) {
      const float springFull = std::max(0.0f, wc.mPreload + sp.spring * travel * (1.0f - sp.targetPosition));
      const float absorbed = remaining * (0.5f * (spring + springFull) + sp.damper * closing);
      const float kinetic = 0.5f * shareMass * closing * closing;
      if (kinetic > absorbed) force = std::max(force, kinetic / remaining);
    }
    force = std::min(force, cap);
    if (q >= travel && closing > 0.0f) {
      // Bottomed out: cancel this corner's approach at velocity level, and push
      // back a little of any compression beyond full travel.
      const float dvn = closing + cStopPushback * (q - travel) * invDt;
      applyImpulse(a.up * (dvn * shareMass), a.point);
    }
    suspForce += a.up * force;
    suspTorque += glm::cross(rp, a.up * force);
    a.load = force;

    // Tyre axes in the ground plane.
    const Vector3 steered = wc.SteeredForward();
    Vector3 f = steered - n0 * Dot(steered, n0);
    const float fl = glm::length(f);
    f = fl > 1e-6f ? f / fl : glm::normalize(glm::cross(wc.GetTransform().Right(), n0));
    a.f = f;
    a.s = glm::cross(n0, f);
    const Vector3 app = a.point + a.up * wc.mForceAppPointDistance;
    const Vector3 ra = app - com;
    a.bf = glm::cross(ra, a.f);
    a.bs = glm::cross(ra, a.s);
    a.vgx = Dot(vg, a.f);
    a.vgy = Dot(vg, a.s);
    a.invMf = invM + Dot(a.bf, invI * a.bf);
    a.invMs = invM + Dot(a.bs, invI * a.bs);
    a.massFx = 1.0f / (a.r * a.r * a.invInertia + a.invMf);
    a.fwd.Prepare(wc.mForwardFriction);
    a.side.Prepare(wc.mSidewaysFriction);
    a.nf = force * a.fwd.stiffness;
    a.ns = force * a.side.stiffness;
    a.v0 = (wc.mMotorTorque != 0.0f || wc.mBrakeTorque > 0.0f) ? cV0Torque : cV0Coast;
    a.lx = a.ly = 0.0f;
    a.stopTorque = wc.mBrakeTorque + wc.mRollingResistance * force * a.r;
    // Rolling, the resistance fades out between cRollFull and twice that speed:
    // above it the body's drag stands in for it (the cars' figures are tuned so).
    const float patchSpeed = std::fabs(Dot(vrel, a.f));
    a.rollTorque = (a.stopTorque - wc.mBrakeTorque) * std::clamp(2.0f - patchSpeed / cRollFull, 0.0f, 1.0f);
    a.heldRolls = false;

    // Rest hold bookkeeping (no motor torque on the body, patch and tread nearly still).
    const float vx = Dot(vrel, a.f), vy = Dot(vrel, a.s);
    const float tread = wc.mOmega * a.r;
    if (!torqueOnBody && vx * vx + vy * vy < cHoldSpeed * cHoldSpeed && std::fabs(tread) < cHoldSpeed) {
      wc.mHoldTimer += dt;
    } else {
      wc.mHoldTimer = 0.0f;
      wc.mAnchored = false;
    }
    a.held = wc.mHoldTimer >= cHoldDelay;
    if (a.held && !wc.mAnchored && !wc.mHit.collider->AttachedRigidBody()) {
      wc.mAnchor = a.point;
      wc.mAnchored = true;
    }
  }

  // --- 2. Tyre sub-steps -------------------------------------------------------------
  const Vector3 dvConst = (suspForce * invM + g) * h;
  const Vector3 dwConst = invI * (suspTorque * h);
  impulse += suspForce * dt;
  angular += suspTorque * dt;
  // Pack the rolling wheels into lanes; the loop then reads nothing else.
  size_t rolling = 0;
  for (size_t i = 0; i < n; ++i) rolling += mWork[i].grounded && !mWork[i].held;
  if (rolling == 0) {
    v += dvConst * static_cast<float>(substeps);
    w += dwConst * static_cast<float>(substeps);
  } else {
    const size_t blocks = (rolling + 3) / 4;
    for (size_t i = 0; i < blocks; ++i) {
      mBlocks[i] = wheel::LaneBlock{};  // unused lanes: no axes, no load, no force
      mBlocks[i].v0 = Splat(1.0f);       // and finite 0 / 1 slips
      mBlocks[i].spinDenom = Splat(1.0f);
    }
    const float invHn = 1.0f / (h * static_cast<float>(rolling));
    for (size_t i = 0, lane = 0; i < n; ++i)
      if (mWork[i].grounded && !mWork[i].held) PackLane(lane++, mWork[i], *mWheels[i], h, invHn);
    Vector3 tyreImpulse, tyreAngular;
    IntegrateTyres(blocks, substeps, h, invM, invI, dvConst, dwConst, v, w, tyreImpulse, tyreAngular);
    impulse += tyreImpulse;
    angular += tyreAngular;
    for (size_t k = 0; k < rolling; ++k) {
      const wheel::LaneBlock& b = mBlocks[k / 4];
      const uint32_t i = mLaneWheel[k];
      mWheels[i]->mOmega = b.omega[k % 4];
      mWork[i].sigma = b.sigma[k % 4];
      mWork[i].alpha = b.alpha[k % 4];
    }
  }

  // --- 3. Held wheels: friction-capped velocity constraints ------------------------------
  bool allHeld = grounded == static_cast<int>(n) && n > 0;
  for (int it = 0; it < cHoldIterations; ++it) {
    for (size_t i = 0; i < n; ++i) {
      Work& a = mWork[i];
      if (!a.held) continue;
      WheelCollider& wc = *mWheels[i];
      const float vx = Dot(v, a.f) + Dot(w, a.bf) - a.vgx;
      const float vy = Dot(v, a.s) + Dot(w, a.bs) - a.vgy;
      float tx = 0.0f, ty = 0.0f;
      if (wc.mAnchored) {
        // Along f only a braked wheel is pulled back: a free one keeps where it rolled to.
        const Vector3 drift = a.point - wc.mAnchor;
        if (wc.mBrakeTorque > 0.0f) tx = -cHoldAnchorGain * Dot(drift, a.f) * invDt;
        ty = -cHoldAnchorGain * Dot(drift, a.s) * invDt;
      }
      float lx = a.lx - (vx - tx) / a.invMf;
      float ly = a.ly - (vy - ty) / a.invMs;
      // Along f the patch stands only as far as the brake and the rolling
      // resistance hold the spin: beyond that the wheel rolls (a free car on a
      // grade steeper than its rolling resistance), and the hold keeps only that
      // resistance.
      const float capB = a.stopTorque / a.r * dt;
      a.heldRolls = std::fabs(lx) > capB;
      if (a.heldRolls) lx = std::copysign(capB, lx);
      const float capX = a.load * a.fwd.extremumValue * a.fwd.stiffness * dt;
      const float capY = a.load * a.side.extremumValue * a.side.stiffness * dt;
      const float e = (capX > 0.0f ? lx * lx / (capX * capX) : 1e30f) + (capY > 0.0f ? ly * ly / (capY * capY) : 1e30f);
      if (e > 1.0f) {
        // The patch slips: keep what friction allows. It stays held while it is
        // slow, so a creeping car is caught at full grip within a few steps; one
        // that speeds up past the hold speed rolls again (bookkeeping above).
        const float s = e < 1e30f ? 1.0f / std::sqrt(e) : 0.0f;
        lx *= s;
        ly *= s;
      }
      const float dlx = lx - a.lx, dly = ly - a.ly;
      a.lx = lx;
      a.ly = ly;
      applyImpulse(a.f * dlx + a.s * dly, a.point + a.up * wc.mForceAppPointDistance);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Work& a = mWork[i];
    if (!a.held) {
      allHeld = false;
      continue;
    }
    WheelCollider& wc = *mWheels[i];
    if (glm::length(a.point - wc.mAnchor) > cHoldReanchor) wc.mAnchor = a.point;
    wc.mOmega = wc.mBrakeTorque > 0.0f && !a.heldRolls ? 0.0f : (Dot(v, a.f) + Dot(w, a.bf) - a.vgx) / a.r;
    a.sigma = 0.0f;
    a.alpha = 0.0f;
  }

  // --- 4. Results and the impulse for Bullet ------------------------------------------
  for (size_t i = 0; i < n; ++i) {
    Work& a = mWork[i];
    WheelCollider& wc = *mWheels[i];
    wc.mHeld = a.held;
    if (a.grounded) {
      wc.mHit.forwardDir = a.f;
      wc.mHit.sidewaysDir = a.s;
      wc.mHit.force = a.load;
      wc.mHit.forwardSlip = a.sigma;
      wc.mHit.sidewaysSlip = a.alpha;
    }
    wc.AdvanceSpinAngle(dt);
  }
  if (!Finite(impulse) || !Finite(angular)) {
    Log::Error("WheelCollider on '{0}': the tyre model produced a non-finite impulse; step skipped, spins reset",
               body->Owner().Name());
    for (WheelCollider* wc : mWheels) wc->mOmega = 0.0f;
    return;
  }
  // Still at the start of the step and after it (v, w include this step's gravity).
  const bool still = glm::length(v0) < cSleepSpeed && glm::length(w0) < cSleepSpeed && glm::length(v) < cSleepSpeed &&
                     glm::length(w) < cSleepSpeed;
  mRestTime = (allHeld && still) ? mRestTime + dt : 0.0f;
  if (mRestTime > cSleepDelay) {
    mRestTime = 0.0f;  // a body woken from outside must be still for the full delay again
    for (WheelCollider* wc : mWheels) wc->mOmega = 0.0f;
    body->Sleep();
    return;
  }
  body->AddForce(impulse, ForceMode::Impulse);
  body->AddTorque(angular, ForceMode::Impulse);
}

}  // namespace engine
