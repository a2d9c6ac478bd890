#pragma once
/*
 * What a driver tells a car: pedals, steering, lean, hand brake and boost.
 * Implemented by the player's input component and by the AI drivers; the car
 * (CarController) polls it once per fixed step and never writes to it. The
 * driver may change the values whenever it likes (the player in the frame
 * update), the car sees the latest ones.
 *
 * Implementations are components, so the car holds them through a handle and
 * treats a destroyed driver as no driver.
 */
namespace Rovan {

class ICarControl {
 public:
  virtual ~ICarControl() = default;
  /// Throttle pedal, 0..1.
  virtual float Acceleration() const = 0;
  /// Brake pedal, 0..1; with the automatic gearbox also the reverse throttle.
  virtual float BrakeReverse() const = 0;
  /// Steering, -1..1, positive steers right.
  virtual float Horizontal() const = 0;
  /// Lean forward (+) or back (-), -1..1; only bikes read it.
  virtual float Pitch() const = 0;
  /// Hand brake held.
  virtual bool HandBrake() const = 0;
  /// Boost (nitrous) requested.
  virtual bool Boost() const = 0;
};

}  // namespace Rovan
