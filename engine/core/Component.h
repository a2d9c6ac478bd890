#pragma once
/*
 * Components: the pieces of behaviour and data attached to a scene object.
 *
 * Component is the base of everything on an object (Transform, colliders,
 * renderers, game scripts). Behaviour adds the enabled flag and the lifecycle
 * hooks the frame loop calls. A type opts into a frame phase simply by
 * overriding its hook: the engine only dispatches OnFixedStep / OnUpdate /
 * OnLateUpdate to types that override them (see ComponentType).
 *
 * Hooks are public so that the type registry can see which ones a class
 * overrides; only the engine calls them.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Runtime;
class Time;
class Collider;
struct Collision;
struct ComponentType;

/// Whether a lookup also visits objects that are inactive in the hierarchy.
enum class Inactive { Exclude, Include };

class Component : public Object {
 public:
  ~Component() override;

  SceneObject& Owner() const { return *mOwner; }
  Transform& GetTransform() const;
  /// The runtime the owner's scene belongs to (the current runtime for template objects).
  Runtime& GetRuntime() const;
  const Time& GetTime() const;

  const ComponentType& Type() const { return *mType; }
  const std::string& TypeName() const;

  // Lookups, forwarded to the owner (see SceneObject for the order rules).
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInParent(Inactive inactive = Inactive::Exclude) const;
  template <class T> T* GetComponentInChildren(Inactive inactive = Inactive::Exclude) const;
  template <class T> std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Exclude) const;
  const std::string& Tag() const;
  bool CompareTag(std::string_view tag) const;
  int Layer() const;

  /// Enabled flag of behaviours; plain components are always enabled.
  virtual bool Enabled() const { return true; }
  /// Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // --- Lifecycle hooks (called by the engine) ---
  /// Creation call: once, the first time the owner is active in the hierarchy.
  virtual void OnCreate() {}
  /// Each transition to enabled-and-active; follows OnCreate in the same call.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  /// At the destruction effect or scene unload; only if OnCreate ran.
  virtual void OnDestroy() {}
  /// The object or one of its ancestors was re-parented (poses may jump).
  virtual void OnParentChanged() {}

  bool WasCreated() const { return mCreated; }
  bool IsLive() const { return mLive; }

  // Reflection root: components have no authored fields of their own.
  template <class B> static void Reflect(B&) {}

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Runtime;
  friend class Behaviour;
  friend struct Lifecycle;
  friend class ObjectCloner;
  friend class Scene;
  friend struct SceneFileBuilder;
  SceneObject* mOwner = nullptr;
  const ComponentType* mType = nullptr;
  uint64_t mSerial = 0;       ///< Creation order; breaks execution-order ties.
  bool mCreated = false;      ///< OnCreate ran.
  bool mLive = false;         ///< OnEnable delivered and not yet OnDisable.
  bool mDestroyPending = false;
  uint64_t mDeathFrame = 0;  ///< Frame count when its destruction took effect (alone).
};

/// A component with an enabled flag and the per-frame hooks.
class Behaviour : public Component {
 public:
  bool Enabled() const override { return mEnabled; }
  void SetEnabled(bool enabled);

  // --- Per-frame hooks (called by the engine, only while enabled and active) ---
  /// Before the component's first fixed step, update or late update.
  virtual void OnStart() {}
  virtual void OnFixedStep() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  // Physics callbacks, after the simulation of a fixed step.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnJointBreak(float /*force*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

  bool HasStarted() const { return mStarted; }

  // --- Timed sequences hosted by this behaviour ---
  /// Runs the body up to its first wait now. Fails (error line, empty handle)
  /// when the owner is not active in the hierarchy.
  SequenceHandle StartSequence(Sequence sequence);
  /// Ends a sequence at its current wait; a finished, empty or stale handle is a no-op.
  void StopSequence(SequenceHandle& handle);
  void StopSequence(const SequenceHandle& handle);
  void StopAllSequences();

  template <class B> static void Reflect(B&) {}

 protected:
  Behaviour() = default;

 private:
  friend class Runtime;
  friend class SceneObject;
  friend struct Lifecycle;
  friend class SequenceScheduler;
  friend class ObjectCloner;
  bool mEnabled = true;
  bool mStarted = false;
  bool mStartQueued = false;
  std::vector<std::shared_ptr<SequenceState>> mSequences;
};

}  // namespace engine
