#pragma once
/*
 * What the camera needs from a car beyond the vehicle base: gear, boost,
 * throttle and the trailer's size, plus the trailer-connect event. The camera
 * reads them from CarController; an ICameraCarSource installed with
 * CameraController::SetCarSource replaces that (tests that set a gear
 * directly, vehicles without a car model).
 */
#include "engine/core/Event.h"

namespace Rovan {

class VehicleController;

struct CameraCarState {
  int CurrentGear = 1;             ///< -1 reverse, 0 neutral, 1..N
  bool InBoost = false;
  float CurrentAcceleration = 0.0f;  ///< throttle 0..1
  float TrailerSize = 0.0f;        ///< m; 0 without a connected trailer
};

class ICameraCarSource {
 public:
  virtual ~ICameraCarSource() = default;
  /// False when `vehicle` is not a car (a trailer, a bike without a car model).
  virtual bool IsCar(const VehicleController& vehicle) const = 0;
  virtual void Read(const VehicleController& vehicle, CameraCarState& out) const = 0;
  /// The car's trailer connect/disconnect event; null when it has none.
  virtual engine::Event<>* OnConnectTrailer(VehicleController& vehicle) const = 0;
};

}  // namespace Rovan
