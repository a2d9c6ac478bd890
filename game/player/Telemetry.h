#pragma once
/*
 * Driving telemetry: one CSV row per fixed step for the player's car, written
 * by `rovan --telemetry FILE` (app/main.cpp starts it after the first scene
 * loads) and read back by tools/plot_telemetry.
 *
 * Columns (the header line is written once, exactly as cHeader plus the wheel
 * columns):
 *   time        s of game time: the fixed step's time since start-up (the app
 *               loads its first scene before the first frame, so this is also
 *               the time since that scene started)
 *   pos_x/y/z   the car object's world position, m
 *   yaw         its y Euler angle, degrees in [0, 360)
 *   speed       VehicleController::CurrentSpeed, m/s
 *   engine_rpm  CarController::EngineRPM
 *   gear        CurrentGear (-1 reverse, 0 neutral, 1..N)
 *   throttle    CurrentAcceleration, 0..1
 *   brake       CurrentBrake, 0..1
 *   abs_active  ABSIsActive, 0/1
 *   tcs         TCSMultiplayer (1 = no cut)
 *               (0, and tcs 1, for a vehicle that is not a car; a test or
 *               tool may replace the car model with SetCarSource)
 *   steer_angle degrees, + right: the first steered wheel's collider angle
 *   velocity_angle  VehicleController::VelocityAngle, degrees
 *   grounded    VehicleIsGrounded, 0/1
 * then per wheel i in Wheels order: w{i}_rpm (collider rpm), w{i}_fslip and
 * w{i}_sslip (the ground hit's slips, 0 while airborne), w{i}_grounded (0/1),
 * w{i}_susp (Wheel::SuspensionPos).
 *
 * Which car: with a car name (`--telemetry-car NAME`), the active vehicle
 * whose scene object has that name, whoever drives it (the player, an AI or
 * nobody). Without one, the car the player rig is bound to (the vehicle
 * flagged IsPlayerVehicle; a test may name it through SetPlayerSource). The
 * rig rebinds on N, F2 and when the player gets in or out, and the next step
 * follows it. While no car is bound (before the rig binds, or on foot) the
 * last bound car goes on being recorded, else the first active vehicle tagged
 * "Player", else the first active vehicle.
 *
 * The wheel columns are fixed by the first car found; a later car with fewer
 * wheels writes zeros, extra wheels are dropped. Rows are skipped while there
 * is no car (a named car not in the scene is reported once with the names of
 * the scene's vehicles). Steps allocate nothing while the recorded car stays
 * the right one: the scene is searched again when it stops being bound or
 * dies, and every 50 steps while the choice is a fallback.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Rovan {

class VehicleController;

/// Car values that only the car model knows; the vehicle base has none of them.
struct CarTelemetryValues {
  float engineRpm = 0.0f;
  int gear = 0;            ///< -1 reverse, 0 neutral, 1..N
  float throttle = 0.0f;   ///< 0..1
  float brake = 0.0f;      ///< 0..1
  float steerAngle = 0.0f; ///< degrees, + right
  bool absActive = false;
  float tcs = 1.0f;        ///< traction-control torque factor, 1 = no cut
};

/// Replaces the car model's values (tests, tools); false when it is not a car it knows.
class ITelemetryCarSource {
 public:
  virtual ~ITelemetryCarSource() = default;
  virtual bool Read(const VehicleController& vehicle, CarTelemetryValues& out) const = 0;
};

/// Names the player's car (the game controller); null when it has none.
class ITelemetryPlayerSource {
 public:
  virtual ~ITelemetryPlayerSource() = default;
  virtual VehicleController* PlayerVehicle() const = 0;
};

class Telemetry : public engine::RuntimeSystem {
 public:
  static constexpr const char* cHeader =
      "time,pos_x,pos_y,pos_z,yaw,speed,engine_rpm,gear,throttle,brake,steer_angle,velocity_angle,abs_active,tcs,"
      "grounded";

  /// Opens `path` and adds the writer to the runtime (which owns it). On an
  /// unwritable path logs "Telemetry: cannot write PATH" and returns null.
  /// Values are written as they are ("nan", "inf"); the first one that is not
  /// finite is logged. A write that fails (a full disk) is logged and ends
  /// the recording.
  /// A non-empty `carName` records that vehicle instead of the player's car.
  static Telemetry* Start(engine::Runtime& runtime, const std::filesystem::path& path,
                          const std::string& carName = {});
  /// Process-wide hooks; null clears. The sources must outlive the writers.
  static void SetCarSource(const ITelemetryCarSource* source);
  static void SetPlayerSource(const ITelemetryPlayerSource* source);

  ~Telemetry() override;
  void OnPhysicsStep() override;
  void OnSceneUnloaded(engine::Scene&) override;
  /// Rows written so far.
  int Rows() const { return mRows; }
  void Flush();
  /// True once a write to any telemetry file of this process failed (reported by an error line;
  /// the run then ends with a failure status).
  static bool WriteFailed();

 private:
  Telemetry(engine::Runtime& runtime, std::FILE* file, std::string path, std::string carName);
  /// Closes the file after a failed write, with one error line.
  void CheckWrite();
  /// `v` as it is; the first value that is not finite is reported once.
  float Checked(float v, const char* column);
  VehicleController* Car();
  VehicleController* PlayerCar();
  VehicleController* NamedCar();
  void WriteHeader(const VehicleController& car);

  engine::Runtime& mRuntime;
  std::FILE* mFile = nullptr;
  std::string mPath;
  std::string mCarName;  ///< empty: the player's car
  bool mNonFiniteReported = false;
  engine::Ref<VehicleController> mCar;
  bool mCarIsBound = false;  ///< mCar was the player-bound car when last checked
  unsigned mBindingsSeen = 0;  ///< VehicleController::PlayerBindings() at the last look
  bool mNameReported = false;
  int mStepsSinceSearch = 0;
  int mWheelColumns = -1;  ///< -1 until the header is written
  int mRows = 0;
};

}  // namespace Rovan
