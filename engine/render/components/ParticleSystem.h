#pragma once
/*
 * A billboard particle emitter simulated in world space.
 *
 * Particles start at the object's position (or where an Emit override puts
 * them), fly along the object's forward axis spread over a cone of
 * ConeAngle degrees at StartSpeed, fall with GravityModifier x 9.81 m/s^2 and
 * die after their lifetime. Colour and size over the particle's life t in
 * [0, 1] are linear blends: colour = start colour x Lerp(ColorOverLifetimeStart,
 * ColorOverLifetimeEnd, t), size = start size x Lerp(SizeOverLifetimeStart,
 * SizeOverLifetimeEnd, t).
 *
 * While playing with emission enabled it emits EmissionRate particles per
 * second plus EmissionRateOverDistance per metre the object moved, and each
 * burst (Count particles once the play time reaches Time; a looping system
 * repeats its bursts every Duration seconds). Everything a step emits starts
 * at the object's position at that step, so a system moved and played several
 * times before the next particle update shows one effect, where it was last
 * put. Play() on a playing system changes nothing; a non-looping system stops
 * playing after Duration seconds. With PlayOnCreation the system plays each
 * time it becomes enabled and active (a smoke object switched on again smokes
 * again); disabling it or deactivating its object stops it and removes its
 * particles, since an inactive object draws nothing. Emit() works whether or
 * not the system plays. At most MaxParticles live at once; extra emissions
 * are dropped.
 *
 * Who calls it: effect components (Play, Stop, Emit with overrides); the
 * RenderSystem steps every enabled system once per rendered frame with the
 * frame's delta time and draws it into the world batch as camera-facing
 * quads. The particle store is reserved to MaxParticles on enable, so
 * stepping and emitting allocate nothing afterwards. Non-finite input
 * (a NaN step, override or transform) never makes a particle: such
 * emissions are dropped and such particles removed.
 */
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/components/Texture.h"

namespace engine {

class RenderSystem;

/// The random stream of visual effects (xorshift32). Effects draw from their
/// own streams, not the game's shared one, so whether a camera sees a car
/// never changes the gameplay draws (start rolls, backfires, AI) of a seed.
struct EffectRandom {
  uint32_t state = 0x9E3779B9u;
  /// Uniform on [0, 1].
  float Value() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 16777215.0f);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
};

/// One live particle (world space).
struct Particle {
  Vector3 position{0.0f};  ///< m
  Vector3 velocity{0.0f};  ///< m/s
  float age = 0.0f;        ///< s since emission
  float lifetime = 1.0f;   ///< s, > 0
  float startSize = 1.0f;  ///< m, quad edge
  Color startColor = Color::cWhite;
};

/// Count particles emitted at once when a playing system's play time reaches Time (s).
struct ParticleBurst {
  float Time = 0.0f;
  int Count = 0;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Time", &ParticleBurst::Time).Field("Count", &ParticleBurst::Count);
  }
};

/// Per-particle overrides for ParticleSystem::Emit; unset fields use the system's start values.
struct EmitParams {
  std::optional<Vector3> position;  ///< World position (m).
  std::optional<Vector3> velocity;  ///< World velocity (m/s).
  std::optional<float> size;        ///< m
  std::optional<float> lifetime;    ///< s
  std::optional<Color> color;
};

class ParticleSystem final : public Behaviour {
 public:
  static constexpr float cGravity = 9.81f;  ///< m/s^2

  // --- Playback ---
  /// Starts emitting over time and the bursts from play time 0; nothing
  /// changes for a system that is already playing. withChildren also plays
  /// the particle systems on the object's active descendants.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles finish their lives unless clear is set.
  void Stop(bool clear = false);
  bool IsPlaying() const { return mPlaying; }
  /// Removes every live particle.
  void Clear() { mParticles.clear(); }
  bool EmissionEnabled() const { return mEmissionEnabled; }
  void SetEmissionEnabled(bool on) { mEmissionEnabled = on; }

  /// Emits count particles now with the start values.
  void Emit(int count);
  /// Emits count particles now; set fields of params replace the start values.
  void Emit(const EmitParams& params, int count = 1);

  /// Advances every particle by dt seconds and emits what the rates give.
  /// Negative or non-finite dt does nothing.
  void Simulate(float dt);

