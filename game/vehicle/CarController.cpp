#include "game/vehicle/CarController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/core/ActionExtentions.h"
#include "game/vehicle/CarMath.h"

namespace Rovan {

namespace math = engine::math;
using engine::Log;

float CarController::EngineHealth() const {
  const DamageableObject* engine = EngineDamageableObject.Live();
  return engine ? engine->HealthPercent() : 1.0f;
}

bool CarController::InHandBrake() const {
  const ICarControl* driver = CarControl();
  return driver && driver->HandBrake() && !mBlockControl;
}

float CarController::HorizontalControl() const {
  const ICarControl* driver = CarControl();
  return driver && !mBlockControl ? driver->Horizontal() : 0.0f;
}

float CarController::CurrentMotorTorque() const {
  // The curve is keyed in thousands of rpm: 3500 rpm is looked up at 3.5. The result is a factor,
  // which the gearbox step multiplies by throttle, torque share and ratio.
  const float c = Engine.MotorTorqueFromRpmCurve.Evaluate(mEngineRPM * 0.001f);
  const float b = mInBoost ? 1.0f + Engine.BoostAdditionalPower : 1.0f;
  const float t = Steer.TCS > 0.0f ? mTCSMultiplayer : 1.0f;
  const float l = CarMath::SpeedLimitFactor(Engine.SpeedLimit, CurrentSpeed());
  return c * (1.0f + mCurrentTurbo * Engine.TurboAdditionalTorque) * b * t * l;
}

void CarController::OnCreate() {
  VehicleController::OnCreate();
  // A driver assigned before creation is kept; the component on the same object is only the
  // fallback.
  if (!mCarControl) mCarControl.Reset(GetComponent<ICarControl>());
  // The gearbox goes first because it fills DriveWheels, whose size SetUpEngine divides by.
  SetUpGearbox();
  SetUpEngine();
  SetUpSteering();
}

void CarController::SetUpEngine() {
  if (DriveWheels.empty()) {
    // No torque can reach the road; the share is left undivided so nothing divides by zero.
    Log::Error("[CarController] {0}: no wheel has DriveWheel set, the engine drives nothing", Owner().Name());
    MaxMotorTorque = Engine.MaxMotorTorque;
  } else {
    MaxMotorTorque = Engine.MaxMotorTorque / static_cast<float>(DriveWheels.size());
  }
  if (Engine.MotorTorqueFromRpmCurve.Empty()) {
    Log::Error("[CarController] {0}: Engine.MotorTorqueFromRpmCurve has no keys, using the default curve",
               Owner().Name());
    Engine.MotorTorqueFromRpmCurve = EngineConfig::DefaultTorqueCurve();
  }
  mBoostAmount = Engine.BoostAmount;
  if (StartEngineInAwake) {
    mEngineIsOn = true;
    mEngineRPM = Engine.MinRPM;
  }
}

bool CarController::MayPark() const {
  const engine::RigidBody* rb = RB();
  return rb && rb->IsSleeping() && !mEngineIsOn && !mStartEngineRoutine.Running();
}

CarController::ParkedInputs CarController::ReadInputs() const {
  const ICarControl* driver = CarControl();
  if (!driver) return {nullptr, 0.0f, 0.0f, 0.0f, false, false, mBlockControl};
  return {driver,          driver->Acceleration(), driver->BrakeReverse(), driver->Horizontal(),
          driver->HandBrake(), driver->Boost(),    mBlockControl};
}

CarController::ParkedState CarController::ReadParkedState() const {
  return {CurrentSpeed(),       VelocityAngle(), PrevVelocityAngle(), VehicleIsGrounded(), mCurrentGear,
          ChangeGearTimer,      CurrentSteerAngle, PrevSteerAngle,  mEngineRPM,          mTargetRPM,
          mEngineLoad,          mCurrentAcceleration, mCurrentBrake, mCurrentTurbo,      mBoostAmount,
          mTCSMultiplayer,      CutOffTimer,     InCutOff,           mInBoost,            mABSIsActive};
}

void CarController::OnFixedStep() {
  // Parked: asleep with the engine off, and the last step, under the inputs
  // it read, left every state as it found it. The same inputs would only
  // repeat it (the body's speed and pose are frozen while it sleeps), so the
  // steps are skipped until the body wakes, the engine starts or an input changes.
  if (mParked && MayPark() && ReadInputs() == mParkedInputs) return;
  const bool mayPark = MayPark();
  const ParkedInputs inputs = mayPark ? ReadInputs() : ParkedInputs{};
  const ParkedState before = mayPark ? ReadParkedState() : ParkedState{};
  Step();
  mParked = mayPark && MayPark() && ReadParkedState() == before;
  mParkedInputs = inputs;
}

void CarController::Step() {
  VehicleController::OnFixedStep();
  const float dt = GetTime().FixedDelta();
  EngineStep(dt);
  GearboxStep(dt);
  BrakeStep();
  SteeringStep(dt);
  SteerWheelStep();
}

void CarController::EngineStep(float dt) {
  const ICarControl* driver = CarControl();
  if (!mEngineIsOn) {
    // Starting: the sequence owns EngineRPM until it ends.
    if (mStartEngineRoutine.Running()) return;
    mEngineRPM = mCurrentTurbo = mCurrentBrake = mCurrentAcceleration = 0.0f;
    ClearRunningState();
    if (driver && driver->Acceleration() > 0.5f) StartEngine();
    return;
  }

  // Pedals. The automatic's reverse drives on the brake pedal and brakes on the throttle.
  if (!driver || mBlockControl) {
    mCurrentAcceleration = mCurrentBrake = 0.0f;
  } else if (Gearbox.AutomaticGearBox && mCurrentGear < 0) {
    mCurrentAcceleration = driver->BrakeReverse();
    mCurrentBrake = driver->Acceleration();
  } else {
    mCurrentAcceleration = driver->Acceleration();
    mCurrentBrake = driver->BrakeReverse();
  }

  if (Steer.TCS > 0.0f && mCurrentAcceleration > 0.1f && !DriveWheels.empty()) {
    float slip = 0.0f;
    for (const engine::Ref<Wheel>& ref : DriveWheels)
      if (const Wheel* w = ref.Live()) slip += w->ForwardSlipNormalized();
    mTCSMultiplayer = CarMath::TCSMultiplier(Steer.TCS, slip / static_cast<float>(DriveWheels.size()));
  } else {
    mTCSMultiplayer = 1.0f;
  }

  mCurrentAcceleration *= EngineHealth();

  if (InCutOff) {
    if (CutOffTimer > 0.0f) {
      CutOffTimer -= dt;
      mEngineRPM = math::Lerp(mEngineRPM, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast * dt);
    } else {
      InCutOff = false;
      mEngineRPM = Engine.TargetCutOffRPM;
    }
  }

  // Drive-line speed: dead wheels are disabled and do not count.
  float wheelRpm = 0.0f;
  int enabled = 0;
  for (const engine::Ref<Wheel>& ref : DriveWheels) {
    if (const Wheel* w = ref.Live(); w && w->Enabled()) {
      wheelRpm += w->RPM();
      ++enabled;
    }
  }
  wheelRpm = enabled > 0 ? wheelRpm / static_cast<float>(enabled) : Engine.MinRPM;

  mEngineLoad = 0.0f;
  if (!InCutOff) {
    const float ratio = AllGearsRatio[static_cast<size_t>(mCurrentGear + 1)];
    const float target = CarMath::EngineTarget(mCurrentGear, Gearbox.HasRGear, wheelRpm, ratio, InHandBrake(),
                                               mEngineRPM, mCurrentAcceleration);
    mTargetRPM = math::Clamp(target, Engine.MinRPM, Engine.MaxRPM);
    const float k = std::fabs(mCurrentAcceleration) > 0.1f && mTargetRPM > mEngineRPM
                        ? Engine.RPMEngineToRPMWheelsFast
                        : Engine.RPMEngineToRPMWheelsSlow;
    mEngineLoad = math::Clamp(mTargetRPM - mEngineRPM, -300.0f, 300.0f) / 300.0f * mCurrentAcceleration;
    mEngineRPM = math::Lerp(mEngineRPM, mTargetRPM, k * dt);
  }

  // Checked during a cut as well: an engine held above the trigger cuts again.
  if (mEngineRPM >= Engine.CutOffRPM) {
    PlayBackfireWithProbability();
    InCutOff = true;
    CutOffTimer = Engine.CutOffTime;
  }

  if (Engine.EnableTurbo) {
    mCurrentTurbo = CarMath::TurboStep(mCurrentTurbo, mEngineRPM, Engine.CutOffRPM, ChangeGearTimer > 0.0f,
                                       mCurrentAcceleration, Engine.TurboIncreaseSpeed, Engine.TurboDecreaseSpeed,
                                       dt);
  }

  if (Engine.EnableBoost && driver && driver->Boost() && mBoostAmount > 0.0f) {
    mInBoost = !mBlockControl;
    if (!mBlockControl) mBoostAmount = std::fmax(0.0f, mBoostAmount - dt);
  } else {
    mInBoost = false;
  }
}

void CarController::StartEngine() {
  if (mStartEngineRoutine.Running()) return;
  mStartEngineRoutine = StartSequence(StartEngineSequence());
}

engine::Sequence CarController::StartEngineSequence() {
  // The first segment runs inside the caller (the fixed step).
  ActionExtentions::SafeInvoke(OnStartEngineAction, StartEngineDellay);
  float timer = 0.0f;
  mEngineRPM = 0.0f;
  while (timer < StartEngineDellay) {
    co_await engine::NextFrame();
    timer += GetTime().Delta();
    // The crank speed rises with the square of the elapsed time.
    const float u = math::InverseLerp(0.0f, StartEngineDellay, timer);
    mEngineRPM = math::Lerp(0.0f, Engine.MinRPM, u * u);
  }
  mEngineRPM = Engine.MinRPM;
  // A damaged engine fails to start with probability 1 - HealthPercent.
  if (!EngineDamageableObject.IsEmpty()) {
    // With health 0.7 about seven starts in ten succeed. After a failure the engine stays off, and
    // EngineStep tries again if the throttle is still above 0.5.
    mEngineIsOn = EngineHealth() >= engine::Random::Value();
  } else {
    mEngineIsOn = true;
  }
  mStartEngineRoutine.Reset();
}

void CarController::StopEngine() {
  mEngineIsOn = false;
  mEngineRPM = 0.0f;
  // At once, not at the next fixed step: the boost loop and the engine sound
  // read these in this frame's update.
  ClearRunningState();
  ActionExtentions::SafeInvoke(OnStopEngineAction);
}

void CarController::ClearRunningState() {
  mInBoost = false;
  mEngineLoad = 0.0f;
  mTCSMultiplayer = 1.0f;
}

void CarController::PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }

void CarController::PlayBackfireWithProbability(float probability) {
  if (engine::Random::Value() <= probability) ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::ResetVehicle() {
  VehicleController::ResetVehicle();
  // If the engine is off and no start is running, the next EngineStep sets this back to 0.
  mEngineRPM = Engine.MinRPM;
  SetCurrentGear(0);
}

}  // namespace Rovan
