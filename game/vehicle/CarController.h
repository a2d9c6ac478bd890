#pragma once
/*
 * The car: a vehicle with an engine, a gearbox, steering, brakes and driving
 * assists, and a trailer hitch. Whoever drives it (the player's input, an AI
 * driver) talks to it only through ICarControl (CarControl); sounds,
 * effects, lamps, the dashboard and the camera read its public state and
 * listen to its events.
 *
 * Fixed step, in order: the vehicle's own step (speed, travel angle,
 * grounding); the engine (start on throttle, pedals, traction control, rev
 * limiter, engine speed and load, turbo, boost); the gearbox (motor torque to
 * the drive wheels, shift timer, automatic shifting); the brakes (hand brake,
 * both-pedals hold, ABS); the steering (slide assist, counter-steer, yaw-rate
 * help and drift limit on the body); the steering-wheel model. The engine
 * start is a timed sequence over StartEngineDellay seconds of frames.
 *
 * Parked: while the body sleeps with the engine off (and not starting), a
 * step that left every state as it found it is not repeated: the following
 * steps are skipped until the body wakes, the engine starts or one of the
 * driver's inputs changes. Settings written meanwhile (Engine, Steer,
 * Gearbox, the wheels' brake torques) apply from the next step that runs.
 *
 * Sources: CarController.cpp (creation, engine, properties),
 * CarControllerGearbox.cpp, CarControllerSteering.cpp (brakes, steering),
 * CarControllerTrailer.cpp (hitch).
 *
 * Virtual operations: VehicleController's, of which OnCreate, OnFixedStep and
 * ResetVehicle are overridden (and the trigger handlers, for the trailer
 * hitch: CarControllerTrailer.cpp), then TryConnectDisconnectTrailer.
 *
 * Units: rpm, m/s, s, degrees; torque in N m; yaw rates in rad/s.
 */
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Layers.h"
#include "engine/core/Sequence.h"
#include "game/damage/DamageableObject.h"
#include "game/vehicle/EngineConfig.h"
#include "game/vehicle/GearboxConfig.h"
#include "game/vehicle/ICarControl.h"
#include "game/vehicle/SteerConfig.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

class TrailerController;

class CarController : public VehicleController {
 public:
  // --- Trailer hitch ---
  /// Layers of trailer coupling points.
  engine::LayerMask TrailerConnectorMask{0u};
  /// The car's tow hitch.
  engine::Ref<engine::Transform> TrailerConnectorPosition;

  // --- Steering-wheel model ---
  /// Rotation (degrees) of the steering-wheel model at full lock.
  float SteerWheelMaxAngle = 0.0f;
  engine::Ref<engine::Transform> SteerWheel;

  /// A trailer was coupled or uncoupled.
  engine::Event<> OnConnectTrailer;
  bool CanConnectTrailer() const { return mCanConnectTrailer; }
  void SetCanConnectTrailer(bool value) { mCanConnectTrailer = value; }
  TrailerController* ConnectedTrailer() const { return mConnectedTrailer.Live(); }
  void SetConnectedTrailer(engine::Ref<TrailerController> trailer) { mConnectedTrailer = std::move(trailer); }
  TrailerController* NearestTrailer() const { return mNearestTrailer.Live(); }
  void SetNearestTrailer(engine::Ref<TrailerController> trailer) { mNearestTrailer = std::move(trailer); }

  /// The current driver; null when nobody drives (or the driver was destroyed).
  ICarControl* CarControl() const { return mCarControl.Live(); }
  void SetCarControl(ICarControl* driver) { mCarControl.Reset(driver); }
  /// While true the driver's commands are ignored.
  bool BlockControl() const { return mBlockControl; }
  void SetBlockControl(bool value) { mBlockControl = value; }

  // --- Engine ---
  /// Engine running from creation (no start sequence, no event).
  bool StartEngineInAwake = false;
  /// Duration of the start sequence (s).
  float StartEngineDellay = 0.5f;
  EngineConfig Engine;
  /// The engine's health; optional.
  engine::Ref<DamageableObject> EngineDamageableObject;

  /// The start sequence begins; argument: its duration (s).
  engine::Event<float> OnStartEngineAction;
  engine::Event<> OnStopEngineAction;
  /// Exhaust backfire.
  engine::Event<> BackFireAction;

