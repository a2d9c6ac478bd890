#pragma once
/*
 * Base of the scene singletons (GameController, GroundDetection): one live
 * component of type T per process, registered in its creation call.
 *
 * Creation call: when the registered instance is empty (never set, or its
 * destruction has taken effect) this component becomes the instance, its
 * object is moved to the persistent scene if dontDestroyOnLoad is set, and
 * AwakeSingleton() runs. Otherwise another live instance exists and this
 * component (only it: the object and its other components stay) is
 * destroyed without AwakeSingleton(). The registration is never cleared; a
 * destroyed instance simply tests empty, so the next one replaces it.
 *
 * The duplicate removes itself rather than "the first T on its object": when
 * two T sit on one object, the first is the live instance and must stay.
 *
 * Subclasses that need an early creation call (before the components that ask
 * for the instance) declare cExecutionOrder.
 */
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

namespace Rovan {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  /// The registered instance; tests false before the first and after its destruction.
  static const engine::Ref<T>& Instance() { return _instance; }

  void OnCreate() override {
    if (!_instance) {
      _instance.Reset(static_cast<T*>(this));
      if (dontDestroyOnLoad) GetRuntime().KeepAcrossSceneLoads(Owner());
      AwakeSingleton();
    } else {
      GetRuntime().Destroy(*this);
    }
  }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad);
  }

 protected:
  /// Runs once, in the creation call of the component that became the instance.
  virtual void AwakeSingleton() {}

 private:
  bool dontDestroyOnLoad = false;
  // Named without the leading capital underscore: such names are reserved in C++.
  static inline engine::Ref<T> _instance;
};

}  // namespace Rovan
