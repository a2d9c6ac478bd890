#pragma once
/*
 * A driver that plays a timeline of commands: pedals, steering, lean, hand
 * brake and boost, each key held until the next one. Drives a car in
 * scenario tests and benchmarks; put it on the car's root and the car picks
 * it up as its CarControl at creation, or at this component's start if the car has no driver by then. A driver set on
 * the car later (SetCarControl, e.g. the player's binding) replaces it: the
 * car polls only its one CarControl, so the timeline then drives nothing.
 *
 * Time runs from the component's start (or the last Play) in game time, so a
 * headless run is reproducible step for step. With Loop set the timeline
 * repeats after its last key's time, from LoopFrom.
 */
#include <vector>

#include "engine/core/Component.h"
#include "game/vehicle/ICarControl.h"

namespace Rovan {

struct CarControlKey {
  /// Seconds from the timeline's start.
  float Time = 0.0f;
  float Acceleration = 0.0f;
  float BrakeReverse = 0.0f;
  float Horizontal = 0.0f;
  float Pitch = 0.0f;
  bool HandBrake = false;
  bool Boost = false;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Time", &CarControlKey::Time);
    b.Field("Acceleration", &CarControlKey::Acceleration);
    b.Field("BrakeReverse", &CarControlKey::BrakeReverse);
    b.Field("Horizontal", &CarControlKey::Horizontal);
    b.Field("Pitch", &CarControlKey::Pitch);
    b.Field("HandBrake", &CarControlKey::HandBrake);
    b.Field("Boost", &CarControlKey::Boost);
  }
};

class ScriptedCarControl : public engine::Behaviour, public ICarControl {
 public:
  /// Keys in time order; before the first key every command is 0.
  std::vector<CarControlKey> Timeline;
  bool Loop = false;
  /// With Loop: seconds where each repeat starts, so the keys before it (a
  /// lead-in) play once; 0 repeats the whole timeline.
  float LoopFrom = 0.0f;

  /// Replaces the timeline and restarts it now.
  void Play(std::vector<CarControlKey> timeline);
  /// Holds one set of commands from now on.
  void Hold(const CarControlKey& commands) { Play({commands}); }
  /// Seconds since the timeline started.
  float Elapsed() const;

  float Acceleration() const override { return Current().Acceleration; }
  float BrakeReverse() const override { return Current().BrakeReverse; }
  float Horizontal() const override { return Current().Horizontal; }
  float Pitch() const override { return Current().Pitch; }
  bool HandBrake() const override { return Current().HandBrake; }
  bool Boost() const override { return Current().Boost; }

  void OnStart() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Timeline", &ScriptedCarControl::Timeline);
    b.Field("Loop", &ScriptedCarControl::Loop);
    b.Field("LoopFrom", &ScriptedCarControl::LoopFrom);
  }

 private:
  const CarControlKey& Current() const;

  double mStartTime = 0.0;
  bool mStarted = false;
};

}  // namespace Rovan
