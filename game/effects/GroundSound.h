#pragma once
/*
 * The tyre clips of one kind of ground, authored in VehicleSFX's GroundSounds
 * list: a rolling loop and a skidding loop. At run time VehicleSFX gives the
 * entry an audio source and gathers into it, every frame, how many live
 * wheels roll on this ground and the largest slip among them.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "game/vehicle/GroundType.h"

namespace Rovan {

class GroundSound {
 public:
  Rovan::GroundType GroundType = Rovan::GroundType::Default;
  /// Rolling sound (looped).
  engine::Ref<engine::AudioClip> IdleGroundClip;
  /// Skidding sound (looped), heard once a wheel's SlipNormalized reaches 0.9
  /// and until it falls below 0.8; either clip plays at least 0.3 s once chosen.
  engine::Ref<engine::AudioClip> SlipGroundClip;

  /// The source assigned at run time; null until a wheel first touches this ground.
  engine::AudioSource* Source() const { return mSource.Live(); }
  void SetSource(engine::AudioSource* source) { mSource.Reset(source); }
  /// Largest SlipNormalized of the wheels on this ground this frame.
  float Slip() const { return mSlip; }
  void SetSlip(float slip) { mSlip = slip; }
  /// The skidding clip is the one chosen (between the two switch points it stays as it was).
  bool Skidding() const { return mSkidding; }
  /// Game time of the last change between the two clips.
  double SkiddingSince() const { return mSkiddingSince; }
  void SetSkidding(bool skidding, double now) {
    mSkidding = skidding;
    mSkiddingSince = now;
  }
  /// Live wheels on this ground this frame.
  int WheelsCount() const { return mWheelsCount; }
  void SetWheelsCount(int count) { mWheelsCount = count; }

  template <class B>
  static void Reflect(B& b) {
    b.Field("GroundType", &GroundSound::GroundType);
    b.Field("IdleGroundClip", &GroundSound::IdleGroundClip);
    b.Field("SlipGroundClip", &GroundSound::SlipGroundClip);
  }

 private:
  engine::Ref<engine::AudioSource> mSource;
  float mSlip = 0.0f;
  int mWheelsCount = 0;
  bool mSkidding = false;
  double mSkiddingSince = -1e9;
};

}  // namespace Rovan
