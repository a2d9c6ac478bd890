#pragma once
/*
 * Small builders for the shell's screens made in code (the loading screen):
 * anchored rectangles, coloured panels and labels, and the shell's palette.
 */
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace Rovan::shellui {

inline const engine::Color cBackdrop{0.03f, 0.04f, 0.08f, 1.0f};
inline const engine::Color cCard{0.07f, 0.1f, 0.18f, 1.0f};
inline const engine::Color cAmber{0.95f, 0.62f, 0.08f, 1.0f};
inline const engine::Color cSoftText{0.78f, 0.84f, 0.95f, 1.0f};
inline const engine::Color cDimText{0.55f, 0.6f, 0.7f, 1.0f};

/// A child with a layout rectangle: anchors in the parent, position and size in layout units.
engine::SceneObject& Rect(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin,
                          engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size);
engine::ui::Image& Panel(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin,
                         engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size,
                         engine::Color colour);
engine::ui::Label& Text(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size, std::string text,
                        float fontSize, engine::Color colour);

}  // namespace Rovan::shellui
