#pragma once
/*
 * Sets the centre of mass of the rigid body on its object to ComPos (local,
 * m) before the first frame. Without a body it logs
 * "[NAME.SetCOMRB] Without Rigidbody" and removes itself.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Rovan {

class SetCOMRB : public engine::Behaviour {
 public:
  engine::Vector3 ComPos{0.0f};

  void OnStart() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("ComPos", &SetCOMRB::ComPos);
  }
};

}  // namespace Rovan
