/*
 * Switches the green lamp through the base, then tells listeners.
 */
#include "game/traffic/ViewPeopleSemaphore.h"

namespace Rovan {

void ViewPeopleSemaphore::ChangeGreen(bool value) {
  TLGraphicsControl::ChangeGreen(value);
  OnPeopleGreenChanged.Invoke(value);
}

}  // namespace Rovan
