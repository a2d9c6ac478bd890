#include "game/player/Telemetry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {
namespace {

// Borrowed pointers, not deleted here. They are looked up again at each step, so a change also
// reaches a writer that is already running.
const ITelemetryCarSource* sCarSource = nullptr;
const ITelemetryPlayerSource* sPlayerSource = nullptr;

// A fallback car (not named by the game) is looked up again this often (steps),
// so a player flag set later is picked up within a second at 50 steps/s.
constexpr int cFallbackSearchInterval = 50;

bool sWriteFailed = false;

// The car model's own values; false for vehicles that are not cars.
bool ReadCarController(const VehicleController& vehicle, CarTelemetryValues& out) {
  // When the cast fails, out is left untouched and the row shows the defaults of
  // CarTelemetryValues.
  const auto* car = dynamic_cast<const CarController*>(&vehicle);
  if (!car) return false;
  out.engineRpm = car->EngineRPM();
  out.gear = car->CurrentGear();
  out.throttle = car->CurrentAcceleration();
  out.brake = car->CurrentBrake();
  out.absActive = car->ABSIsActive();
  out.tcs = car->TCSMultiplayer();
  return true;
}

}  // namespace

void Telemetry::SetCarSource(const ITelemetryCarSource* source) { sCarSource = source; }
void Telemetry::SetPlayerSource(const ITelemetryPlayerSource* source) { sPlayerSource = source; }

Telemetry* Telemetry::Start(engine::Runtime& runtime, const std::filesystem::path& path,
                            const std::string& carName) {
  std::FILE* file = std::fopen(path.string().c_str(), "w");
  if (!file) {
    engine::Log::Error("Telemetry: cannot write {0}", path.string());
    return nullptr;
  }
  auto* t = new Telemetry(runtime, file, path.string(), carName);
  runtime.AdoptSystem(std::unique_ptr<engine::RuntimeSystem>(t));
  return t;
}

Telemetry::Telemetry(engine::Runtime& runtime, std::FILE* file, std::string path, std::string carName)
    : mRuntime(runtime), mFile(file), mPath(std::move(path)), mCarName(std::move(carName)) {}

Telemetry::~Telemetry() {
  if (!mFile) return;
  const bool ok = std::fflush(mFile) == 0 && !std::ferror(mFile);
  const int error = errno;
  if (std::fclose(mFile) != 0 || !ok) {
    sWriteFailed = true;
    engine::Log::Error("Telemetry: writing {0} failed: {1}", mPath, std::strerror(ok ? errno : error));
  }
  mFile = nullptr;
}

bool Telemetry::WriteFailed() { return sWriteFailed; }

void Telemetry::Flush() {
  if (!mFile) return;
  std::fflush(mFile);
  CheckWrite();
}

void Telemetry::CheckWrite() {
  if (!mFile || !std::ferror(mFile)) return;
  const int error = errno;
  std::fclose(mFile);
  mFile = nullptr;
  sWriteFailed = true;
  engine::Log::Error("Telemetry: writing {0} failed after {1} rows: {2}; the recording stops", mPath, mRows,
                     std::strerror(error));
}

float Telemetry::Checked(float v, const char* column) {
  if (!std::isfinite(v) && !mNonFiniteReported) {
    mNonFiniteReported = true;
    engine::Log::Error("Telemetry: {0} is {1} at {2} s (row {3}); written as it is", column, v,
                       mRuntime.GetTime().FixedTime(), mRows + 1);
  }
  return v;
}

void Telemetry::OnSceneUnloaded(engine::Scene&) {
  mCar.Reset();
  mCarIsBound = false;
  mStepsSinceSearch = 0;
}

VehicleController* Telemetry::Car() { return mCarName.empty() ? PlayerCar() : NamedCar(); }

VehicleController* Telemetry::PlayerCar() {
  if (sPlayerSource) {
    if (VehicleController* named = sPlayerSource->PlayerVehicle()) {
      mCar.Reset(named);
      mCarIsBound = true;
      return named;
    }
  }
  VehicleController* car = mCar.Live();
  const unsigned bindings = VehicleController::PlayerBindings();
  if (car && car->IsPlayerVehicle()) {
    mCarIsBound = true;
    mBindingsSeen = bindings;
    return car;
  }
  // The bound car was released (N, F2, getting out) or died, or some vehicle
  // was bound since the last look: look now (the rig binds its next car in
  // the same frame). A fallback choice is also looked at again every
  // cFallbackSearchInterval steps.
  const bool searchNow = !car || mCarIsBound || bindings != mBindingsSeen ||
                         ++mStepsSinceSearch >= cFallbackSearchInterval;
  mCarIsBound = false;
  mBindingsSeen = bindings;
  if (!searchNow) return car;
  mStepsSinceSearch = 0;
  VehicleController* tagged = nullptr;
  VehicleController* first = nullptr;
  for (VehicleController* v : mRuntime.FindObjectsOfType<VehicleController>()) {
    if (v->IsPlayerVehicle()) {
      mCar.Reset(v);
      mCarIsBound = true;
      return v;
    }
    if (!first) first = v;
    if (!tagged && v->Owner().CompareTag("Player")) tagged = v;
  }
  // Nobody is bound: stay with the car recorded so far (the one the player
  // left), else the first player-tagged vehicle, else any.
  if (!car) car = tagged ? tagged : first;
  mCar.Reset(car);
  return car;
}

