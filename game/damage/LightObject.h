#pragma once
/*
 * A lamp of a vehicle: a window (GlassDO) that also switches a light source
 * and a lit material on and off; it breaks like glass (broken material or
 * hidden renderer, shards, breaking sound). The car's lighting controller
 * (CarLighting) groups lamps by CarLightType and calls Switch(); the damage
 * pass breaks them like any other part.
 *
 * Hard lamps swap material slot GlassMaterialIndex between the lit material
 * and the one found at initialisation. Soft lamps always show the lit
 * material and fade the renderer's emission colour over frames: with
 * OnSwitchSpeed 10 a lamp comes on in 0.1 s, with OffSwitchSpeed 2 it goes
 * out in 0.5 s. The light source (LightGO) is switched by activating its
 * object. A dead lamp is dark for good: every later Switch yields "off".
 *
 * An Animator on the lamp's object (LightsAnimator) follows the lamp: its
 * bool "LightIsOn" takes every switch of a live lamp, and "IsBroken" is set
 * when the lamp dies, so its controller can play lit, dark and broken
 * states (the generated cars ease the lit lens's glow in with one).
 */
#include <span>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Sequence.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "game/damage/GlassDO.h"

namespace Rovan {

enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

}  // namespace Rovan

namespace engine {
template <>
struct EnumNames<Rovan::CarLightType> {
  static constexpr std::string_view list[] = {"Main", "Brake", "TurnLeft", "TurnRight", "Reverse"};
  static constexpr std::span<const std::string_view> names{list};
};
}  // namespace engine

namespace Rovan {

class LightObject : public GlassDO {
 public:
  /// Which group of the car's lighting the lamp belongs to.
  Rovan::CarLightType CarLightType = Rovan::CarLightType::Main;
  /// The light source whose object is activated while lit; may be null.
  engine::Ref<engine::Light> LightGO;
  /// Material of the lit lamp; without it the material never changes.
  engine::Ref<engine::Material> OnLightMaterial;
  bool IsSoftSwitch = false;
  /// Fade speeds (1/s): the fade takes 1 / speed seconds.
  float OnSwitchSpeed = 10.0f;
  float OffSwitchSpeed = 2.0f;
  /// Emission colour of the lit soft lamp: white x Intensity.
  float Intensity = 2.0f;
  bool EnableOnStart = false;

  bool LightIsOn() const { return mLightIsOn; }
  /// The animator on the lamp's object, found at initialisation; may be null.
  engine::Animator* LightsAnimator() const { return mLightsAnimator.Live(); }

  /// Glass initialisation (renderer, lens material, sound), once.
  void InitDamageObject() override;
  /// Breaks like glass, then goes dark: no emission, light off.
  void DoDeath() override;
  void OnStart() override;

  /// Switches to value (off when dead); the same state again does nothing.
  /// forceSwitch makes a soft lamp jump to its end colour at once.
  void Switch(bool value, bool forceSwitch);
  /// Toggles at once: Switch(!LightIsOn(), true).
  void Switch();
  /// Soft lamps only: puts the lit material into the lens slot for good.
  void TryInitSoftSwitch();

  template <class B>
  static void Reflect(B& b) {
    GlassDO::Reflect(b);
    b.Field("CarLightType", &LightObject::CarLightType);
    b.Field("LightGO", &LightObject::LightGO);
    b.Field("OnLightMaterial", &LightObject::OnLightMaterial);
    b.Field("IsSoftSwitch", &LightObject::IsSoftSwitch);
    b.Field("OnSwitchSpeed", &LightObject::OnSwitchSpeed);
    b.Field("OffSwitchSpeed", &LightObject::OffSwitchSpeed);
    b.Field("Intensity", &LightObject::Intensity);
    b.Field("EnableOnStart", &LightObject::EnableOnStart);
  }

 private:
  void HardSwitch(bool on);
  void SetLight(bool on);
  void SetEmission(const engine::Color& color);
  engine::Sequence SoftSwitch(bool on, bool forceSwitch);

  static constexpr int cAnimatorLightIsOnID = engine::Animator::Hash("LightIsOn");
  static constexpr int cAnimatorIsBrokenID = engine::Animator::Hash("IsBroken");

  engine::Ref<engine::Animator> mLightsAnimator;
  engine::Ref<engine::Material> mMaterialForSoftSwitch;
  engine::PropertyOverrides mMaterialBlock;
  engine::SequenceHandle mSoftSwitch;
  bool mLightIsOn = false;
};

}  // namespace Rovan
