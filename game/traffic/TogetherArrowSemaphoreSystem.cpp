/*
 * Runs the crossing's cycle as a chain of timed sequences: SetFlow picks the phase, Green lights
 * the current way and waits, and StartFlick begins a blink that FlickGroup draws and EndFlick
 * closes. The shared flickType decides which lamps those two act on, and the pedestrian case goes
 * to the base classes.
 */
#include "game/traffic/TogetherArrowSemaphoreSystem.h"

namespace Rovan {

void TogetherArrowSemaphoreSystem::SetFlow() {
  // A step from 2 gives 3, the pedestrian phase; a step from 3 wraps to 0 before SelectWay runs.
  semState = (semState + 1) % 4;
  SelectWay();
  if (semState <= 2) {
    // Set before the sequence starts, because the blink that ends this phase reads it.
    flickType = FlickType::CarGreen;
    StartSequence(YellowOn());
  } else {
    flickType = FlickType::PeopleGreen;
    StartSequence(PeopleLights());
  }
}

void TogetherArrowSemaphoreSystem::FlickGroup(bool lit) {
  switch (flickType) {
    case FlickType::CarGreen:
      ForCurrent([lit](ViewCarSemaphore& h) {
        h.ChangeGreenEmission(lit);
        h.ChangeArrowEmission(lit);
      });
      break;
    case FlickType::Arrow:
      break;  // never served here; the tick still counts
    case FlickType::PeopleGreen:
      SemaphoreSystem::FlickGroup(lit);
      break;
  }
}

void TogetherArrowSemaphoreSystem::EndFlick() {
  switch (flickType) {
    case FlickType::CarGreen:
      greenFlicking = false;
      ForCurrent([](ViewCarSemaphore& h) {
        // Unlike the blink ticks, these calls raise the heads' events, so listeners learn here
        // that green and arrow have ended.
        h.ChangeGreen(false);
        h.ChangeArrow(false);
        h.ChangeYellow(true);
      });
      StartSequence(YellowOff());
      break;
    case FlickType::Arrow:
      greenFlicking = false;
      break;
    case FlickType::PeopleGreen:
      StandardSemaphoreSystem::EndFlick();
      break;
  }
}

engine::Sequence TogetherArrowSemaphoreSystem::Green() {
  ForCurrent([](ViewCarSemaphore& h) {
    h.ChangeRed(false);
    h.ChangeYellow(false);
    h.ChangeGreen(true);
    h.ChangeArrow(true);
  });
  co_await engine::Seconds(greenTime);
  StartFlick();
}

}  // namespace Rovan
