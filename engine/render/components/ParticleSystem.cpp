/*
 * Spawns, moves and retires world-space particles and blends their colour and size over their
 * lives. OnEnable registers the system with the RenderSystem; OnDisable unregisters it and empties
 * the store. Simulate moves the live particles first and emits bursts and rate-driven particles
 * afterwards, so new ones start at age 0 and first move in the next step. Emissions go through
 * EmitOne, which enforces the capacity and drops non-finite particles.
 */
#include "engine/render/components/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

namespace {

constexpr int cMaxParticleLimit = 100000;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void ParticleSystem::SetMaxParticles(int count) {
  mMaxParticles = std::clamp(count, 0, cMaxParticleLimit);
  if (static_cast<int>(mParticles.size()) > mMaxParticles) mParticles.resize(mMaxParticles);
  mParticles.reserve(mMaxParticles);
}

// Reflect binds mMaxParticles directly, past the setter's clamp, so a value set that way is
// brought into range here.
void ParticleSystem::OnCreate() { SetMaxParticles(mMaxParticles); }

void ParticleSystem::OnEnable() {
  mParticles.reserve(mMaxParticles);
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
  mHasLastPosition = false;
  if (mPlayOnCreation) Play(false);
}

// Stop also resets mPlaying; otherwise Play in the next OnEnable would take the system as running
// and not restart it from time 0.
void ParticleSystem::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
  Stop(true);
}

void ParticleSystem::Play(bool withChildren) {
  if (!mPlaying) {
    mPlaying = true;
    mPlayTime = 0.0f;
    mEmitCarry = 0.0f;
    mHasLastPosition = false;
  }
  // Reached even if this system was already playing, so idle children still start.
  if (!withChildren) return;
  for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>())
    if (child != this) child->Play(false);
}

void ParticleSystem::Stop(bool clear) {
  mPlaying = false;
  mEmitCarry = 0.0f;
  if (clear) Clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) EmitOne(&params);
}

void ParticleSystem::EmitOne(const EmitParams* params) {
  // Returns before any random draw, so emissions dropped by a full store do not advance mRandom.
  if (static_cast<int>(mParticles.size()) >= mMaxParticles) return;
  const Transform& t = GetTransform();
  Particle p;
  p.position = params && params->position ? *params->position : t.Position();
  if (params && params->velocity) {
    p.velocity = *params->velocity;
  } else {
    // Uniform over the spherical cap of half angle ConeAngle about forward.
    const float cosMax = std::cos(std::clamp(std::isfinite(mConeAngle) ? mConeAngle : 0.0f, 0.0f, 180.0f) * math::cDeg2Rad);
    // Area on a sphere is proportional to the range of the cosine, so drawing the cosine evenly,
    // not the angle, avoids crowding at the axis. A ConeAngle of 0 gives cosMax 1, straight ahead;
    // 90 gives about 0, a hemisphere.
    const float cosTheta = mRandom.Range(cosMax, 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = mRandom.Range(0.0f, 2.0f * math::cPi);
    const Vector3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    p.velocity = t.Rotation() * local * mStartSpeed;
  }
  p.startSize = params && params->size ? *params->size : mStartSize;
  p.lifetime = params && params->lifetime ? *params->lifetime : mStartLifetime;
  p.startColor = params && params->color ? *params->color : mStartColor;
  // A particle of no life or a non-finite state would never be seen or would
  // poison the batch: dropped.
  if (!Finite(p.position) || !Finite(p.velocity) || !std::isfinite(p.startSize) || !std::isfinite(p.lifetime) ||
      p.lifetime <= 0.0f)
    return;
  mParticles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) return;
  const Vector3 gravity(0.0f, -cGravity * (std::isfinite(mGravityModifier) ? mGravityModifier : 0.0f), 0.0f);
  // Swap-and-pop removal: order carries no meaning, and the store never reallocates.
  for (size_t i = 0; i < mParticles.size();) {
    Particle& p = mParticles[i];
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    if (p.age >= p.lifetime || !Finite(p.position)) {
      // The last particle takes slot i and i does not advance, so the moved particle is stepped
      // next instead of being skipped.
      p = mParticles.back();
      mParticles.pop_back();
      continue;
    }
    ++i;
  }

  const Vector3 here = GetTransform().Position();
  float moved = 0.0f;
  // Play clears mHasLastPosition, so a jump made before the first step after Play counts as no
  // distance.
  if (mHasLastPosition && Finite(here) && Finite(mLastPosition)) moved = glm::length(here - mLastPosition);
  mLastPosition = here;
  mHasLastPosition = true;

  if (!mPlaying) return;
  const float from = mPlayTime;
  mPlayTime += dt;
  const bool cycles = mLooping && std::isfinite(mDuration) && mDuration > 0.0f;
  if (mEmissionEnabled && !mBursts.empty()) {
    if (cycles) {
      // Each cycle boundary passed in this step emits the rest of that cycle's
      // bursts; a step many cycles long is capped rather than looped over.
      float start = from;
      // With Duration 5, a step from 4.5 to 5.5 emits the bursts in [4.5, 5), then those in [0,
      // 0.5).
      for (int wraps = 0; mPlayTime >= mDuration && wraps < 8; ++wraps) {
        EmitBursts(start, mDuration, mDuration);
        mPlayTime -= mDuration;
        start = 0.0f;
      }
      EmitBursts(start, mPlayTime, mDuration);
    } else {
      EmitBursts(from, mPlayTime, std::isfinite(mDuration) ? mDuration : 0.0f);
    }
  }
  // Also wraps the time when the burst loop did not run or hit its cap.
  if (cycles) mPlayTime = std::fmod(mPlayTime, mDuration);
  if (mEmissionEnabled) {
    const float rate = std::isfinite(mEmissionRate) ? std::max(0.0f, mEmissionRate) : 0.0f;
    const float perMetre = std::isfinite(mEmissionRateOverDistance) ? std::max(0.0f, mEmissionRateOverDistance) : 0.0f;
    // The fraction is kept between steps: at rate 10 and dt 0.25 the carry is 2.5, which emits 2
    // and keeps 0.5; the next step reaches 3 and emits 3.
    mEmitCarry += rate * dt + perMetre * moved;
    // More than the store can hold in one step is never useful.
    mEmitCarry = std::min(mEmitCarry, static_cast<float>(mMaxParticles) + 1.0f);
    const int count = static_cast<int>(mEmitCarry);
    mEmitCarry -= static_cast<float>(count);
    Emit(count);
  }
  if (!mLooping && mPlayTime >= mDuration) mPlaying = false;
}

// The half-open range keeps a burst on the border of two steps from firing twice.
void ParticleSystem::EmitBursts(float from, float to, float last) {
  for (const ParticleBurst& b : mBursts)
    if (b.Count > 0 && b.Time >= from && b.Time < to && b.Time <= last) Emit(b.Count);
}

// EmitOne stores only lifetimes above 0, so the division is defined for stored particles.
Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = math::Clamp01(p.age / p.lifetime);
  const Color tint = mColorOverLifetimeStart + (mColorOverLifetimeEnd - mColorOverLifetimeStart) * t;
  return p.startColor * tint;
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = math::Clamp01(p.age / p.lifetime);
  return p.startSize * (mSizeOverLifetimeStart + (mSizeOverLifetimeEnd - mSizeOverLifetimeStart) * t);
}

}  // namespace engine