  // --- State ---
  int ParticleCount() const { return static_cast<int>(mParticles.size()); }
  std::span<const Particle> Particles() const { return mParticles; }
  /// Colour and size of a particle at its current age.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  // --- Settings ---
  bool PlayOnCreation() const { return mPlayOnCreation; }
  void SetPlayOnCreation(bool on) { mPlayOnCreation = on; }
  std::span<const ParticleBurst> Bursts() const { return mBursts; }
  void SetBursts(std::vector<ParticleBurst> bursts) { mBursts = std::move(bursts); }
  int MaxParticles() const { return mMaxParticles; }
  /// Reserves the store; live particles beyond the new maximum are removed. Clamped to [0, 100000].
  void SetMaxParticles(int count);
  float StartLifetime() const { return mStartLifetime; }
  void SetStartLifetime(float s) { mStartLifetime = s; }
  float StartSpeed() const { return mStartSpeed; }
  void SetStartSpeed(float v) { mStartSpeed = v; }
  float StartSize() const { return mStartSize; }
  void SetStartSize(float s) { mStartSize = s; }
  const Color& StartColor() const { return mStartColor; }
  void SetStartColor(const Color& c) { mStartColor = c; }
  float EmissionRate() const { return mEmissionRate; }
  void SetEmissionRate(float perSecond) { mEmissionRate = perSecond; }
  float EmissionRateOverDistance() const { return mEmissionRateOverDistance; }
  void SetEmissionRateOverDistance(float perMetre) { mEmissionRateOverDistance = perMetre; }
  float GravityModifier() const { return mGravityModifier; }
  void SetGravityModifier(float g) { mGravityModifier = g; }
  float ConeAngle() const { return mConeAngle; }
  void SetConeAngle(float degrees) { mConeAngle = degrees; }
  bool Looping() const { return mLooping; }
  void SetLooping(bool on) { mLooping = on; }
  float Duration() const { return mDuration; }
  void SetDuration(float s) { mDuration = s; }
  void SetColorOverLifetime(const Color& start, const Color& end) {
    mColorOverLifetimeStart = start;
    mColorOverLifetimeEnd = end;
  }
  void SetSizeOverLifetime(float start, float end) {
    mSizeOverLifetimeStart = start;
    mSizeOverLifetimeEnd = end;
  }
  /// Null draws the renderer's soft round sprite.
  Texture* SpriteTexture() const { return mTexture.Live(); }
  void SetTexture(Ref<Texture> texture) { mTexture = std::move(texture); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("MaxParticles", &ParticleSystem::mMaxParticles)
        .Field("PlayOnCreation", &ParticleSystem::mPlayOnCreation)
        .Field("Looping", &ParticleSystem::mLooping)
        .Field("Duration", &ParticleSystem::mDuration)
        .Field("EmissionRate", &ParticleSystem::mEmissionRate)
        .Field("EmissionRateOverDistance", &ParticleSystem::mEmissionRateOverDistance)
        .Field("Bursts", &ParticleSystem::mBursts)
        .Field("StartLifetime", &ParticleSystem::mStartLifetime)
        .Field("StartSpeed", &ParticleSystem::mStartSpeed)
        .Field("StartSize", &ParticleSystem::mStartSize)
        .Field("StartColor", &ParticleSystem::mStartColor)
        .Field("ColorOverLifetimeStart", &ParticleSystem::mColorOverLifetimeStart)
        .Field("ColorOverLifetimeEnd", &ParticleSystem::mColorOverLifetimeEnd)
        .Field("SizeOverLifetimeStart", &ParticleSystem::mSizeOverLifetimeStart)
        .Field("SizeOverLifetimeEnd", &ParticleSystem::mSizeOverLifetimeEnd)
        .Field("GravityModifier", &ParticleSystem::mGravityModifier)
        .Field("ConeAngle", &ParticleSystem::mConeAngle)
        .Field("Texture", &ParticleSystem::mTexture);
  }

 private:
  void EmitOne(const EmitParams* params);
  /// Emits the bursts whose time lies in [from, to) of the play cycle and is not after last.
  void EmitBursts(float from, float to, float last);

  int mMaxParticles = 1000;
  bool mPlayOnCreation = true;
  bool mLooping = true;
  float mDuration = 5.0f;                  ///< s, non-looping systems only
  float mEmissionRate = 10.0f;             ///< particles per second
  float mEmissionRateOverDistance = 0.0f;  ///< particles per metre moved
  std::vector<ParticleBurst> mBursts;
  float mStartLifetime = 1.0f;             ///< s
  float mStartSpeed = 1.0f;                ///< m/s
  float mStartSize = 0.5f;                 ///< m
  Color mStartColor = Color::cWhite;
  Color mColorOverLifetimeStart = Color::cWhite;
  Color mColorOverLifetimeEnd{1.0f, 1.0f, 1.0f, 0.0f};
  float mSizeOverLifetimeStart = 1.0f;
  float mSizeOverLifetimeEnd = 1.0f;
  float mGravityModifier = 0.0f;
  float mConeAngle = 25.0f;  ///< degrees, half angle of the emission cone about forward
  Ref<Texture> mTexture;

  std::vector<Particle> mParticles;
  bool mPlaying = false;
  bool mEmissionEnabled = true;
  float mPlayTime = 0.0f;      ///< s since Play (since the cycle began when looping)
  float mEmitCarry = 0.0f;     ///< fractional particles owed to the rates
  Vector3 mLastPosition{0.0f};
  bool mHasLastPosition = false;
  EffectRandom mRandom;
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
