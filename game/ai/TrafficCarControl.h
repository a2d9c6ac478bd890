#pragma once
/*
 * The driver of a traffic car: a component on the car's root, beside its
 * CarController and the crowd kit's TrafficCar, that is the car's
 * ICarControl and passes on the kit's driving output. Before its first frame
 * it installs itself as the car's CarControl.
 *
 * The kit asks for brake at a standstill to be held; the automatic gearbox
 * would take the brake pedal of a stopped car as reverse, so below 1 m/s a
 * brake request becomes the hand brake instead of the pedal. A car without
 * a TrafficCar (or whose TrafficCar is gone) is held on the hand brake.
 */
#include "engine/core/Component.h"
#include "game/vehicle/ICarControl.h"
#include "kits/crowd/TrafficCar.h"

namespace Rovan {

class CarController;

class TrafficCarControl : public engine::Behaviour, public ICarControl {
 public:
  float Acceleration() const override;
  float BrakeReverse() const override;
  float Horizontal() const override;
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override;
  bool Boost() const override { return false; }

  void OnStart() override;

 private:
  bool Standing() const;

  engine::Ref<engine::crowd::TrafficCar> mAgent;
  engine::Ref<CarController> mCar;
};

}  // namespace Rovan
