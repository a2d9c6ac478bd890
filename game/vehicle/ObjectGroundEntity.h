#pragma once
/*
 * One ground type for a whole object (a sand pit, a gravel verge).
 */
#include "game/vehicle/IGroundEntity.h"

namespace Rovan {

class ObjectGroundEntity : public IGroundEntity {
 public:
  /// The scene's config for GroundType; the position is not used.
  const std::shared_ptr<const GroundConfig>& GetGroundConfig(const engine::Vector3& position) override;

  template <class B>
  static void Reflect(B& b) {
    IGroundEntity::Reflect(b);
    b.Field("GroundType", &ObjectGroundEntity::GroundType);
  }

 private:
  Rovan::GroundType GroundType = Rovan::GroundType::Default;
};

}  // namespace Rovan
