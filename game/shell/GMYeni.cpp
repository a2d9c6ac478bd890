/*
 * Applies the static car choice to this object's own children.
 */
#include "game/shell/GMYeni.h"

#include "engine/core/SceneObject.h"
#include "game/shell/CarSelection.h"

void GMYeni::OnCreate() { SelectCar(CarSelection::currentCar); }

void GMYeni::SelectCar(int index) { ActivateOnlyChild(Owner(), index); }
