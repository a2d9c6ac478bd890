#pragma once
/*
 * The lamps of one traffic-light head, red and green here; car heads
 * (ViewCarSemaphore) add yellow and an arrow, pedestrian heads
 * (ViewPeopleSemaphore) add their change event. A crossing's controller
 * (SemaphoreSystem and its derived classes) drives the heads; listeners
 * subscribe to the heads' change events.
 *
 * Each lamp is a mesh renderer whose material slot 1 is the glass. The head
 * takes that slot as a per-renderer instance, so heads sharing a model glow
 * independently. Lighting enables "_EMISSION" on the instance and points its
 * "_EmissionMap" at the lamp's glow texture; darkening disables the keyword.
 * The emission-only variants toggle the keyword alone (blinking): after the
 * first lighting the keyword list keeps its capacity and the name fits the
 * string's inline buffer, so a blink tick allocates nothing.
 *
 * The creation step takes each lamp's own copy of slot 1, replacing any
 * authored material (lit directly, a shared one would make every head that
 * uses it glow together). A lamp used before the head's creation step takes
 * its instance on first use, and creation keeps that same copy.
 * A lamp without a renderer, or one with fewer than two slots, logs one error
 * naming the head and stays dark.
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Texture.h"

namespace Rovan {

class TLGraphicsControl : public engine::Behaviour {
 public:
  /// Glass instances of the green and red lamps (slot 1 of mshG / mshR).
  engine::Ref<engine::Material> greenMat;
  engine::Ref<engine::Material> redMat;
  /// Glow textures set as "_EmissionMap" while lit; may be null.
  engine::Ref<engine::Texture> greenG;
  engine::Ref<engine::Texture> redG;
  engine::Ref<engine::MeshRenderer> mshG;
  engine::Ref<engine::MeshRenderer> mshR;

  /// Creation step: takes the glass instances of every lamp.
  void OnCreate() override;
  /// Lights or darkens green; derived heads raise their change event after it.
  virtual void ChangeGreen(bool value);
  void ChangeRed(bool value);
  /// Blink variant: keyword only, no event.
  void ChangeGreenEmission(bool value);

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("greenMat", &TLGraphicsControl::greenMat);
    b.Field("redMat", &TLGraphicsControl::redMat);
    b.Field("greenG", &TLGraphicsControl::greenG);
    b.Field("redG", &TLGraphicsControl::redG);
    b.Field("mshG", &TLGraphicsControl::mshG);
    b.Field("mshR", &TLGraphicsControl::mshR);
  }

 protected:
  /// Lamp indices for the one-time error report.
  enum LampBit : unsigned { cRedBit = 1u, cGreenBit = 2u, cYellowBit = 4u, cArrowBit = 8u };

  /// Sets mat to the per-renderer copy of slot 1 of renderer, whatever mat
  /// held before (the creation step); null (reported once) when the lamp
  /// cannot glow.
  engine::Material* TakeGlass(engine::Ref<engine::Material>& mat, const engine::Ref<engine::MeshRenderer>& renderer,
                              LampBit lamp, const char* lampName);
  /// The glass instance of a lamp, taken from slot 1 of its renderer when
  /// not yet set (a lamp used before creation); null (reported once) when the
  /// lamp cannot glow.
  engine::Material* Glass(engine::Ref<engine::Material>& mat, const engine::Ref<engine::MeshRenderer>& renderer,
                          LampBit lamp, const char* lampName);
  void Light(engine::Ref<engine::Material>& mat, const engine::Ref<engine::MeshRenderer>& renderer,
             const engine::Ref<engine::Texture>& glow, bool on, LampBit lamp, const char* lampName);
  void Emission(engine::Ref<engine::Material>& mat, const engine::Ref<engine::MeshRenderer>& renderer, bool on,
                LampBit lamp, const char* lampName);

 private:
  unsigned mReported = 0;
};

}  // namespace Rovan
