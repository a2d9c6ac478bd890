#pragma once
/*
 * A car traffic-light head: red, yellow, green and a turn arrow. The
 * crossing's controller switches it; OnCarGreenChanged and OnArrowChanged
 * tell listeners (the crossing approaches) when the green or the arrow is
 * switched on or off, on every such call, also when the value repeats. The
 * emission-only variants blink without raising anything, so a listener sees
 * a blinking green as on until it is switched off.
 */
#include "engine/core/Event.h"
#include "game/traffic/TLGraphicsControl.h"

namespace Rovan {

class ViewCarSemaphore : public TLGraphicsControl {
 public:
  engine::Ref<engine::Material> yellowMat;
  engine::Ref<engine::Material> arrowMat;
  engine::Ref<engine::Texture> yellowG;
  engine::Ref<engine::Texture> arrowG;
  engine::Ref<engine::MeshRenderer> mshA;

  engine::Event<bool> OnCarGreenChanged;
  engine::Event<bool> OnArrowChanged;

  void OnCreate() override;
  void ChangeGreen(bool value) override;
  void ChangeYellow(bool value);
  void ChangeArrow(bool value);
  void ChangeArrowEmission(bool value);

  template <class B>
  static void Reflect(B& b) {
    TLGraphicsControl::Reflect(b);
    b.Field("yellowMat", &ViewCarSemaphore::yellowMat);
    b.Field("arrowMat", &ViewCarSemaphore::arrowMat);
    b.Field("yellowG", &ViewCarSemaphore::yellowG);
    b.Field("arrowG", &ViewCarSemaphore::arrowG);
    b.Field("mshY", &ViewCarSemaphore::mshY);
    b.Field("mshA", &ViewCarSemaphore::mshA);
  }

 protected:
  engine::Ref<engine::MeshRenderer> mshY;
};

}  // namespace Rovan
