/*
 * Translates lamp events and trigger contacts into state that the crowd's agents act on. OnCreate
 * hooks handlers to the lamps, and these write the permission flags, which start false, so the
 * approach is closed until a lamp reports. The trigger callbacks keep roamers up to date and write
 * flags straight into the agents, using the pedestrian permission for walkers. OnDestroy has to
 * undo the hooks.
 */
#include "game/traffic/SemaphoreMovementSide.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/TrafficCar.h"

namespace Rovan {

using engine::crowd::Bicycle;
using engine::crowd::TrafficCar;
using engine::crowd::Walker;

namespace {
constexpr float cMovingSpeed = 0.1f;  // m/s
constexpr float cReleaseDelay = 1.0f;  // s
}  // namespace

void SemaphoreMovementSide::OnCreate() {
  // A crossing's worth of pedestrians fits without growing in the fixed step.
  roamers.reserve(32);
  for (const auto& head : carSemaphores) {
    if (ViewCarSemaphore* h = head.Live()) {
      // Passing this as the second argument labels the subscription, and OnDestroy removes by that
      // same label.
      h->OnCarGreenChanged.Add([this](bool v) { ChangeForwardMoveState(v); }, this);
      h->OnArrowChanged.Add([this](bool v) { ChangeArrowMoveState(v); }, this);
    }
  }
  for (const auto& head : peopleSemaphores) {
    if (ViewPeopleSemaphore* h = head.Live()) h->OnPeopleGreenChanged.Add([this](bool v) { ChangePeopleMoveState(v); }, this);
  }
}

void SemaphoreMovementSide::OnDestroy() {
  // The handlers point at this approach: a lamp that outlives it must not call them.
  for (const auto& head : carSemaphores) {
    if (ViewCarSemaphore* h = head.Get()) {
      h->OnCarGreenChanged.RemoveAll(this);
      h->OnArrowChanged.RemoveAll(this);
    }
  }
  for (const auto& head : peopleSemaphores) {
    if (ViewPeopleSemaphore* h = head.Get()) h->OnPeopleGreenChanged.RemoveAll(this);
  }
}

int SemaphoreMovementSide::RoamersOnCrosswalk() const {
  int n = 0;
  // Entries of destroyed walkers stay in the list until the next pedestrian enters, so they are
  // skipped here: three entries with one destroyed give 2.
  for (const auto& w : roamers) n += static_cast<bool>(w);
  return n;
}

bool SemaphoreMovementSide::IsRoamersMoving() const {
  for (const auto& w : roamers) {
    // Walkers standing still are counted by RoamersOnCrosswalk but not here: two at 0 and 0.05 m/s
    // give false.
    if (const Walker* x = w.Live(); x && x->currentSpeed() >= cMovingSpeed) return true;
  }
  return false;
}

void SemaphoreMovementSide::DropDead() {
  std::erase_if(roamers, [](const engine::Ref<Walker>& w) { return !w; });
}

void SemaphoreMovementSide::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& o = other.Owner();
  if (!o.CompareTag("People")) return;
  if (Walker* w = o.GetComponentInParent<Walker>()) {
    // The list grows only here, so pruning first keeps dead entries from piling up.
    DropDead();
    roamers.emplace_back(w);
  }
}

void SemaphoreMovementSide::OnTriggerStay(engine::Collider& other) {
  engine::SceneObject& o = other.Owner();
  if (o.CompareTag("People")) {
    if (Walker* w = o.GetComponentInParent<Walker>()) {
      w->insideCrossing = true;
      // Written again on each stay, so a lamp that changes while the walker is already inside
      // still reaches it.
      w->redLight = !mPeopleMoveState;
    }
  } else if (o.CompareTag("Car")) {
    if (TrafficCar* c = o.GetComponentInParent<TrafficCar>()) c->insideCrossing = true;
  } else if (o.CompareTag("Bcycle")) {
    if (Bicycle* b = o.GetComponentInParent<Bicycle>()) b->insideCrossing = true;
  }
}

void SemaphoreMovementSide::OnTriggerExit(engine::Collider& other) {
  engine::SceneObject& o = other.Owner();
  if (o.CompareTag("Car")) {
    if (TrafficCar* c = o.GetComponentInParent<TrafficCar>()) c->insideCrossing = false;
  } else if (o.CompareTag("Bcycle")) {
    if (Bicycle* b = o.GetComponentInParent<Bicycle>()) b->insideCrossing = false;
  } else if (o.CompareTag("People")) {
    if (Walker* w = o.GetComponentInParent<Walker>()) {
      StartSequence(StopInside(engine::Ref<Walker>(w)));
      const auto it = std::find_if(roamers.begin(), roamers.end(),
                                   [w](const engine::Ref<Walker>& r) { return r.Get() == w; });
      // Removes one entry, not all of this walker's: with two of its colliders inside there are
      // two entries, and the first exit leaves one.
      if (it != roamers.end()) roamers.erase(it);
    }
  }
}

engine::Sequence SemaphoreMovementSide::StopInside(engine::Ref<Walker> walker) {
  co_await engine::Seconds(cReleaseDelay);
  // The walker can be destroyed during the wait, which is why the sequence holds a Ref and checks
  // it again here.
  if (Walker* w = walker.Live()) {
    w->insideCrossing = false;
    w->redLight = false;
    w->animState = w->previousAnimState;
  }
}

}  // namespace Rovan
