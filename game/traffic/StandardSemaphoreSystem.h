#pragma once
/*
 * A crossing of two car ways with turn arrows and a pedestrian crossing.
 * One cycle: way A's car phase, way B's car phase, way A's arrow (lit over
 * the red for arrowTime, then the blink and redTime), way B's arrow, the
 * pedestrian phase; every cycle starts on way A again. Way A is the first way
 * when blockFirstWay is set in the scene, else the second.
 *
 * semState counts the phases 1..5 (the first phase moves it from 0 to 1);
 * the end of the pedestrian blink sets it to 0, and the next phase change
 * restores blockFirstWay from the value cached at creation.
 */
#include <vector>

#include "game/traffic/OneWaySemaphoreSystem.h"

namespace Rovan {

class StandardSemaphoreSystem : public OneWaySemaphoreSystem {
 public:
  /// Creation step: as the one-way crossing, then the second way red too.
  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    OneWaySemaphoreSystem::Reflect(b);
    b.Field("semState", &StandardSemaphoreSystem::semState);
    b.Field("cachedWay", &StandardSemaphoreSystem::cachedWay);
    b.Field("secondWayCarLights", &StandardSemaphoreSystem::secondWayCarLights);
    b.Field("arrowTime", &StandardSemaphoreSystem::arrowTime);
    b.Field("blockFirstWay", &StandardSemaphoreSystem::blockFirstWay);
  }

 protected:
  void SetFlow() override;
  void ChangeSemaphoreState() override;
  void EndFlick() override;
  void FlickGroup(bool lit) override;
  /// Chooses the served way's heads from blockFirstWay.
  void SelectWay();

  int semState = 0;
  bool cachedWay = false;
  std::vector<engine::Ref<ViewCarSemaphore>> secondWayCarLights;
  float arrowTime = 0.0f;  ///< seconds
  /// true: the first way is served, false: the second.
  bool blockFirstWay = false;

 private:
  engine::Sequence Arrow();
};

}  // namespace Rovan
