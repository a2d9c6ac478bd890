/*
 * Runs the blink and pedestrian lamps shared by the crossing controllers, while derived classes
 * decide the order of phases from SetFlow onward. StartFlick raises greenFlicking, and OnUpdate
 * then ticks Flick until the count is full and calls EndFlick. Nothing here lowers greenFlicking,
 * so an EndFlick override has to, or it is called again every frame.
 */
#include "game/traffic/SemaphoreSystem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/TrafficCar.h"

namespace Rovan {

namespace {

void CheckDuration(float& value, const char* name, const SemaphoreSystem& self) {
  if (std::isfinite(value) && value >= 0.0f) return;
  engine::Log::Error("[{0}] {1}: {2} is {3}; using 0 s", self.TypeName(), self.Owner().Name(), name, value);
  value = 0.0f;
}

}  // namespace

// An override has to call this one, or the durations reach the waits unchecked.
void SemaphoreSystem::OnCreate() {
  CheckDuration(greenTime, "greenTime", *this);
  CheckDuration(yellowTime, "yellowTime", *this);
  CheckDuration(redTime, "redTime", *this);
  CheckDuration(peopleTime, "peopleTime", *this);
  CheckDuration(flickRate, "flickRate", *this);
  if (maxFlickCount < 0) {
    engine::Log::Error("[{0}] {1}: maxFlickCount is {2}; using 0", TypeName(), Owner().Name(), maxFlickCount);
    maxFlickCount = 0;
  }
}

void SemaphoreSystem::OnStart() { SetFlow(); }

void SemaphoreSystem::OnUpdate() {
  if (!greenFlicking) return;
  // With maxFlickCount 0 the blink ends without a tick, on the first update that sees the flag.
  if (currentFlickCount < maxFlickCount) {
    currentFlickRate -= GetTime().Delta();
    if (currentFlickRate < 0.0f) Flick();
  } else {
    EndFlick();
  }
}

namespace {

/// Sets the crossing flag of the traffic agent a collider belongs to, if any.
void MarkInside(engine::Collider& other, bool inside) {
  engine::SceneObject& o = other.Owner();
  if (o.CompareTag("Car")) {
    if (auto* car = o.GetComponentInParent<engine::crowd::TrafficCar>()) car->insideCrossing = inside;
  } else if (o.CompareTag("Bcycle")) {
    if (auto* bike = o.GetComponentInParent<engine::crowd::Bicycle>()) bike->insideCrossing = inside;
  }
}

}  // namespace

void SemaphoreSystem::OnTriggerStay(engine::Collider& other) { MarkInside(other, true); }

void SemaphoreSystem::OnTriggerExit(engine::Collider& other) { MarkInside(other, false); }

void SemaphoreSystem::StartFlick() {
  greenFlicking = true;
  currentFlickCount = 0;
  currentFlickRate = flickRate;
}

void SemaphoreSystem::Flick() {
  // The full rate is restored and any overshoot dropped: at 0.5 s with frames of 0.2 s, a tick
  // comes on the third frame, after 0.6 s.
  currentFlickRate = flickRate;
  const bool wasLit = currentFlickerState;
  currentFlickerState = !currentFlickerState;
  // Only darkening ticks count. From false, a count of 3 takes six ticks and leaves the state
  // false again, so the next blink also opens with a lighting tick although StartFlick does not
  // reset it.
  if (wasLit) {
    FlickGroup(false);
    ++currentFlickCount;
  } else {
    FlickGroup(true);
  }
}

void SemaphoreSystem::FlickGroup(bool lit) {
  if (flickType != FlickType::PeopleGreen) return;
  for (const auto& head : allPeopleLights) {
    if (ViewPeopleSemaphore* h = head.Live()) h->ChangeGreenEmission(lit);
  }
}

void SemaphoreSystem::PeopleGreen(bool on) {
  for (const auto& head : allPeopleLights) {
    ViewPeopleSemaphore* h = head.Live();
    if (!h) continue;
    // The outgoing lamp goes off before the other comes on, so the swap never shows both.
    if (on) {
      h->ChangeRed(false);
      h->ChangeGreen(true);
    } else {
      h->ChangeGreen(false);
      h->ChangeRed(true);
    }
  }
}

engine::Sequence SemaphoreSystem::PeopleLights() {
  PeopleGreen(true);
  co_await engine::Seconds(peopleTime);
  // The green is still on here and flickType is not set: unless it is already PeopleGreen,
  // FlickGroup leaves these heads alone.
  StartFlick();
}

}  // namespace Rovan
