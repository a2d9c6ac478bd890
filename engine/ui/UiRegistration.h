#pragma once
/*
 * Registers the UI component types under the names data files use. The app
 * and tools call RegisterUiTypes() once at start-up, next to the other
 * modules' Register...Types().
 */
namespace engine::ui {

void RegisterUiTypes();

}  // namespace engine::ui
