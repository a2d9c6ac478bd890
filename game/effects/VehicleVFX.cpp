/*
 * Draws a vehicle's dust, skid marks and impact bursts. Each frame first pools the trails that
 * have finished fading, then visits the wheels, emitting a ground particle for each where
 * conditions allow and starting, moving or releasing its trail. Impacts arrive separately through
 * the vehicle's collision events and share one cool-down, whether from a first hit or a lasting
 * scrape. Creation must find the vehicle first, because the event handlers, the holder object and
 * the trail table are all built from it; destruction undoes the handlers and the holder.
 */
#include "game/effects/VehicleVFX.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {

namespace {

constexpr float cFullEffectSpeed = 30.0f;    // m/s of full ground particles on speed-dependent grounds
constexpr float cMinScrapeSpeed = 1.0f;      // m/s
constexpr float cTogetherSpeedSq = 25.0f;    // (m/s)^2: bodies within 5 m/s move together

// NaN is caught first because std::clamp would hand it back unchanged, and it would then spread
// into particle size and lifetime.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

VehicleController* VehicleVFX::Vehicle() const { return mVehicle.Live(); }

void VehicleVFX::OnCreate() { Create(); }

void VehicleVFX::OnUpdate() { Step(); }

bool VehicleVFX::Create() {
  // The model itself must not draw; GetTrail activates the trails it hands out.
  if (engine::TrailRenderer* trail = TrailRef.Live()) trail->Owner().SetActive(false);
  // Inactive ancestors count too, so a vehicle that is switched off at this moment is still found.
  VehicleController* vehicle = GetComponentInParent<VehicleController>(engine::Inactive::Include);
  mVehicle.Reset(vehicle);
  if (!vehicle) {
    engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", Owner().Name());
    SetEnabled(false);
    return false;
  }
  // Handlers capture only `this`: stored without a heap block, raised without allocating.
  vehicle->BeforeResetVehicleAction.Add([this] { ReleaseAllTrails(); }, this);
  vehicle->CollisionAction.Add(
      [this](VehicleController* v, const engine::Collision& c) { PlayCollisionParticles(v, c); }, this);
  // The trailing `this` is the key under which OnDestroy removes the three handlers again.
  vehicle->CollisionStayAction.Add([this](VehicleController* v, const engine::Collision& c) { OnCollisionStay(v, c); },
                                   this);
  mParentForEffects.Reset(&engine::SceneObject::Create(fmt::format("Effects for {0}", vehicle->Owner().Name())));
  mActiveTrails.clear();
  // A wheel that slips on and off leaves several marks fading at once: room for 8 per wheel.
  mFreeTrails.reserve(8 * vehicle->Wheels.size());
  mFadingTrails.reserve(8 * vehicle->Wheels.size());
  // Each wheel gets an empty entry now, so its first skid needs no new map node.
  for (const engine::Ref<Wheel>& wheel : vehicle->Wheels)
    if (wheel) mActiveTrails.emplace(wheel.Get(), engine::Ref<engine::TrailRenderer>());
  return true;
}

engine::ParticleSystem* VehicleVFX::GroundParticles(const engine::Template* particles) {
  if (!particles) return nullptr;
  // A template that gave no system is remembered with a null entry, so it is neither instantiated
  // nor logged again every frame.
  for (auto& [source, system] : mGroundParticles)
    if (source == particles) return system.Live();
  engine::SceneObject* holder = mParentForEffects.Live();
  engine::SceneObject* copy =
      engine::InstantiateObject(particles->Root(), holder ? &holder->GetTransform() : nullptr);
  engine::ParticleSystem* system = copy ? copy->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
  if (copy && !system)
    engine::Log::Error("[{0}] ground particles '{1}' hold no ParticleSystem", Owner().Name(), particles->Root().Name());
  // Emitted with overrides only: a system playing on its own would add its rate's particles.
  if (system) system->Stop(true);
  mGroundParticles.emplace_back(particles, engine::Ref<engine::ParticleSystem>(system));
  return system;
}

void VehicleVFX::Step() {
  // Runs before the vehicle check, so marks left on the road are still pooled when the vehicle is
  // gone.
  FinishFadingTrails();
  VehicleController* vehicle = mVehicle.Live();
  if (!vehicle) return;
  // One random factor per frame, shared by all wheels.
  const float q = mRandom.Value();
  const engine::RigidBody* body = vehicle->RB();
  const engine::Vector3 bodyVelocity = body ? body->Velocity() : engine::Vector3(0.0f);
  for (const engine::Ref<Wheel>& ref : vehicle->Wheels) {
    Wheel* wheel = ref.Live();
    if (!wheel) continue;
    const bool slip = wheel->HasForwardSlip() || wheel->HasSideSlip();
    const auto& config = wheel->CurrentGroundConfig();
    if (!wheel->IsDead() && config && vehicle->VehicleIsVisible()) {
      const engine::Template* source = slip ? config->SlipParticles.Live() : config->IdleParticles.Live();
      if (engine::ParticleSystem* system = GroundParticles(source)) {
        const float t = config->TemperatureDependent ? wheel->WheelTemperature() : 1.0f;
        float v = 1.0f;
        if (config->SpeedDependent) {
          // The larger of the body's speed and the tyre's surface speed (pi r rpm / 30 m/s), full at 30 m/s.
          const float surface = engine::math::cPi * wheel->Radius() * wheel->RPM() / 30.0f;
          // With a 0.35 m wheel at 600 rpm the surface speed is about 22 m/s; if the body does 10
          // m/s, the tyre wins and v = 22 / 30 = 0.73. A wheel spinning on the spot therefore
          // still throws particles.
          v = Clamp01(std::max(vehicle->CurrentSpeed(), surface) / cFullEffectSpeed);
        }
        const engine::WheelHit& hit = wheel->GetHit();
        const engine::Vector3 at = wheel->GetTransform().Position();
        const float k = q * t * v;
        engine::EmitParams params;
        // Sideways placement follows the wheel, height follows the contact point, so the particle
        // starts on the ground below the wheel centre.
        params.position = engine::Vector3(at.x, hit.point.y, at.z);
        params.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip + bodyVelocity;
        // Size has a floor of 1 but lifetime has none. With q = 0.5, t = 1 and v = 0.73, k is
        // 0.365: a start size of 2 gives 0.73, raised to 1, while a start lifetime of 2 s becomes
        // 0.73 s.
        params.size = std::max(1.0f, k * system->StartSize());
        params.lifetime = k * system->StartLifetime();
        params.color = system->StartColor();
        system->Emit(params, 1);
      }
    }
    // Stands outside the visibility test, so skid marks are laid for unseen vehicles too. It is
    // called without slip as well, since that call is what releases the trail.
    UpdateTrail(wheel, !wheel->IsDead() && !wheel->StopEmitFX() && wheel->IsGrounded() && slip);
  }
}

void VehicleVFX::UpdateTrail(Wheel* wheel, bool hasSlip) {
  if (!wheel) return;
  auto it = mActiveTrails.find(wheel);
  if (it == mActiveTrails.end()) it = mActiveTrails.emplace(wheel, engine::Ref<engine::TrailRenderer>()).first;
  engine::TrailRenderer* trail = it->second.Live();
  if (!hasSlip) {
    if (trail) SetTrailAsFree(trail);
    it->second.Reset(nullptr);
    return;
  }
  const engine::Transform& wheelTransform = wheel->GetTransform();
  const engine::Transform* view = wheel->WheelView.Live();
  const engine::Vector3 base = view ? view->Position() : wheelTransform.Position();
  // For a 0.35 m wheel the offset is 0.05 - 0.35 = -0.30 m along the wheel's up axis, which is 5
  // cm above its lowest point.
  const engine::Vector3 mark = base + wheelTransform.Up() * (OffsetHitHeightForTrail - wheel->Radius());
  if (!trail) {
    trail = GetTrail(mark);
    if (!trail) return;
    trail->GetTransform().SetParent(&wheel->GetTransform(), true);
    it->second.Reset(trail);
  } else {
    trail->GetTransform().SetPosition(mark);
  }
}

engine::TrailRenderer* VehicleVFX::GetTrail(const engine::Vector3& startPos) {
  engine::TrailRenderer* trail = nullptr;
  // References to trails destroyed elsewhere are dropped on the way to the first living one.
  while (!trail && !mFreeTrails.empty()) {
    trail = mFreeTrails.front().Live();
    mFreeTrails.erase(mFreeTrails.begin());
  }
  if (!trail) {
    const engine::TrailRenderer* model = TrailRef.Live();
    if (!model) return nullptr;
    engine::SceneObject* holder = mParentForEffects.Live();
    trail = engine::Instantiate(*model, holder ? &holder->GetTransform() : nullptr);
    if (!trail) return nullptr;
  }
  trail->GetTransform().SetPosition(startPos);
  trail->Owner().SetActive(true);
  // Cleared after the move, so that points from its last use are not joined to the new place.
  trail->Clear();
  return trail;
}

void VehicleVFX::SetTrailAsFree(engine::TrailRenderer* trail) {
  if (!trail) return;
  engine::SceneObject* holder = mParentForEffects.Live();
  // Taken off the wheel first; otherwise the fading mark would go on growing behind the car.
  trail->GetTransform().SetParent(holder ? &holder->GetTransform() : nullptr, true);
  // An infinite fade time would keep the trail out of the pool for good, so non-finite and
  // negative values count as 0. A trail released at 12 s with a 5 s fade is pooled by the first
  // step at or after 17 s.
  const float fade = std::isfinite(trail->FadeTime()) ? std::max(0.0f, trail->FadeTime()) : 0.0f;
  mFadingTrails.emplace_back(engine::Ref<engine::TrailRenderer>(trail), GetTime().GameTime() + fade);
}

void VehicleVFX::FinishFadingTrails() {
  const double now = GetTime().GameTime();
  // The index moves on only past entries that stay; erasing shifts the next entry into the current
  // place.
  for (size_t i = 0; i < mFadingTrails.size();) {
    if (mFadingTrails[i].second > now) {
      ++i;
      continue;
    }
    if (engine::TrailRenderer* trail = mFadingTrails[i].first.Live()) {
      trail->Clear();
      trail->Owner().SetActive(false);
      mFreeTrails.push_back(mFadingTrails[i].first);
    }
    mFadingTrails.erase(mFadingTrails.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Trails leave their wheels before the vehicle is reset, so no mark is drawn from the old place to
// the new one. The wheel entries stay, with null trails.
void VehicleVFX::ReleaseAllTrails() {
  for (auto& [wheel, ref] : mActiveTrails) {
    if (engine::TrailRenderer* trail = ref.Live()) SetTrailAsFree(trail);
    ref.Reset(nullptr);
  }
}

engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) {
  // List order decides when entries overlap. A matching entry without particles returns null and
  // does not fall back to the default.
  for (const CollissionParticles& entry : CollisionParticlesList)
    if (entry.Matches(layer, collisionMagnitude)) return entry.Particles.Live();
  return DefaultCollisionParticles.Live();
}

void VehicleVFX::PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  const float now = GetTime().TimeF();
  // The flag lets the first impact through even when it falls within the gap after time 0, the
  // starting value of the last collision time.
  if (mHasCollided && now - mLastCollisionTime < MinTimeBetweenCollisions) return;
  // Noted before a system is looked up, so an impact that has no particles uses up the gap too.
  mLastCollisionTime = now;
  mHasCollided = true;
  // Head-on hits are stronger than glancing scrapes: |v| x |v^ . n|. A contact
  // without relative motion (or without contacts) has no strength rather than
  // the NaN of normalising a zero vector.
  const float speed = glm::length(collision.relativeVelocity);
  float strength = 0.0f;
  // A 20 m/s hit at 60 degrees to the contact normal has strength 20 x 0.5 = 10 m/s; one sliding
  // along the surface has nearly 0.
  if (speed > 1e-6f && std::isfinite(speed) && collision.ContactCount() > 0)
    strength = speed * std::abs(glm::dot(collision.relativeVelocity / speed, collision.Contact(0).normal));
  const int layer = collision.sceneObject ? collision.sceneObject->Layer() : 0;
  engine::ParticleSystem* system = GetParticlesForCollision(layer, strength);
  if (!system) return;
  // A single system is moved from contact to contact and stays at the last one.
  for (int i = 0; i < collision.ContactCount(); ++i) {
    system->GetTransform().SetPosition(collision.Contact(i).point);
    system->Play(true);
  }
}

void VehicleVFX::OnCollisionStay(VehicleController* vehicle, const engine::Collision& collision) {
  VehicleController* own = mVehicle.Live();
  if (!own || own->CurrentSpeed() < cMinScrapeSpeed) return;
  // Only another rigid body can travel along with the vehicle. At 20 m/s against 16 m/s in the
  // same direction, the squared difference is 16, within 25, so nothing plays; against an object
  // without a body, the vehicle's own speed is enough.
  if (collision.rigidBody) {
    const engine::RigidBody* body = own->RB();
    const engine::Vector3 d = (body ? body->Velocity() : engine::Vector3(0.0f)) - collision.rigidBody->Velocity();
    if (glm::dot(d, d) <= cTogetherSpeedSq) return;
  }
  PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::OnDestroy() {
  if (VehicleController* vehicle = mVehicle.Get()) {
    // The handlers capture `this`, so leaving them subscribed would let the vehicle call into a
    // destroyed component.
    vehicle->BeforeResetVehicleAction.RemoveAll(this);
    vehicle->CollisionAction.RemoveAll(this);
    vehicle->CollisionStayAction.RemoveAll(this);
  }
  // The holder lives outside the vehicle: without this every destroyed car
  // would leave its skid marks and emitters in the scene for good.
  if (engine::SceneObject* holder = mParentForEffects.Live()) GetRuntime().Destroy(*holder);
}

}  // namespace Rovan
