/*
 * Alternates a car phase and a pedestrian phase through a chain of timed sequences. YellowOn leads
 * to Green, which starts the blink; the base class counts it in the frame update and calls
 * EndFlick, which resumes the chain. Red closes both phases and calls ChangeSemaphoreState to
 * begin the other one. flickType has to be set before a phase starts, since the blink and its end
 * act on it.
 */
#include "game/traffic/OneWaySemaphoreSystem.h"

namespace Rovan {

void OneWaySemaphoreSystem::AllRed(const std::vector<engine::Ref<ViewCarSemaphore>>& heads) {
  for (const auto& head : heads) {
    if (ViewCarSemaphore* h = head.Live()) h->ChangeRed(true);
  }
}

void OneWaySemaphoreSystem::OnCreate() {
  SemaphoreSystem::OnCreate();
  AllRed(firstWayCarLights);
  for (const auto& head : allPeopleLights) {
    if (ViewPeopleSemaphore* h = head.Live()) h->ChangeRed(true);
  }
  curCarLights = firstWayCarLights;
}

void OneWaySemaphoreSystem::SetFlow() {
  // The flag starts false, so the cars are served first.
  if (peopleSemaphoreState) {
    flickType = FlickType::PeopleGreen;
    StartSequence(PeopleLights());
  } else {
    flickType = FlickType::CarGreen;
    StartSequence(YellowOn());
  }
}

void OneWaySemaphoreSystem::ChangeSemaphoreState() {
  peopleSemaphoreState = !peopleSemaphoreState;
  SetFlow();
}

void OneWaySemaphoreSystem::FlickGroup(bool lit) {
  if (flickType == FlickType::CarGreen) {
    ForCurrent([lit](ViewCarSemaphore& h) { h.ChangeGreenEmission(lit); });
  } else {
    SemaphoreSystem::FlickGroup(lit);
  }
}

void OneWaySemaphoreSystem::EndFlick() {
  // Cleared first, or the next frame update would call EndFlick again and start a second chain.
  greenFlicking = false;
  switch (flickType) {
    case FlickType::PeopleGreen:
      PeopleGreen(false);
      // The car heads are already red here, so this Red serves as the redTime pause before the
      // cars' turn.
      StartSequence(Red());
      break;
    case FlickType::CarGreen:
      ForCurrent([](ViewCarSemaphore& h) {
        h.ChangeGreen(false);
        h.ChangeYellow(true);
      });
      StartSequence(YellowOff());
      break;
    case FlickType::Arrow:
      break;
  }
}

engine::Sequence OneWaySemaphoreSystem::YellowOn() {
  // Red is left on, so both lamps show until Green switches them off.
  ForCurrent([](ViewCarSemaphore& h) { h.ChangeYellow(true); });
  co_await engine::Seconds(yellowTime);
  StartSequence(Green());
}

engine::Sequence OneWaySemaphoreSystem::Green() {
  ForCurrent([](ViewCarSemaphore& h) {
    h.ChangeRed(false);
    h.ChangeYellow(false);
    h.ChangeGreen(true);
  });
  co_await engine::Seconds(greenTime);
  StartFlick();
}

engine::Sequence OneWaySemaphoreSystem::YellowOff() {
  ForCurrent([](ViewCarSemaphore& h) { h.ChangeYellow(true); });
  co_await engine::Seconds(yellowTime);
  ForCurrent([](ViewCarSemaphore& h) { h.ChangeYellow(false); });
  StartSequence(Red());
}

engine::Sequence OneWaySemaphoreSystem::Red() {
  ForCurrent([](ViewCarSemaphore& h) { h.ChangeRed(true); });
  co_await engine::Seconds(redTime);
  ChangeSemaphoreState();
}

}  // namespace Rovan
