/*
 * Fills the car card's labels from parallel lists, once at creation and again whenever the picker
 * raises its event.
 */
#include "game/shell/CarInfo.h"

#include "engine/core/Format.h"

namespace Rovan {

void CarInfo::OnCreate() {
  if (CarSelection* picker = Picker.Live()) {
    picker->OnCarShown().Add(this, &CarInfo::Show);
    // The picker may have raised its event before this subscription; ShownIndex() is -1 until its
    // first SelectCar, so currentCar stands in.
    Show(picker->ShownIndex() >= 0 ? picker->ShownIndex() : CarSelection::currentCar);
  }
}

void CarInfo::OnDestroy() {
  if (CarSelection* picker = Picker.Live()) picker->OnCarShown().RemoveAll(this);
}

void CarInfo::Show(int index) {
  const bool known = index >= 0 && index < static_cast<int>(Names.size());
  if (auto* name = NameText.Live()) name->SetText(known ? Names[static_cast<size_t>(index)] : "No car");
  if (auto* figures = FiguresText.Live())
    figures->SetText(known && index < static_cast<int>(Figures.size()) ? Figures[static_cast<size_t>(index)] : "");
  if (auto* place = IndexText.Live())
    place->SetText(known ? engine::Format("{0} / {1}", index + 1, Names.size()) : engine::Format("{0}", index));
}

}  // namespace Rovan
