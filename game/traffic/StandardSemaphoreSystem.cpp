/*
 * Extends the one-way chain to two car ways, with an arrow phase for each. SetFlow advances
 * semState and picks the heads and the sequence for it, while ChangeSemaphoreState decides
 * beforehand which way comes next. Arrow phases use the same blink and the same closing Red as the
 * others.
 */
#include "game/traffic/StandardSemaphoreSystem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Rovan {

void StandardSemaphoreSystem::OnCreate() {
  OneWaySemaphoreSystem::OnCreate();
  if (!std::isfinite(arrowTime) || arrowTime < 0.0f) {
    engine::Log::Error("[{0}] {1}: arrowTime is {2}; using 0 s", TypeName(), Owner().Name(), arrowTime);
    arrowTime = 0.0f;
  }
  AllRed(secondWayCarLights);
  // Has to be taken before the phases start flipping blockFirstWay.
  cachedWay = blockFirstWay;
}

void StandardSemaphoreSystem::SelectWay() {
  // Assignment reuses the vector's storage once it has held the larger way.
  curCarLights = blockFirstWay ? firstWayCarLights : secondWayCarLights;
}

void StandardSemaphoreSystem::SetFlow() {
  semState = (semState + 1) % 6;
  SelectWay();
  if (semState <= 2) {
    flickType = FlickType::CarGreen;
    StartSequence(YellowOn());
  } else if (semState <= 4) {
    flickType = FlickType::Arrow;
    StartSequence(Arrow());
  } else {
    flickType = FlickType::PeopleGreen;
    StartSequence(PeopleLights());
  }
}

void StandardSemaphoreSystem::ChangeSemaphoreState() {
  // Starting on A, phases 1 to 5 select A, B, A, B, A. One more flip would open the next cycle on
  // B, so the cached way is used instead.
  blockFirstWay = semState < 1 ? cachedWay : !blockFirstWay;
  SetFlow();
}

void StandardSemaphoreSystem::FlickGroup(bool lit) {
  if (flickType == FlickType::Arrow) {
    ForCurrent([lit](ViewCarSemaphore& h) { h.ChangeArrowEmission(lit); });
  } else {
    OneWaySemaphoreSystem::FlickGroup(lit);
  }
}

void StandardSemaphoreSystem::EndFlick() {
  // Set before the closing Red runs, whose last step reads it in ChangeSemaphoreState.
  if (flickType == FlickType::PeopleGreen) semState = 0;
  if (flickType != FlickType::Arrow) {
    OneWaySemaphoreSystem::EndFlick();
    return;
  }
  greenFlicking = false;
  ForCurrent([](ViewCarSemaphore& h) { h.ChangeArrow(false); });
  StartSequence(Red());
}

engine::Sequence StandardSemaphoreSystem::Arrow() {
  // Red is not touched, so the arrow shows beside it.
  ForCurrent([](ViewCarSemaphore& h) { h.ChangeArrow(true); });
  co_await engine::Seconds(arrowTime);
  StartFlick();
}

}  // namespace Rovan
