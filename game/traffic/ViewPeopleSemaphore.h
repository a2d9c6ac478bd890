#pragma once
/*
 * A pedestrian traffic-light head: red and green. The crossing's controller
 * switches it; OnPeopleGreenChanged tells listeners whenever the green is
 * switched on or off (not when it only blinks).
 */
#include "engine/core/Event.h"
#include "game/traffic/TLGraphicsControl.h"

namespace Rovan {

class ViewPeopleSemaphore : public TLGraphicsControl {
 public:
  engine::Event<bool> OnPeopleGreenChanged;

  void ChangeGreen(bool value) override;

  template <class B>
  static void Reflect(B& b) {
    TLGraphicsControl::Reflect(b);
  }
};

}  // namespace Rovan
