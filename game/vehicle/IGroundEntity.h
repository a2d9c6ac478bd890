#pragma once
/*
 * A component that tells wheels which ground they touch on its object.
 * GroundDetection finds the first one on a contact collider's object; the
 * wheel then asks it for the configuration at the contact point (world).
 */
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/vehicle/GroundConfig.h"

namespace Rovan {

class IGroundEntity : public engine::Behaviour {
 public:
  /// May be null when the scene has no config for the type and no default.
  virtual const std::shared_ptr<const GroundConfig>& GetGroundConfig(const engine::Vector3& position) = 0;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }
};

}  // namespace Rovan
