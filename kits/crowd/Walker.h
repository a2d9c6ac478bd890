#pragma once
/*
 * A pedestrian of the crowd: the walking agent on its root object. Crossing
 * approaches write its crossing flags and animation state while it stands or
 * walks in their volumes, and read its speed; the walking logic keeps the
 * speed current and reads the flags to wait at red.
 */
#include <cstdint>

#include "engine/core/Component.h"

namespace engine::crowd {

/// What the pedestrian's animator shows.
enum class WalkerAnim : uint8_t { Idle = 0, Walk = 1 };

class Walker : public Behaviour {
 public:
  /// Inside a crossing approach's volume (kept 1 s after leaving it).
  bool insideCrossing = false;
  /// The approach it stands in shows the pedestrians red.
  bool redLight = false;
  WalkerAnim animState = WalkerAnim::Idle;
  /// The state before the last change by the walking logic; an approach
  /// restores it a second after the pedestrian leaves.
  WalkerAnim previousAnimState = WalkerAnim::Idle;

  /// Current movement speed (m/s), never negative.
  float currentSpeed() const { return mCurrentSpeed; }

 protected:
  float mCurrentSpeed = 0.0f;
};

}  // namespace engine::crowd
