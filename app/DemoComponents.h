#pragma once
/*
 * Small components of the demo scene: they exercise objects, templates,
 * sequences and persistent settings so that a headless run shows the engine
 * at work in its log.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace rovan_demo {

/// Counts the runs of the game in the persistent settings ("DemoRunCount").
class RunCounter : public engine::Behaviour {
 public:
  void OnStart() override;
};

/// Spawns `Count` copies of a template, one every `Interval` seconds of game time.
class Spawner : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Template;
  float Interval = 0.5f;  ///< Seconds between spawns (scaled game time).
  int Count = 3;
  void OnStart() override;
  template <class B> static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Template", &Spawner::Template).Field("Interval", &Spawner::Interval).Field("Count", &Spawner::Count);
  }

 private:
  engine::Sequence SpawnAll();
};

/// Destroys its object after `Seconds` of game time.
class Lifetime : public engine::Behaviour {
 public:
  float Seconds = 1.0f;
  void OnStart() override;
  void OnDestroy() override;
  template <class B> static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Seconds", &Lifetime::Seconds);
  }

 private:
  engine::Sequence Expire();
};

/// Turns its object about its up axis.
class Spinner : public engine::Behaviour {
 public:
  float DegreesPerSecond = 90.0f;
  void OnUpdate() override;
  template <class B> static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("DegreesPerSecond", &Spinner::DegreesPerSecond);
  }
};

void RegisterDemoTypes();

}  // namespace rovan_demo