  bool EngineIsOn() const { return mEngineIsOn; }
  /// Engine speed (rpm).
  float EngineRPM() const { return mEngineRPM; }
  /// Engine speed the engine is heading for (rpm).
  float TargetRPM() const { return mTargetRPM; }
  /// -1..1: how hard the engine pulls.
  float EngineLoad() const { return mEngineLoad; }
  /// Effective throttle this step, after the reverse pedal swap and engine health.
  float CurrentAcceleration() const { return mCurrentAcceleration; }
  /// Turbo pressure 0..1.
  float CurrentTurbo() const { return mCurrentTurbo; }
  /// Effective brake pedal this step.
  float CurrentBrake() const { return mCurrentBrake; }
  /// Remaining boost reserve (s).
  float BoostAmount() const { return mBoostAmount; }
  /// Boost firing this step.
  bool InBoost() const { return mInBoost; }
  /// Traction-control torque factor 0..1.
  float TCSMultiplayer() const { return mTCSMultiplayer; }

  float MaxRPM() const { return Engine.MaxRPM; }
  float MinRPM() const { return Engine.MinRPM; }
  /// HealthPercent (0..1) of EngineDamageableObject while it lives; else 1.
  float EngineHealth() const;
  /// A driver is set, holds the hand brake, and control is not blocked.
  bool InHandBrake() const;
  /// Standing still (< 0.3 m/s) in a gear other than neutral with neither pedal pressed:
  /// the driven wheels are held as the drivetrain would hold them.
  bool StandsInGear() const;
  /// The driver's steering; 0 without a driver or while control is blocked.
  float HorizontalControl() const;
  /// The engine's torque factor this step: the torque curve at EngineRPM
  /// with turbo, boost, traction control and the speed limit applied.
  float CurrentMotorTorque() const;

  // --- Steering and assists ---
  SteerConfig Steer;
  /// ABS released at least one wheel in the last brake step.
  bool ABSIsActive() const { return mABSIsActive; }

  // --- Gearbox ---
  GearboxConfig Gearbox;
  /// Gear changed; argument: the new gear.
  engine::Event<int> OnChangeGearAction;
  /// -1 reverse, 0 neutral, 1..N forward.
  int CurrentGear() const { return mCurrentGear; }
  /// Stores a different gear and raises OnChangeGearAction; the same gear does
  /// nothing. A gear outside -1..N (N forward gears) is refused with an error
  /// line and the gear is kept.
  void SetCurrentGear(int gear);
  /// CurrentGear + 1: 0 reverse, 1 neutral, 2 first gear ...
  int CurrentGearIndex() const { return mCurrentGear + 1; }
  bool InChangeGear() const { return ChangeGearTimer > 0.0f; }

  // --- Operations ---
  /// Starts the start sequence unless one is already running.
  void StartEngine();
  /// Engine off, EngineRPM 0, no boost, EngineLoad 0, TCSMultiplayer 1, then
  /// OnStopEngineAction. A running start sequence goes on.
  void StopEngine();
  /// Backfire with Engine.ProbabilityBackfire.
  void PlayBackfireWithProbability();
  /// Raises BackFireAction when a uniform draw from [0, 1] is <= probability.
  void PlayBackfireWithProbability(float probability);
  /// Up one gear (reverse -> neutral -> first ...); ignored while shifting or in the top gear.
  void NextGear();
  /// Down one gear (... first -> neutral -> reverse); ignored while shifting or in reverse.
  void PrevGear();

  void OnCreate() override;
  void OnFixedStep() override;
  /// The vehicle reset, then idle speed and neutral.
  void ResetVehicle() override;
  /// A trailer hitch (a collider on a TrailerConnectorMask layer with a body)
  /// came into or left reach of one of the car's triggers.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  /// Uncouples the coupled trailer, or couples the one in reach; raises
  /// OnConnectTrailer either way. Nothing happens with neither.
  virtual void TryConnectDisconnectTrailer();

