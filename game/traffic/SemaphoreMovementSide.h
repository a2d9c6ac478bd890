#pragma once
/*
 * One approach of a crossing: the stop zone of one lane direction with its
 * crosswalk, a trigger volume on this component's object. It mirrors the
 * lamps it follows into three permissions (cars straight on the green, cars
 * turning on the arrow, pedestrians on their green; a blink changes none of
 * them, only switching the lamp on or off does) and counts the pedestrians
 * in its volume. The crowd's traffic cars and bicycles read the permissions
 * and the count through engine::crowd::CrossingApproach to stop before the
 * approach; its pedestrians read their permission.
 *
 * Into the crowd's agents found on a collider's object or its ancestors it
 * writes: a pedestrian's crossing and red-light flags in every physics step
 * it stays (red-light = no pedestrian green), both cleared and its animation
 * state restored one second after it leaves; a traffic car's or bicycle's
 * crossing flag while it stays, cleared when it leaves. Colliders are told
 * apart by their object's tag: "People", "Car", "Bcycle". A tagged collider
 * without the matching agent is ignored.
 *
 * With several lamps followed, the last report of any of them wins. The
 * count holds one entry per entering pedestrian collider until its exit; a
 * pedestrian destroyed inside without an exit drops out of the count, so it
 * never holds the cars for good. The lamp subscriptions end when the
 * approach is destroyed.
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "game/traffic/ViewCarSemaphore.h"
#include "game/traffic/ViewPeopleSemaphore.h"
#include "kits/crowd/CrossingApproach.h"
#include "kits/crowd/Walker.h"

namespace Rovan {

class SemaphoreMovementSide : public engine::Behaviour, public engine::crowd::CrossingApproach {
 public:
  /// Live pedestrian entries in the volume (an agent once per collider inside).
  int RoamersOnCrosswalk() const;
  bool ArrowMoveState() const { return mArrowMoveState; }
  bool ForwardMoveState() const { return mForwardMoveState; }
  bool PeopleMoveState() const { return mPeopleMoveState; }
  /// Read by the crowd's cars; nothing in the game sets it.
  bool flicker() const override { return mFlicker; }
  void SetFlicker(bool value) { mFlicker = value; }
  /// Some counted pedestrian moves at 0.1 m/s or more.
  bool IsRoamersMoving() const;

  // The crowd's view of the approach.
  bool forwardMoveState() const override { return mForwardMoveState; }
  bool arrowMoveState() const override { return mArrowMoveState; }
  int roamersOnCrosswalk() const override { return RoamersOnCrosswalk(); }
  bool peopleMoveState() const override { return mPeopleMoveState; }

  /// Subscribes to the followed lamps.
  void OnCreate() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("carSemaphores", &SemaphoreMovementSide::carSemaphores);
    b.Field("peopleSemaphores", &SemaphoreMovementSide::peopleSemaphores);
  }

 protected:
  /// Editor lists: the lamps this approach follows.
  std::vector<engine::Ref<ViewCarSemaphore>> carSemaphores;
  std::vector<engine::Ref<ViewPeopleSemaphore>> peopleSemaphores;

 private:
  void ChangeForwardMoveState(bool value) { mForwardMoveState = value; }
  void ChangeArrowMoveState(bool value) { mArrowMoveState = value; }
  void ChangePeopleMoveState(bool value) { mPeopleMoveState = value; }
  /// A second after a pedestrian collider left: its flags cleared, its animation back.
  engine::Sequence StopInside(engine::Ref<engine::crowd::Walker> walker);
  /// Drops entries of pedestrians destroyed inside.
  void DropDead();

  std::vector<engine::Ref<engine::crowd::Walker>> roamers;
  bool mArrowMoveState = false;
  bool mForwardMoveState = false;
  bool mPeopleMoveState = false;
  bool mFlicker = false;
};

}  // namespace Rovan
