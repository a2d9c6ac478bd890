#pragma once
/*
 * A part of a vehicle that carries health (wheels, windows, lamps, the
 * engine's damage holder, pieces of detachable panels). The vehicle's damage
 * controller applies at most one SetDamage per part per damage pass (through
 * DamageableObjectData); a detached panel kills its parts with Kill(). The
 * dashboard and the engine-smoke effect follow OnChangeHealthAction.
 *
 * Health only goes down. Dying happens once, inside SetDamage or Kill, always
 * in the order: change event, death event, DoDeath(). Dead parts ignore
 * everything after that.
 *
 * Virtual operations in slot order: the creation call (OnCreate),
 * InitDamageObject, SetDamage, DoDeath; subclasses call the base first.
 */
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/damage/ISharedMeshSource.h"

namespace Rovan {

class DamageableObject : public engine::Behaviour {
 public:
  /// Current health; the part is dead at <= 0.
  float Health = 100.0f;
  /// Most damage a single SetDamage can take off.
  float MaxDamage = engine::math::cInfinity;
  /// Raised with the change of health (negative for damage).
  engine::Event<float> OnChangeHealthAction;
  /// Raised once, when the part dies.
  engine::Event<> OnDeathAction;

  bool IsInited() const { return mIsInited; }
  /// Health captured by InitDamageObject: the 100 % reference.
  float InitHealth() const { return mInitHealth; }
  /// Health / InitHealth in [0, 1].
  float HealthPercent() const { return mHealthPercent; }
  /// Centre of the part in its own local space (m): where impacts are measured against it.
  engine::Vector3 LocalCenterPoint() const { return mLocalCenterPoint; }
  bool IsDead() const { return Health <= 0.0f; }
  /// The mesh component on the same object (cached while it lives); may be null.
  ISharedMeshSource* MeshComponent();

  /// Initialises health, then measures the centre.
  void OnCreate() override;
  /// First call only: IsInited, InitHealth = Health, HealthPercent = 1.
  virtual void InitDamageObject();
  /// Takes GetClampedDamage(damage) off a living part, raises the change event
  /// (also for 0), and the death event and DoDeath() when health reaches 0.
  virtual void SetDamage(float damage);
  /// Death behaviour of subclasses (detach, break, switch off); empty here.
  virtual void DoDeath();

  /// Once per object: the mean of the shared mesh's vertex positions (mesh local
  /// space), or (0, 0, 0) without a mesh; later calls return the stored centre.
  engine::Vector3 CalculateLocalCenterPoint();
  /// damage clamped to [0, MaxDamage]; NaN counts as 0.
  float GetClampedDamage(float damage) const;
  /// Kills a living part at once. Listeners of the change event still see the
  /// old Health during the event (unlike SetDamage, where it is already reduced).
  void Kill();

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Health", &DamageableObject::Health);
    b.Field("MaxDamage", &DamageableObject::MaxDamage);
  }

 private:
  void UpdateHealthPercent();
  void Die();

  bool mIsInited = false;
  float mInitHealth = 0.0f;
  float mHealthPercent = 0.0f;
  bool mLocalCenterPointIsCalculated = false;
  engine::Ref<ISharedMeshSource> mMeshComponent;
  engine::Vector3 mLocalCenterPoint{0.0f};
};

}  // namespace Rovan
