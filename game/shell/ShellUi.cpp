/*
 * Creates interface elements in code: Rect makes a child object in the parent's own scene and
 * places it, and Panel and Text build on it by adding one image or label component, which they
 * return for further changes.
 */
#include "game/shell/ShellUi.h"

#include "engine/core/Scene.h"
#include "engine/ui/LayoutRect.h"

namespace Rovan::shellui {

engine::SceneObject& Rect(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin,
                          engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject& o = parent.GetScene()->CreateObject(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  auto& r = o.AddComponent<engine::ui::LayoutRect>();
  r.SetAnchors(anchorMin, anchorMax);
  // The middle pivot makes position the rectangle's centre, not a corner: with both anchors at one
  // point, position (0, -40) and size (200, 50) cover y from -65 to -15 relative to that point.
  r.SetPivot(engine::Vector2(0.5f, 0.5f));
  r.SetAnchoredPosition(position);
  r.SetSizeDelta(size);
  return o;
}

engine::ui::Image& Panel(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin,
                         engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size,
                         engine::Color colour) {
  auto& image = Rect(parent, name, anchorMin, anchorMax, position, size).AddComponent<engine::ui::Image>();
  image.SetColor(colour);
  return image;
}

engine::ui::Label& Text(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size, std::string text,
                        float fontSize, engine::Color colour) {
  auto& label = Rect(parent, name, anchorMin, anchorMax, position, size).AddComponent<engine::ui::Label>();
  label.SetText(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(colour);
  label.SetAlignment(engine::TextAlign::Center);
  label.SetVerticalAlignment(engine::TextVerticalAlign::Middle);
  return label;
}

}  // namespace Rovan::shellui
