#include "game/damage/LightObject.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/components/Shader.h"

namespace Rovan {

using engine::Color;

void LightObject::InitDamageObject() {
  if (IsInited()) return;
  GlassDO::InitDamageObject();
  mLightsAnimator.Reset(GetComponent<engine::Animator>());
}

void LightObject::OnStart() {
  // The opposite state first, so this switch always applies.
  mLightIsOn = !EnableOnStart;
  Switch(EnableOnStart, true);
}

void LightObject::Switch() { Switch(!mLightIsOn, true); }

void LightObject::Switch(bool value, bool forceSwitch) {
  const bool on = value && !IsDead();
  if (on == mLightIsOn) return;
  mLightIsOn = on;
  if (engine::Animator* animator = mLightsAnimator.Live(); animator && !IsDead())
    animator->SetBool(cAnimatorLightIsOnID, on);
  if (Renderer() && IsSoftSwitch) {
    StopSequence(mSoftSwitch);
    if (mMaterialForSoftSwitch) {
      mSoftSwitch = StartSequence(SoftSwitch(on, forceSwitch));
      return;
    }
  } else if (Renderer() && !IsDead()) {
    HardSwitch(on);
    return;
  }
  // Without a renderer (or a soft material) the light source still follows.
  SetLight(on);
}

void LightObject::TryInitSoftSwitch() {
  if (!IsSoftSwitch) return;
  if (!IsInited()) InitDamageObject();
  engine::MeshRenderer* renderer = Renderer();
  if (!renderer || !OnLightMaterial) return;
  mMaterialForSoftSwitch = OnLightMaterial;
  if (!GlassSlotValid()) return;
  renderer->SetSharedMaterialAt(static_cast<size_t>(GlassMaterialIndex), OnLightMaterial);
  // The lit material glows by itself: the emission override must hold the
  // present state from now on, or a dark soft lamp would shine until its first switch.
  SetEmission(mLightIsOn ? Color::cWhite * Intensity : Color::cBlack * Intensity);
}

void LightObject::HardSwitch(bool on) {
  engine::MeshRenderer* renderer = Renderer();
  if (renderer && GlassSlotValid() && OnLightMaterial) {
    const size_t slot = static_cast<size_t>(GlassMaterialIndex);
    renderer->SetSharedMaterialAt(slot, on ? OnLightMaterial : mDefaultGlassMaterial);
  }
  SetLight(on);
}

void LightObject::SetLight(bool on) {
  if (engine::Light* light = LightGO.Live()) light->Owner().SetActive(on);
}

void LightObject::SetEmission(const Color& color) {
  engine::MeshRenderer* renderer = Renderer();
  if (!renderer) return;
  mMaterialBlock.SetColor(engine::shader_ids::cEmissionColor, color);
  renderer->SetPropertyOverrides(mMaterialBlock);
}

engine::Sequence LightObject::SoftSwitch(bool on, bool forceSwitch) {
  const Color lit = Color::cWhite * Intensity;
  const Color dark = Color::cBlack * Intensity;
  const Color from = on ? dark : lit, to = on ? lit : dark;
  const float speed = on ? OnSwitchSpeed : OffSwitchSpeed;
  if (!on) SetLight(false);
  // A speed that is not positive (or NaN) would never finish: such a lamp switches at once.
  if (!forceSwitch && speed > 0.0f) {
    for (float t = 0.0f; t < 1.0f; t += speed * GetTime().Delta()) {
      SetEmission(engine::math::Lerp(from, to, t));
      co_await engine::NextFrame();
    }
  }
  if (on) SetLight(true);
  SetEmission(to);
  mSoftSwitch.Reset();
}

void LightObject::DoDeath() {
  // The unlit lens first: glass death then shows the broken glass over it or
  // hides the renderer, and neither leaves a lit lens behind.
  if (mDefaultGlassMaterial) SetGlassMaterial(mDefaultGlassMaterial);
  GlassDO::DoDeath();
  if (engine::Animator* animator = mLightsAnimator.Live()) animator->SetBool(cAnimatorIsBrokenID, true);
  StopSequence(mSoftSwitch);
  mLightIsOn = false;
  if (Renderer() && mMaterialForSoftSwitch) SetEmission(Color::cBlack);
  SetLight(false);
}

}  // namespace Rovan
