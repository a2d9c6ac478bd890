#pragma once
/*
 * A crossing with one car way and a pedestrian crossing, served in turn:
 * cars get red+yellow (yellowTime), green (greenTime), the blink, yellow
 * (yellowTime) and red (redTime); then the pedestrians get green
 * (peopleTime), the blink and red (redTime); and so on without end. Every
 * head shows red outside its own phase. Placed on the crossing's object with
 * its heads set in the scene.
 */
#include <vector>

#include "game/traffic/SemaphoreSystem.h"
#include "game/traffic/ViewCarSemaphore.h"

namespace Rovan {

class OneWaySemaphoreSystem : public SemaphoreSystem {
 public:
  engine::Sequence YellowOff() override;
  engine::Sequence Red() override;

  /// Creation step: every head red; the first way is served.
  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    SemaphoreSystem::Reflect(b);
    b.Field("firstWayCarLights", &OneWaySemaphoreSystem::firstWayCarLights);
  }

 protected:
  void SetFlow() override;
  void ChangeSemaphoreState() override;
  void EndFlick() override;
  engine::Sequence YellowOn() override;
  engine::Sequence Green() override;
  void FlickGroup(bool lit) override;

  /// Calls f(head) for every live head of curCarLights.
  template <class F>
  void ForCurrent(F&& f) {
    for (const auto& head : curCarLights) {
      if (ViewCarSemaphore* h = head.Live()) f(*h);
    }
  }
  static void AllRed(const std::vector<engine::Ref<ViewCarSemaphore>>& heads);

  /// The car heads of the way being served.
  std::vector<engine::Ref<ViewCarSemaphore>> curCarLights;
  std::vector<engine::Ref<ViewCarSemaphore>> firstWayCarLights;

 private:
  /// True when the next phase to start is the pedestrian phase.
  bool peopleSemaphoreState = false;
};

}  // namespace Rovan
