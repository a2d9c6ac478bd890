/*
 * Switches the car models and tells listeners which index was asked for. The button methods change
 * the static currentCar first and hand it to SelectCar.
 */
#include "game/shell/CarSelection.h"

#include "engine/core/SceneObject.h"
#include "game/core/ActionExtentions.h"

void ActivateOnlyChild(engine::SceneObject& parent, int index) {
  const auto& children = parent.Children();
  // Deactivate first, so the chosen car is never active beside another one
  // while its creation calls run.
  for (size_t i = 0; i < children.size(); ++i)
    if (static_cast<int>(i) != index) children[i]->SetActive(false);
  // With 24 children, -1 or 24 fails this test after the loop has switched every child off.
  if (index >= 0 && index < static_cast<int>(children.size())) children[static_cast<size_t>(index)]->SetActive(true);
}

void CarSelection::OnCreate() { SelectCar(currentCar); }

void CarSelection::SelectCar(int index) {
  ActivateOnlyChild(Owner(), index);
  // Recorded before the event is raised, so a listener reading ShownIndex() gets the new index.
  mShown = index;
  ActionExtentions::SafeInvoke(mOnCarShown, index);
}

void CarSelection::rakamArttir() {
  currentCar += 1;
  if (currentCar >= cLastCar) currentCar = 0;
  SelectCar(currentCar);
}

void CarSelection::rakamAzalt() {
  currentCar -= 1;
  if (currentCar <= 0) currentCar = cLastCar;
  SelectCar(currentCar);
}

void CarSelection::ChangeCar(int change) {
  currentCar += change;
  SelectCar(currentCar);
}
