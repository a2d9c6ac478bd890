#pragma once
/*
 * The visual effects every vehicle makes: ground particles thrown up by each
 * wheel (dust, gravel, tyre smoke, chosen by the ground under the wheel and
 * whether it slips), skid marks drawn by trails behind slipping wheels, and
 * particles at impact points chosen by the other object's layer and the
 * impact's strength. Lives on a child object of the vehicle (the "Effects"
 * object of the generated cars) and finds its VehicleController among its
 * ancestors. CarVFX derives from it for the power-train effects.
 *
 * Who calls it: the frame loop (creation, every frame); the vehicle's
 * CollisionAction, CollisionStayAction and BeforeResetVehicleAction.
 *
 * Ground particles: one particle per wheel per frame, emitted with overrides
 * from the ground's particle system. The ground configurations hold
 * templates of those systems; each template is instantiated once per vehicle
 * under ParentForEffects on first use.
 *
 * Skid marks: trails cloned from TrailRef and pooled. A trail is free (in
 * FreeTrails, inactive), active (on a slipping wheel, in ActiveTrails) or
 * fading (back on ParentForEffects for the trail's fade time). Fading trails
 * are checked every frame rather than each waited on by a sequence: a
 * sequence's frame comes from the heap, and skids end many times a minute. Trails are
 * never destroyed while the component lives; the pool grows to the largest
 * number needed at once. ParentForEffects stands outside the vehicle, so a
 * finished skid mark stays on the road as the car drives on; it goes with
 * this component.
 *
 * Times are game time (s); strengths are speeds (m/s).
 */
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/TrailRenderer.h"
#include "game/effects/CollissionParticles.h"

namespace engine {
struct Collision;
class SceneObject;
class Template;
}  // namespace engine

namespace Rovan {

class VehicleController;
class Wheel;

class VehicleVFX : public engine::Behaviour {
 public:
  /// Height of a skid mark above the bottom of the wheel (m).
  static constexpr float OffsetHitHeightForTrail = 0.05f;

  /// Skid mark of a wheel: starts, extends or releases the wheel's trail.
  void UpdateTrail(Wheel* wheel, bool hasSlip);
  /// A trail placed at a world position, active and cleared: the oldest free one, else a new clone of TrailRef.
  engine::TrailRenderer* GetTrail(const engine::Vector3& startPos);
  /// Hands a trail to ParentForEffects, lets it fade for its fade time, then returns it to FreeTrails.
  void SetTrailAsFree(engine::TrailRenderer* trail);
  /// Impact particles at every contact of a collision; subscribed to the vehicle's CollisionAction.
  void PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision);
  /// The first CollisionParticlesList entry matching layer and strength, else DefaultCollisionParticles (may be null).
  engine::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude);

  /// The trail each wheel draws now (null for none).
  const std::map<const Wheel*, engine::Ref<engine::TrailRenderer>>& ActiveTrails() const { return mActiveTrails; }
  /// Oldest first.
  const std::vector<engine::Ref<engine::TrailRenderer>>& FreeTrails() const { return mFreeTrails; }
  engine::SceneObject* ParentForEffects() const { return mParentForEffects.Live(); }
  float LastCollisionTime() const { return mLastCollisionTime; }
  /// The owning vehicle, set at creation; null when there is none.
  VehicleController* Vehicle() const;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions);
    b.Field("DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles);
    b.Field("CollisionParticlesList", &VehicleVFX::CollisionParticlesList);
    b.Field("TrailRef", &VehicleVFX::TrailRef);
  }

 protected:
  /// Creation step; false when the component disabled itself.
  virtual bool Create();
  /// Per-frame step.
  virtual void Step();

  engine::Ref<VehicleController> mVehicle;

 private:
  void OnCollisionStay(VehicleController* vehicle, const engine::Collision& collision);
  void ReleaseAllTrails();
  /// Pools the fading trails whose fade time has passed.
  void FinishFadingTrails();
  /// This vehicle's instance of a ground particle template, made on first use.
  engine::ParticleSystem* GroundParticles(const engine::Template* particles);

  // --- Settings (authored) ---
  /// Minimum gap between two impact effects (s).
  float MinTimeBetweenCollisions = 0.1f;
  engine::Ref<engine::ParticleSystem> DefaultCollisionParticles;
  std::vector<CollissionParticles> CollisionParticlesList;
  engine::Ref<engine::TrailRenderer> TrailRef;

  // --- Run-time state ---
  std::map<const Wheel*, engine::Ref<engine::TrailRenderer>> mActiveTrails;
  /// FIFO: taken from the front, appended at the back. A vector, not a deque:
  /// a deque cycled as a queue takes a new block from the heap every few skids.
  std::vector<engine::Ref<engine::TrailRenderer>> mFreeTrails;
  /// Trails left on the road, with the game time (s) at which they are pooled.
  std::vector<std::pair<engine::Ref<engine::TrailRenderer>, double>> mFadingTrails;
  engine::Ref<engine::SceneObject> mParentForEffects;
  float mLastCollisionTime = 0.0f;
  bool mHasCollided = false;
  std::vector<std::pair<const engine::Template*, engine::Ref<engine::ParticleSystem>>> mGroundParticles;
  engine::EffectRandom mRandom;
};

}  // namespace Rovan
