/*
 * Adds the yellow and arrow lamps to the base head by the same lamp helpers, and raises events for
 * green and arrow after the lamp is switched.
 */
#include "game/traffic/ViewCarSemaphore.h"

namespace Rovan {

void ViewCarSemaphore::OnCreate() {
  TLGraphicsControl::OnCreate();
  TakeGlass(yellowMat, mshY, cYellowBit, "yellow");
  TakeGlass(arrowMat, mshA, cArrowBit, "arrow");
}

void ViewCarSemaphore::ChangeGreen(bool value) {
  TLGraphicsControl::ChangeGreen(value);
  // Raised even when the green has no glass and stays dark, so traffic logic does not depend on
  // the model being complete.
  OnCarGreenChanged.Invoke(value);
}

void ViewCarSemaphore::ChangeYellow(bool value) { Light(yellowMat, mshY, yellowG, value, cYellowBit, "yellow"); }

void ViewCarSemaphore::ChangeArrow(bool value) {
  Light(arrowMat, mshA, arrowG, value, cArrowBit, "arrow");
  OnArrowChanged.Invoke(value);
}

void ViewCarSemaphore::ChangeArrowEmission(bool value) { Emission(arrowMat, mshA, value, cArrowBit, "arrow"); }

}  // namespace Rovan
