#pragma once
/*
 * A car's power-train effects on top of VehicleVFX: exhaust puffs under
 * engine load and while the engine starts, backfire flashes, boost flames and
 * the smoke of a damaged engine.
 *
 * It reads the CarController's EngineLoad, InBoost and CurrentAcceleration
 * every frame and listens to its BackFireAction and OnStartEngineAction and
 * to the engine part's OnChangeHealthAction.
 *
 * Engine smoke, with h the engine part's HealthPercent after a change: the
 * 75 % object is active for 0.5 < h <= 0.75, the 50 % object for h <= 0.5,
 * the 25 % object for h <= 0.25 (below a quarter both the 50 % and the 25 %
 * smoke show).
 *
 * Engine start with start delay d: d / 2 s without puffs, then one puff from
 * every exhaust system each frame for the next d / 2 s.
 */
#include <vector>

#include "game/effects/VehicleVFX.h"

namespace Rovan {

class CarController;
class DamageableObject;

class CarVFX : public VehicleVFX {
 public:
  /// The car, set at creation; null when the vehicle is not a car.
  CarController* Car() const;
  /// Shows the engine smoke of a health fraction 0..1 (the engine part's health-change handler).
  void UpdateEngineSmoke(float healthPercent);
  /// One particle from every backfire system (the car's BackFireAction handler).
  void PlayBackFire();

  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    VehicleVFX::Reflect(b);
    b.Field("ExhaustParticles", &CarVFX::ExhaustParticles);
    b.Field("BackFireParticles", &CarVFX::BackFireParticles);
    b.Field("BoostParticles", &CarVFX::BoostParticles);
    b.Field("EngineHealth75Particles", &CarVFX::EngineHealth75Particles);
    b.Field("EngineHealth50Particles", &CarVFX::EngineHealth50Particles);
    b.Field("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
  }

 protected:
  bool Create() override;
  void Step() override;

 private:
  engine::Sequence StartEngine(float startDelay);
  static void EmitOne(const std::vector<engine::Ref<engine::ParticleSystem>>& systems);

  std::vector<engine::Ref<engine::ParticleSystem>> ExhaustParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BackFireParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BoostParticles;
  engine::Ref<engine::ParticleSystem> EngineHealth75Particles;
  engine::Ref<engine::ParticleSystem> EngineHealth50Particles;
  engine::Ref<engine::ParticleSystem> EngineHealth25Particles;
  engine::Ref<CarController> mCar;
  engine::Ref<DamageableObject> mEnginePart;
};

}  // namespace Rovan
