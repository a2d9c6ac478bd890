#pragma once
/*
 * One possible hinge of a detachable panel (DetachableObject): where and about
 * which axis it turns, its limits and spring, and the speed-dependent spring
 * and tear-off of panels such as a bonnet that flaps open and is ripped away
 * when driven fast. Editor data; a panel picks one of its hinges at random
 * when it comes loose.
 */
#include "engine/core/Math.h"

namespace Rovan {

struct PartJoint {
  /// Hinge point in the panel's local space (m).
  engine::Vector3 hingeAnchor{0.0f};
  /// Hinge axis in the panel's local space.
  engine::Vector3 hingeAxis{0.0f, 1.0f, 0.0f};
  bool useLimits = false;
  float minLimit = 0.0f;  ///< Degrees.
  float maxLimit = 0.0f;  ///< Degrees.
  float bounciness = 0.0f;
  bool useSpring = false;
  float springTargetPosition = 0.0f;  ///< Degrees.
  float springForce = 0.0f;
  float springDamper = 0.0f;
  /// The spring follows the vehicle's speed and the panel tears off above maxDetachSpeed.
  bool UseDetachSpeed = false;
  /// Spring target (degrees) and force at and above maxDetachSpeed while travelling in carDirection.
  float springTargetPositionMaxSpeed = 0.0f;
  float springForceMaxSpeed = 0.0f;
  float maxDetachSpeed = 0.0f;  ///< m/s.
  /// +1 or -1: the travel direction in which the speed spring target and the tear-off apply.
  int carDirection = 1;
  /// Seconds above maxDetachSpeed before the panel tears off.
  float DetachTime = 0.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("hingeAnchor", &PartJoint::hingeAnchor);
    b.Field("hingeAxis", &PartJoint::hingeAxis);
    b.Field("useLimits", &PartJoint::useLimits);
    b.Field("minLimit", &PartJoint::minLimit);
    b.Field("maxLimit", &PartJoint::maxLimit);
    b.Field("bounciness", &PartJoint::bounciness);
    b.Field("useSpring", &PartJoint::useSpring);
    b.Field("springTargetPosition", &PartJoint::springTargetPosition);
    b.Field("springForce", &PartJoint::springForce);
    b.Field("springDamper", &PartJoint::springDamper);
    b.Field("UseDetachSpeed", &PartJoint::UseDetachSpeed);
    b.Field("springTargetPositionMaxSpeed", &PartJoint::springTargetPositionMaxSpeed);
    b.Field("springForceMaxSpeed", &PartJoint::springForceMaxSpeed);
    b.Field("maxDetachSpeed", &PartJoint::maxDetachSpeed);
    b.Field("carDirection", &PartJoint::carDirection);
    b.Field("DetachTime", &PartJoint::DetachTime);
  }
};

}  // namespace Rovan
