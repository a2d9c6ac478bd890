#pragma once
/*
 * A joint with per-axis motion modes in its own frame: x is Axis, y is the
 * secondary axis made perpendicular to it, z = x cross y.
 *
 * When Axis is parallel to the secondary axis (or the secondary axis is zero)
 * the frame uses local forward (0, 0, 1) as secondary instead, or local right
 * (1, 0, 0) if Axis is along forward; a zero Axis counts as local right. The
 * frame is therefore always orthonormal and right-handed (z = x cross y).
 * With the default secondary (up) and Axis = (0, 1, 0) the frame is
 * x = up, y = forward, z = up x forward: angularY then bounds swing about the
 * local forward axis (roll) and angularZ swing about the remaining horizontal
 * axis (pitch).
 *
 * LinearLimit.limit (m) bounds every Limited linear axis to [-limit, limit];
 * LinearLimitSpring makes that limit soft (spring N/m, damper N s/m): past the
 * limit the body is pulled back by k * overshoot - c * speed, solved implicitly
 * so stiff values (1e7 N/m) stay stable; a spring of 0 keeps the limit hard.
 * Writes to any limit take effect in the next step; they only update the
 * limit rows (no rebuild, no allocation), so LinearLimit may be read and
 * written every fixed step, as a hitch pull-in does.
 */
#include <span>
#include <string_view>

#include "engine/physics/Joint.h"

namespace engine {

enum class JointMotion { Locked, Limited, Free };
enum class JointAxis { X = 0, Y = 1, Z = 2 };

template <>
struct EnumNames<JointMotion> {
  static constexpr std::string_view cNames[] = {"Locked", "Limited", "Free"};
  static constexpr std::span<const std::string_view> names{cNames};
};

struct SoftJointLimit {
  float limit = 0.0f;  ///< m for linear, degrees for angular.
  template <class B>
  static void Reflect(B& b) { b.Field("Limit", &SoftJointLimit::limit); }
};
struct SoftJointLimitSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  template <class B>
  static void Reflect(B& b) {
    b.Field("Spring", &SoftJointLimitSpring::spring, FieldRange{0.0, 1e10});
    b.Field("Damper", &SoftJointLimitSpring::damper, FieldRange{0.0, 1e9});
  }
};

class ConfigurableJoint : public Joint {
 public:
  ConfigurableJoint();
  void SetMotion(JointAxis axis, JointMotion motion);
  JointMotion Motion(JointAxis axis) const;
  void SetAngularMotion(JointAxis axis, JointMotion motion);
  JointMotion AngularMotion(JointAxis axis) const;
  const SoftJointLimit& LinearLimit() const { return mLinearLimit; }
  void SetLinearLimit(const SoftJointLimit& limit);
  const SoftJointLimitSpring& LinearLimitSpring() const { return mLinearSpring; }
  void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
  void SetLowAngularXLimit(const SoftJointLimit& l);
  void SetHighAngularXLimit(const SoftJointLimit& l);
  void SetAngularYLimit(const SoftJointLimit& l);
  void SetAngularZLimit(const SoftJointLimit& l);
  const SoftJointLimit& LowAngularXLimit() const { return mLowX; }
  const SoftJointLimit& HighAngularXLimit() const { return mHighX; }
  const SoftJointLimit& AngularYLimit() const { return mY; }
  const SoftJointLimit& AngularZLimit() const { return mZ; }
  Vector3 SecondaryAxis() const { return mSecondaryAxis; }
  void SetSecondaryAxis(const Vector3& local);

  template <class B>
  static void Reflect(B& b) {
    Joint::Reflect(b);
    b.Field("SecondaryAxis", &ConfigurableJoint::mSecondaryAxis);
    b.Field("XMotion", &ConfigurableJoint::mLinearX);
    b.Field("YMotion", &ConfigurableJoint::mLinearY);
    b.Field("ZMotion", &ConfigurableJoint::mLinearZ);
    b.Field("AngularXMotion", &ConfigurableJoint::mAngularX);
    b.Field("AngularYMotion", &ConfigurableJoint::mAngularY);
    b.Field("AngularZMotion", &ConfigurableJoint::mAngularZ);
    b.Field("LinearLimit", &ConfigurableJoint::mLinearLimit);
    b.Field("LinearLimitSpring", &ConfigurableJoint::mLinearSpring);
    b.Field("LowAngularXLimit", &ConfigurableJoint::mLowX);
    b.Field("HighAngularXLimit", &ConfigurableJoint::mHighX);
    b.Field("AngularYLimit", &ConfigurableJoint::mY);
    b.Field("AngularZLimit", &ConfigurableJoint::mZ);
  }

 protected:
  std::unique_ptr<btTypedConstraint> Build(const Frames& frames) override;
  void OnPreStep(float dt) override;

 private:
  void ApplyLimits(float dt);
  bool SoftLinearLimit() const;
  void ApplySoftLinearLimit(float dt);
  JointMotion mLinearX = JointMotion::Free, mLinearY = JointMotion::Free, mLinearZ = JointMotion::Free;
  JointMotion mAngularX = JointMotion::Free, mAngularY = JointMotion::Free, mAngularZ = JointMotion::Free;
  JointMotion* LinearMode(JointAxis a) { return a == JointAxis::X ? &mLinearX : a == JointAxis::Y ? &mLinearY : &mLinearZ; }
  JointMotion* AngularMode(JointAxis a) { return a == JointAxis::X ? &mAngularX : a == JointAxis::Y ? &mAngularY : &mAngularZ; }
  SoftJointLimit mLinearLimit, mLowX, mHighX, mY, mZ;
  SoftJointLimitSpring mLinearSpring;
  bool mDirty = true;
};

}  // namespace engine
