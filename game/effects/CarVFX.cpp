/*
 * Turns a car's state into particle bursts and engine smoke. Create runs the base set-up, takes
 * the car from the base class's vehicle and subscribes to its backfire and engine-start events and
 * to the engine part's health changes; without a car it disables the component. Step then emits
 * exhaust and boost particles from the car's current load and boost. OnDestroy takes the handlers
 * off again by the `this` key they were added under.
 */
#include "game/effects/CarVFX.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/damage/DamageableObject.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

namespace {
constexpr float cExhaustLoad = 0.1f;  // EngineLoad from which the exhaust puffs every frame
}  // namespace

CarController* CarVFX::Car() const { return mCar.Live(); }

bool CarVFX::Create() {
  if (!VehicleVFX::Create()) return false;
  CarController* car = dynamic_cast<CarController*>(mVehicle.Live());
  mCar.Reset(car);
  if (!car) {
    engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", Owner().Name());
    SetEnabled(false);
    return false;
  }
  // The smoke starts hidden, since UpdateEngineSmoke first runs when the engine part's health
  // changes.
  for (const engine::Ref<engine::ParticleSystem>* smoke :
       {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles})
    if (engine::ParticleSystem* s = smoke->Live()) s->Owner().SetActive(false);
  if (DamageableObject* engine = car->EngineDamageableObject.Live()) {
    mEnginePart.Reset(engine);
    engine->OnChangeHealthAction.Add([this](float) {
      // The event's float is ignored; the smoke limits compare the part's current fraction.
      if (const DamageableObject* part = mEnginePart.Live()) UpdateEngineSmoke(part->HealthPercent());
    }, this);
  }
  car->BackFireAction.Add([this] { PlayBackFire(); }, this);
  car->OnStartEngineAction.Add([this](float delay) {
    if (!ExhaustParticles.empty()) StartSequence(StartEngine(delay));
  }, this);
  return true;
}

void CarVFX::EmitOne(const std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
  for (const engine::Ref<engine::ParticleSystem>& ref : systems)
    if (engine::ParticleSystem* s = ref.Live()) s->Emit(1);
}

void CarVFX::Step() {
  VehicleVFX::Step();
  const CarController* car = mCar.Live();
  if (!car) return;
  if (!ExhaustParticles.empty() && car->EngineLoad() >= cExhaustLoad) EmitOne(ExhaustParticles);
  if (car->InBoost() && car->CurrentAcceleration() > 0.0f) EmitOne(BoostParticles);
}

void CarVFX::UpdateEngineSmoke(float h) {
  // Each call sets every smoke object, so repair clears smoke too: going from 0.2 to 0.6 turns the
  // 50 and 25 objects off and the 75 one on.
  if (engine::ParticleSystem* s = EngineHealth75Particles.Live()) s->Owner().SetActive(h > 0.5f && h <= 0.75f);
  if (engine::ParticleSystem* s = EngineHealth50Particles.Live()) s->Owner().SetActive(h <= 0.5f);
  if (engine::ParticleSystem* s = EngineHealth25Particles.Live()) s->Owner().SetActive(h <= 0.25f);
}

void CarVFX::PlayBackFire() { EmitOne(BackFireParticles); }

engine::Sequence CarVFX::StartEngine(float startDelay) {
  // The first half of the start sequence is the starter cranking: no exhaust yet.
  co_await engine::Seconds(startDelay * 0.5f);
  // With a delay of 1 s, puffs start after 0.5 s and last until the frame times add up to another
  // 0.5 s.
  float timer = startDelay * 0.5f;
  while (timer > 0.0f) {
    EmitOne(ExhaustParticles);
    co_await engine::NextFrame();
    timer -= GetTime().Delta();
  }
}

void CarVFX::OnDestroy() {
  VehicleVFX::OnDestroy();
  if (CarController* car = mCar.Get()) {
    car->BackFireAction.RemoveAll(this);
    car->OnStartEngineAction.RemoveAll(this);
  }
  if (DamageableObject* part = mEnginePart.Get()) part->OnChangeHealthAction.RemoveAll(this);
}

}  // namespace Rovan
