#include "game/vehicle/ScriptedCarControl.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

namespace {
const CarControlKey cIdle{};
}

void ScriptedCarControl::OnStart() {
  // A timeline authored on a car (the test track's demo lap) drives it only
  // when nothing else does: a driver bound before the start keeps the car.
  if (auto* car = GetComponent<CarController>(); car && !car->CarControl()) car->SetCarControl(this);
  if (mStarted) return;
  mStartTime = GetTime().GameTime();
  mStarted = true;
}

void ScriptedCarControl::Play(std::vector<CarControlKey> timeline) {
  Timeline = std::move(timeline);
  mStartTime = GetTime().GameTime();
  mStarted = true;
}

float ScriptedCarControl::Elapsed() const {
  return mStarted ? static_cast<float>(GetTime().GameTime() - mStartTime) : 0.0f;
}

const CarControlKey& ScriptedCarControl::Current() const {
  if (Timeline.empty()) return cIdle;
  float t = Elapsed();
  const float length = Timeline.back().Time;
  const float from = std::fmax(LoopFrom, 0.0f);
  if (Loop && length > from && t > length) t = from + std::fmod(t - from, length - from);
  // A few keys: a scan is cheaper than a search. A tenth of a millisecond of slack
  // keeps a key written for step k's time from landing one step late.
  const CarControlKey* current = &cIdle;
  for (const CarControlKey& key : Timeline) {
    if (key.Time > t + 1e-4f) break;
    current = &key;
  }
  return *current;
}

}  // namespace Rovan
