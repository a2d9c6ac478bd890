#pragma once
/*
 * The level's car activator: its children are the pre-placed player cars
 * (inactive in the scene file, tagged "Player"); in its creation call it
 * activates the one at CarSelection::currentCar and deactivates the others,
 * so the game controller's start call finds exactly the chosen car. An index
 * matching no child leaves all inactive (the controller then spawns its
 * first car template).
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class GMYeni : public engine::Behaviour {
 public:
  /// The CarSelection rule over this object's children.
  void SelectCar(int index);

  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }
};
