/*
 * Pairs each UI component class with the string TypeRegistry stores it under. The string is
 * separate from the C++ identifier, so a class can be renamed while its string, and the data
 * naming it, stays the same.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/core/ComponentType.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/Slider.h"

namespace engine::ui {

void RegisterUiTypes() {
  TypeRegistry::Register<Canvas>("Canvas");
  TypeRegistry::Register<CanvasScaler>("CanvasScaler");
  TypeRegistry::Register<LayoutRect>("LayoutRect");
  TypeRegistry::Register<Image>("Image");
  TypeRegistry::Register<Label>("Label");
  TypeRegistry::Register<Button>("Button");
  TypeRegistry::Register<Dropdown>("Dropdown");
  TypeRegistry::Register<Slider>("Slider");
}

}  // namespace engine::ui
