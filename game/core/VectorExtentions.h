#pragma once
/*
 * Vector helpers: dropping the height of a vector, and the frame-rate
 * independent follow used by cameras and smoothed targets.
 */
#include "engine/core/Math.h"

struct VectorExtentions {
  /// (v.x, 0, v.z).
  static engine::Vector3 ZeroHeight(const engine::Vector3& v);

  /// Exponential follow of a moving target. With k = time * speed and
  /// f = (targetCurrentPos - targetOldPos) / k, per component:
  ///   targetCurrentPos - f + (currentPos - targetOldPos + f) * e^(-k).
  /// This is the exact solution of x' = speed * (target(t) - x) for a target
  /// moving linearly from targetOldPos to targetCurrentPos over `time`.
  /// As k -> 0 the result tends to currentPos, which is returned for k <= 0
  /// (no time passed, or no speed) instead of dividing by zero.
  static engine::Vector3 SuperSmoothLerp(const engine::Vector3& currentPos, const engine::Vector3& targetOldPos,
                                         const engine::Vector3& targetCurrentPos, float time, float speed);
};