  template <class B>
  static void Reflect(B& b) {
    VehicleController::Reflect(b);
    b.Field("TrailerConnectorMask", &CarController::TrailerConnectorMask);
    b.Field("TrailerConnectorPosition", &CarController::TrailerConnectorPosition);
    b.Field("SteerWheelMaxAngle", &CarController::SteerWheelMaxAngle);
    b.Field("SteerWheel", &CarController::SteerWheel);
    b.Field("StartEngineInAwake", &CarController::StartEngineInAwake);
    b.Field("StartEngineDellay", &CarController::StartEngineDellay);
    b.Field("Engine", &CarController::Engine);
    b.Field("EngineDamageableObject", &CarController::EngineDamageableObject);
    b.Field("Steer", &CarController::Steer);
    b.Field("Gearbox", &CarController::Gearbox);
  }

 protected:
  /// Steering angle of the previous step (degrees).
  float PrevSteerAngle = 0.0f;
  /// Steering angle of the car (degrees, positive right), before each wheel's SteerPercent.
  float CurrentSteerAngle = 0.0f;
  /// Wheels with IsSteeringWheel, in Wheels order.
  std::vector<engine::Ref<Wheel>> SteeringWheels;

 private:
  void SetUpGearbox();
  void SetUpEngine();
  void SetUpSteering();
  /// The fixed step proper (OnFixedStep decides whether it is needed).
  void Step();
  /// Asleep with the engine off and not starting: a step may change nothing.
  bool MayPark() const;
  struct ParkedInputs {
    const ICarControl* driver;
    float acceleration, brake, horizontal;
    bool handBrake, boost, blocked;
    bool operator==(const ParkedInputs&) const = default;
  };
  ParkedInputs ReadInputs() const;
  /// Everything a step reads back from the last one.
  struct ParkedState {
    float speed, velocityAngle, prevVelocityAngle;
    bool grounded;
    int gear;
    float changeGearTimer, steerAngle, prevSteerAngle, engineRpm, targetRpm, engineLoad, acceleration, brake, turbo,
        boostAmount, tcs, cutOffTimer;
    bool inCutOff, inBoost, abs;
    bool operator==(const ParkedState&) const = default;
  };
  ParkedState ReadParkedState() const;
  void EngineStep(float dt);
  /// What only a running engine has: boost, load, traction-control cut.
  void ClearRunningState();
  void GearboxStep(float dt);
  void BrakeStep();
  void SteeringStep(float dt);
  void YawRateHelp(float dt);
  void SteerWheelStep();
  engine::Sequence StartEngineSequence();

  /// Initial x tilt of the steering-wheel model (degrees).
  float SteerWheelStartXAngle = 0.0f;
  bool mCanConnectTrailer = false;
  engine::Ref<TrailerController> mConnectedTrailer;
  engine::Ref<TrailerController> mNearestTrailer;
  engine::Ref<ICarControl> mCarControl;
  bool mBlockControl = false;

  bool mEngineIsOn = false;
  float mEngineRPM = 0.0f;
  float mTargetRPM = 0.0f;
  float mEngineLoad = 0.0f;
  /// Engine.MaxMotorTorque / number of drive wheels (N m).
  float MaxMotorTorque = 0.0f;
  /// Remaining time of the current limiter cut (s).
  float CutOffTimer = 0.0f;
  bool InCutOff = false;
  float mCurrentAcceleration = 0.0f;
  float mCurrentTurbo = 0.0f;
  float mCurrentBrake = 0.0f;
  float mBoostAmount = 0.0f;
  bool mInBoost = false;
  float mTCSMultiplayer = 1.0f;
  /// Running while the start sequence runs; cleared by the sequence when it ends.
  engine::SequenceHandle mStartEngineRoutine;

  bool mABSIsActive = false;
  /// Skipping fixed steps (see OnFixedStep) while the inputs stay these.
  bool mParked = false;
  ParkedInputs mParkedInputs{};

  int mCurrentGear = 0;
  /// Remaining shift time (s); > 0 while shifting.
  float ChangeGearTimer = 0.0f;
  /// Overall ratios indexed by gear + 1 (see GearboxConfig).
  std::vector<float> AllGearsRatio;
  /// Wheels with DriveWheel set, in Wheels order.
  std::vector<engine::Ref<Wheel>> DriveWheels;
};

}  // namespace Rovan
