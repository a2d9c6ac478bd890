#pragma once
/*
 * The base of a crossing's traffic-light controller: the timing values set in
 * the scene, the pedestrian heads, and the blink that closes every green and
 * arrow phase. The derived controllers (OneWaySemaphoreSystem,
 * StandardSemaphoreSystem, TogetherArrowSemaphoreSystem) own the car heads
 * and the order of the phases.
 *
 * Every phase is a timed sequence waiting in scaled game time; each starts
 * the next as its last step, and the blink bridges a green to its yellow,
 * counted down in the frame update with the frame's scaled duration. A blink
 * of maxFlickCount darkening ticks every flickRate seconds starts with a tick
 * that lights an already lit lamp, so the green stays steady for
 * 2 x flickRate, then goes dark and light every flickRate and ends dark after
 * 2 x maxFlickCount x flickRate. Blinking switches emission only: listeners
 * see the green as on until it is switched off.
 *
 * A trigger volume on the controller's object over the crossing box marks
 * the crowd's traffic: while a collider tagged "Car" stays in it and a
 * traffic car is found on the collider's object or its ancestors, that
 * car's insideCrossing is set; when the collider leaves, it is cleared.
 * Colliders tagged "Bcycle" and the crowd's bicycles likewise. A tagged
 * collider without the agent is ignored.
 *
 * Durations that are negative or not finite are reported at creation and
 * taken as 0 (a zero phase passes in the next frame); a blink count below 0
 * is taken as 0. Empty lamp entries are skipped.
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "game/traffic/FlickType.h"
#include "game/traffic/ViewPeopleSemaphore.h"

namespace Rovan {

class SemaphoreSystem : public engine::Behaviour {
 public:
  /// Yellow on for the served way, wait yellowTime, yellow off, then Red.
  virtual engine::Sequence YellowOff() = 0;
  /// Red on for the served way, wait redTime, then the next phase.
  virtual engine::Sequence Red() = 0;

  /// Checks the timing values (see above).
  void OnCreate() override;
  /// Starts the first phase.
  void OnStart() override;
  /// Counts the blink down.
  void OnUpdate() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("flickType", &SemaphoreSystem::flickType);
    b.Field("currentFlickCount", &SemaphoreSystem::currentFlickCount);
    b.Field("currentFlickRate", &SemaphoreSystem::currentFlickRate);
    b.Field("greenFlicking", &SemaphoreSystem::greenFlicking);
    b.Field("currentFlickerState", &SemaphoreSystem::currentFlickerState);
    b.Field("allPeopleLights", &SemaphoreSystem::allPeopleLights);
    b.Field("greenTime", &SemaphoreSystem::greenTime);
    b.Field("yellowTime", &SemaphoreSystem::yellowTime);
    b.Field("redTime", &SemaphoreSystem::redTime);
    b.Field("peopleTime", &SemaphoreSystem::peopleTime);
    b.Field("flickRate", &SemaphoreSystem::flickRate);
    b.Field("maxFlickCount", &SemaphoreSystem::maxFlickCount);
  }

 protected:
  virtual void SetFlow() = 0;
  virtual void ChangeSemaphoreState() = 0;
  virtual void StartFlick();
  /// One blink tick: toggles currentFlickerState and the group's emission.
  virtual void Flick();
  virtual void EndFlick() = 0;
  virtual engine::Sequence YellowOn() = 0;
  virtual engine::Sequence Green() = 0;
  virtual engine::Sequence PeopleLights();
  /// Switches the emission of the blinking group; pedestrians here, cars in the derived classes.
  virtual void FlickGroup(bool lit);

  /// Every pedestrian head: red off and green on (true), or green off and red on.
  void PeopleGreen(bool on);

  FlickType flickType = FlickType::CarGreen;
  int currentFlickCount = 0;
  float currentFlickRate = 0.0f;
  bool greenFlicking = false;
  bool currentFlickerState = false;
  std::vector<engine::Ref<ViewPeopleSemaphore>> allPeopleLights;
  float greenTime = 0.0f;   ///< seconds
  float yellowTime = 0.0f;  ///< seconds
  float redTime = 0.0f;     ///< seconds
  float peopleTime = 0.0f;  ///< seconds
  float flickRate = 0.0f;   ///< seconds
  int maxFlickCount = 0;
};

}  // namespace Rovan