VehicleController* Telemetry::NamedCar() {
  if (VehicleController* car = mCar.Live()) return car;
  // Not (yet) in the scene, or destroyed: look again every
  // cFallbackSearchInterval steps, a car spawned later is picked up.
  if (mStepsSinceSearch > 0 && ++mStepsSinceSearch < cFallbackSearchInterval) return nullptr;
  mStepsSinceSearch = 1;
  std::string names;
  for (VehicleController* v : mRuntime.FindObjectsOfType<VehicleController>()) {
    if (v->Owner().Name() == mCarName) {
      mCar.Reset(v);
      engine::Log::Info("Telemetry: recording {0}", mCarName);
      mNameReported = false;
      mStepsSinceSearch = 0;  // a death is looked into at the next step
      return v;
    }
    if (!names.empty()) names += ", ";
    names += v->Owner().Name();
  }
  if (!mNameReported) {
    engine::Log::Error("Telemetry: no vehicle named \"{0}\" in the scene (vehicles: {1})", mCarName,
                       names.empty() ? std::string("none") : names);
    mNameReported = true;
  }
  return nullptr;
}

void Telemetry::WriteHeader(const VehicleController& car) {
  mWheelColumns = static_cast<int>(car.Wheels.size());
  std::fputs(cHeader, mFile);
  for (int i = 0; i < mWheelColumns; ++i)
    std::fprintf(mFile, ",w%d_rpm,w%d_fslip,w%d_sslip,w%d_grounded,w%d_susp", i, i, i, i, i);
  std::fputc('\n', mFile);
}

void Telemetry::OnPhysicsStep() {
  if (!mFile) return;
  VehicleController* car = Car();
  if (!car) return;
  if (mWheelColumns < 0) WriteHeader(*car);

  CarTelemetryValues values;
  // The steering is what the first steered wheel was given; a source may replace it.
  for (const engine::Ref<Wheel>& w : car->Wheels) {
    const Wheel* wheel = w.Live();
    if (wheel && wheel->IsSteeringWheel() && wheel->WheelCollider()) {
      values.steerAngle = wheel->WheelCollider()->SteerAngle();
      break;
    }
  }
  if (sCarSource) {
    sCarSource->Read(*car, values);
  } else {
    ReadCarController(*car, values);
  }
  const engine::Transform& t = car->GetTransform();
  const engine::Vector3 p = t.Position();
  float yaw = std::fmod(t.EulerAngles().y, 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  std::fprintf(mFile, "%.4f,%.4f,%.4f,%.4f,%.3f,%.4f,%.1f,%d,%.4f,%.4f,%.3f,%.3f,%d,%.4f,%d",
               mRuntime.GetTime().FixedTime(), Checked(p.x, "pos_x"), Checked(p.y, "pos_y"), Checked(p.z, "pos_z"),
               Checked(yaw, "yaw"), Checked(car->CurrentSpeed(), "speed"), Checked(values.engineRpm, "engine_rpm"),
               values.gear, Checked(values.throttle, "throttle"), Checked(values.brake, "brake"),
               Checked(values.steerAngle, "steer_angle"), Checked(car->VelocityAngle(), "velocity_angle"),
               values.absActive ? 1 : 0, Checked(values.tcs, "tcs"), car->VehicleIsGrounded() ? 1 : 0);
  for (int i = 0; i < mWheelColumns; ++i) {
    const Wheel* wheel = i < static_cast<int>(car->Wheels.size()) ? car->Wheels[i].Live() : nullptr;
    float rpm = 0.0f, fslip = 0.0f, sslip = 0.0f, susp = 0.0f;
    bool grounded = false;
    if (wheel) {
      grounded = wheel->IsGrounded();
      if (const engine::WheelCollider* wc = wheel->WheelCollider()) rpm = wc->Rpm();
      if (grounded) {
        fslip = wheel->GetHit().forwardSlip;
        sslip = wheel->GetHit().sidewaysSlip;
      }
      susp = wheel->SuspensionPos();
    }
    std::fprintf(mFile, ",%.2f,%.4f,%.4f,%d,%.4f", Checked(rpm, "wheel rpm"), Checked(fslip, "wheel slip"),
                 Checked(sslip, "wheel slip"), grounded ? 1 : 0, Checked(susp, "suspension"));
  }
  std::fputc('\n', mFile);
  ++mRows;
  CheckWrite();
}

}  // namespace Rovan
