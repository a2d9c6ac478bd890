#include "engine/physics/ConfigurableJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {


ConfigurableJoint::ConfigurableJoint() = default;

JointMotion ConfigurableJoint::Motion(JointAxis axis) const {
  return *const_cast<ConfigurableJoint*>(this)->LinearMode(axis);
}
JointMotion ConfigurableJoint::AngularMotion(JointAxis axis) const {
  return *const_cast<ConfigurableJoint*>(this)->AngularMode(axis);
}
void ConfigurableJoint::SetMotion(JointAxis axis, JointMotion motion) {
  *LinearMode(axis) = motion;
  mDirty = true;
}
void ConfigurableJoint::SetAngularMotion(JointAxis axis, JointMotion motion) {
  *AngularMode(axis) = motion;
  mDirty = true;
}

namespace {
bool BadLimit(const ConfigurableJoint& j, const char* what, float v) {
  if (std::isfinite(v)) return false;
  Log::Error("ConfigurableJoint on '{0}': {1} rejects a non-finite value", j.Owner().Name(), what);
  return true;
}
}  // namespace

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& l) {
  if (BadLimit(*this, "linear limit", l.limit)) return;
  mLinearLimit = l;
  mDirty = true;
}
void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& s) {
  if (BadLimit(*this, "linear limit spring", s.spring) || BadLimit(*this, "linear limit damper", s.damper)) return;
  mLinearSpring = s;
  mDirty = true;
}
void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& l) {
  if (BadLimit(*this, "low angular x limit", l.limit)) return;
  mLowX = l;
  mDirty = true;
}
void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& l) {
  if (BadLimit(*this, "high angular x limit", l.limit)) return;
  mHighX = l;
  mDirty = true;
}
void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& l) {
  if (BadLimit(*this, "angular y limit", l.limit)) return;
  mY = l;
  mDirty = true;
}
void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& l) {
  if (BadLimit(*this, "angular z limit", l.limit)) return;
  mZ = l;
  mDirty = true;
}
void ConfigurableJoint::SetSecondaryAxis(const Vector3& v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
    Log::Error("ConfigurableJoint on '{0}': secondary axis rejects a non-finite value", Owner().Name());
    return;
  }
  mSecondaryAxis = v;
  MarkRebuild();
}

std::unique_ptr<btTypedConstraint> ConfigurableJoint::Build(const Frames& f) {
  std::unique_ptr<btGeneric6DofSpring2Constraint> c;
  if (f.b) c = std::make_unique<btGeneric6DofSpring2Constraint>(*f.a, *f.b, f.inA, f.inB, RO_XYZ);
  else c = std::make_unique<btGeneric6DofSpring2Constraint>(*f.a, f.inA, RO_XYZ);
  mDirty = true;
  return c;
}

void ConfigurableJoint::ApplyLimits(float dt) {
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(Constraint());
  if (!c) return;
  const JointMotion lin[3] = {mLinearX, mLinearY, mLinearZ};
  const float L = std::fabs(mLinearLimit.limit);
  for (int i = 0; i < 3; ++i) {
    if (lin[i] == JointMotion::Locked) {
      c->setLimit(i, 0.0f, 0.0f);
    } else if (lin[i] == JointMotion::Limited) {
      c->setLimit(i, -L, L);
    } else {
      c->setLimit(i, 1.0f, -1.0f);
    }
  }
  ApplySoftLinearLimit(dt);
  const JointMotion ang[3] = {mAngularX, mAngularY, mAngularZ};
  const float lo[3] = {mLowX.limit, -std::fabs(mY.limit), -std::fabs(mZ.limit)};
  const float hi[3] = {mHighX.limit, std::fabs(mY.limit), std::fabs(mZ.limit)};
  for (int i = 0; i < 3; ++i) {
    if (ang[i] == JointMotion::Locked) {
      c->setLimit(3 + i, 0.0f, 0.0f);
    } else if (ang[i] == JointMotion::Limited) {
      c->setLimit(3 + i, lo[i] * math::cDeg2Rad, hi[i] * math::cDeg2Rad);
    } else {
      c->setLimit(3 + i, 1.0f, -1.0f);
    }
  }
}

namespace {
constexpr float cMaxStopCfm = 0.8f;
}  // namespace

bool ConfigurableJoint::SoftLinearLimit() const {
  const bool limited =
      mLinearX == JointMotion::Limited || mLinearY == JointMotion::Limited || mLinearZ == JointMotion::Limited;
  return limited && mLinearSpring.spring > 0.0f;
}

void ConfigurableJoint::ApplySoftLinearLimit(float dt) {
  if (!SoftLinearLimit()) return;
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(Constraint());
  // An implicit spring-damper on the limit row: f = k e - (k h + c) (J v+). In
  // Bullet's row the mixing term is scaled by the row's effective mass D, so
  // ERP = h k / (h k + c) and CFM = D / (h (h k + c)), with
  // 1 / D = 1/mA + 1/mB + (rA x n) IA^-1 (rA x n) + (rB x n) IB^-1 (rB x n)
  // for the axis n through the anchor. D changes with the pose, so this runs every step.
  // Bullet's row iteration converges only for CFM < 1: a spring too soft for the
  // row's mass at this step (h (h k + c) < D) is stiffened to that bound.
  const float k = mLinearSpring.spring, damper = std::max(0.0f, mLinearSpring.damper);
  const float hk = dt * k + damper;
  const btRigidBody& a = c->getRigidBodyA();
  const btRigidBody& b = c->getRigidBodyB();
  const btTransform frame = a.getWorldTransform() * c->getFrameOffsetA();
  const btVector3 ra = frame.getOrigin() - a.getCenterOfMassPosition();
  const btVector3 rb = frame.getOrigin() - b.getCenterOfMassPosition();
  const JointMotion lin[3] = {mLinearX, mLinearY, mLinearZ};
  for (int i = 0; i < 3; ++i) {
    if (lin[i] != JointMotion::Limited) continue;
    const btVector3 n = frame.getBasis().getColumn(i);
    const btVector3 ca = ra.cross(n), cb = rb.cross(n);
    const float inv = a.getInvMass() + b.getInvMass() + ca.dot(a.getInvInertiaTensorWorld() * ca) +
                      cb.dot(b.getInvInertiaTensorWorld() * cb);
    const float effectiveMass = inv > 1e-12f ? 1.0f / inv : 0.0f;
    c->setParam(BT_CONSTRAINT_STOP_ERP, dt * k / hk, i);
    c->setParam(BT_CONSTRAINT_STOP_CFM, std::min(cMaxStopCfm, effectiveMass / (dt * hk)), i);
  }
}

void ConfigurableJoint::OnPreStep(float dt) {
  if (!mDirty) {
    ApplySoftLinearLimit(dt);
    return;
  }
  ApplyLimits(dt);
  mDirty = false;
  btTypedConstraint* c = Constraint();
  c->getRigidBodyA().activate(true);
  c->getRigidBodyB().activate(true);
}

}  // namespace engine
