#pragma once
/*
 * The point the player hears the world from: position, orientation and
 * velocity of its object.
 *
 * One listener is heard at a time: the most recently enabled listener that
 * is still enabled and active. Disabling or destroying it hands over to the
 * one enabled before it. Enabling a second listener while another is active
 * logs one info line naming both. With no active listener nothing is heard
 * (sources keep playing silently, so their state is unchanged).
 */
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioListener final : public Behaviour {
 public:
  /// True while this is the listener being heard.
  bool IsHeard() const;

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
  }

 private:
  AudioSystem* mSystem = nullptr;
};

}  // namespace engine
