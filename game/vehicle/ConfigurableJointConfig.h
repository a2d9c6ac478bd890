#pragma once
/*
 * Settings of a trailer's coupling joint: the motion mode of each of the six
 * axes of the joint frame (x = Axis, see engine::ConfigurableJoint for the
 * other two), the swing limits and the loads at which the coupling breaks.
 * With the defaults the hitch slides only along the joint's y axis (within
 * the pulled-in linear limit), yaws up to 100 degrees either way and rolls
 * and pitches within 20 and 13 degrees.
 *
 * Units: degrees; BrakeForce in N, BreakTorque in N m.
 */
#include "engine/physics/ConfigurableJoint.h"

namespace Rovan {

struct ConfigurableJointConfig {
  engine::Vector3 Axis{0.0f, 1.0f, 0.0f};
  engine::JointMotion XMotion = engine::JointMotion::Locked;
  engine::JointMotion YMotion = engine::JointMotion::Limited;
  engine::JointMotion ZMotion = engine::JointMotion::Locked;
  engine::JointMotion AngularXMotion = engine::JointMotion::Limited;
  engine::JointMotion AngularYMotion = engine::JointMotion::Limited;
  engine::JointMotion AngularZMotion = engine::JointMotion::Limited;
  float HighAngularXLimit = 100.0f;
  float LowAngularXLimit = -100.0f;
  float AngularYLimit = 20.0f;
  float AngularZLimit = 13.0f;
  /// Force at which the joint breaks (N).
  float BrakeForce = 5000000.0f;
  /// Torque at which the joint breaks (N m).
  float BreakTorque = 5000000.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Axis", &ConfigurableJointConfig::Axis);
    b.Field("XMotion", &ConfigurableJointConfig::XMotion);
    b.Field("YMotion", &ConfigurableJointConfig::YMotion);
    b.Field("ZMotion", &ConfigurableJointConfig::ZMotion);
    b.Field("AngularXMotion", &ConfigurableJointConfig::AngularXMotion);
    b.Field("AngularYMotion", &ConfigurableJointConfig::AngularYMotion);
    b.Field("AngularZMotion", &ConfigurableJointConfig::AngularZMotion);
    b.Field("HighAngularXLimit", &ConfigurableJointConfig::HighAngularXLimit);
    b.Field("LowAngularXLimit", &ConfigurableJointConfig::LowAngularXLimit);
    b.Field("AngularYLimit", &ConfigurableJointConfig::AngularYLimit);
    b.Field("AngularZLimit", &ConfigurableJointConfig::AngularZLimit);
    b.Field("BrakeForce", &ConfigurableJointConfig::BrakeForce);
    b.Field("BreakTorque", &ConfigurableJointConfig::BreakTorque);
  }
};

}  // namespace Rovan
