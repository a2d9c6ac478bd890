/*
 * Answers a component's queries through its owning scene object, and passes a behaviour's enabled
 * state and sequences on to the lifecycle and the scheduler. The forwarding calls go straight
 * through the owner pointer, so it must be set before they are used. Sequence stops go through
 * SequenceScheduler::Stop.
 */
#include "engine/core/Component.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SequenceScheduler.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return mOwner->GetTransform(); }
Runtime& Component::GetRuntime() const { return mOwner->GetRuntime(); }
const Time& Component::GetTime() const { return GetRuntime().GetTime(); }
const std::string& Component::TypeName() const { return mType->name; }
const std::string& Component::Tag() const { return mOwner->Tag(); }
bool Component::CompareTag(std::string_view tag) const { return mOwner->CompareTag(tag); }
int Component::Layer() const { return mOwner->Layer(); }

bool Component::IsActiveAndEnabled() const {
  return IsAlive() && Enabled() && mOwner->ActiveInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
  if (RejectIfDead("SetEnabled")) return;
  if (mEnabled == enabled) return;
  mEnabled = enabled;
  // While the object is inactive or OnCreate has not run, only the flag changes.
  if (!Owner().ActiveInHierarchy() || !WasCreated()) return;
  // Comparing with the live state avoids enabling a component that is already live or disabling
  // one that is not.
  if (enabled && !IsLive()) {
    Lifecycle::Enable(*this);
  } else if (!enabled && IsLive()) {
    Lifecycle::Disable(*this);
  }
}

SequenceHandle Behaviour::StartSequence(Sequence sequence) {
  // The alive test comes first, so a destroyed behaviour's owner is not consulted here.
  if (!IsAlive() || !Owner().ActiveInHierarchy()) {
    Log::Error("Sequence cannot be started on '{0}': the object is not active in the hierarchy", Name());
    return {};
  }
  return GetRuntime().Sequences().Start(*this, std::move(sequence));
}

void Behaviour::StopSequence(SequenceHandle& handle) {
  if (auto s = handle.Lock()) SequenceScheduler::Stop(*s);
}

void Behaviour::StopSequence(const SequenceHandle& handle) {
  if (auto s = handle.Lock()) SequenceScheduler::Stop(*s);
}

void Behaviour::StopAllSequences() {
  // Stop() may run while one of them is executing; it defers the release.
  auto sequences = std::move(mSequences);
  // A moved-from vector has unspecified contents, hence the explicit clear; the loop walks the
  // local list, which changes to mSequences cannot disturb.
  mSequences.clear();
  for (auto& s : sequences) SequenceScheduler::Stop(*s);
}

}  // namespace engine
