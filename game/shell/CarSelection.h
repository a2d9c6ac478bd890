#pragma once
/*
 * The menu's car picker: the children of its object are the car models, one
 * shown at a time, and the chosen car index lives in a static that survives
 * scene loads (the level's GMYeni reads it).
 *
 * Next and previous wrap by two different rules, kept as the game has always
 * had them: next sends 23 or more to 0, previous sends 0 or less to 23. With
 * 24 models (indices 0-23) every index either rule reaches shows a car; the
 * previous button never lands on 0 (from 1 it goes to 23).
 *
 * When created the picker shows the chosen car (currentCar), not model 0: a
 * menu entered again after a drive shows the car that Play will start with.
 * currentCar itself is only changed by the buttons.
 *
 * ChangeCar adds without any wrap; an index that matches no child shows no
 * model, and the level then falls back to its game controller's first car.
 */
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace engine {
class SceneObject;
}

class CarSelection : public engine::Behaviour {
 public:
  /// Highest index the wrap rules use (24 models: 0..23).
  static constexpr int cLastCar = 23;

  /// The chosen car, for the whole run of the application (not persisted).
  static inline int currentCar = 0;

  /// Activates the child at `index` among the picker's children and
  /// deactivates every other; an index matching no child leaves all inactive.
  void SelectCar(int index);
  /// Next car: +1, and 23 or more becomes 0.
  void rakamArttir();
  /// Previous car: -1, and 0 or less becomes 23.
  void rakamAzalt();
  /// currentCar += change, no wrap.
  void ChangeCar(int change);

  /// Index of the child shown last (-1 before the first SelectCar).
  int ShownIndex() const { return mShown; }
  /// Raised after every SelectCar with the index it was given.
  engine::Event<int>& OnCarShown() { return mOnCarShown; }

  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }

 private:
  int mShown = -1;
  engine::Event<int> mOnCarShown;
};

/// Activates the child at `index` of `parent`, deactivating the others (shared with GMYeni).
void ActivateOnlyChild(engine::SceneObject& parent, int index);
