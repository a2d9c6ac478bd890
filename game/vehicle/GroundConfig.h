#pragma once
/*
 * What one kind of ground means to a wheel: tyre stiffness, the particles of
 * rolling and slipping wheels, and whether those effects follow tyre
 * temperature or wheel speed. Authored in the GroundDetection's list; wheels
 * read it every fixed step, the wheel effects every frame.
 */
#include <string>

#include "engine/core/Template.h"
#include "game/vehicle/GroundType.h"

namespace Rovan {

struct GroundConfig {
  std::string Caption;
  Rovan::GroundType GroundType = Rovan::GroundType::Default;
  /// Particle-system templates; either may be empty (no effect on this ground).
  engine::Ref<engine::Template> IdleParticles;
  engine::Ref<engine::Template> SlipParticles;
  bool TemperatureDependent = false;
  bool SpeedDependent = false;
  /// Multiplier of the tyre's friction curves on this ground (1 = dry asphalt).
  float WheelStiffness = 0.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Caption", &GroundConfig::Caption);
    b.Field("GroundType", &GroundConfig::GroundType);
    b.Field("IdleParticles", &GroundConfig::IdleParticles);
    b.Field("SlipParticles", &GroundConfig::SlipParticles);
    b.Field("TemperatureDependent", &GroundConfig::TemperatureDependent);
    b.Field("SpeedDependent", &GroundConfig::SpeedDependent);
    b.Field("WheelStiffness", &GroundConfig::WheelStiffness);
  }
};

}  // namespace Rovan
