#pragma once
// A runtime with an overlay canvas (one layout unit per pixel on 800 x 600),
// element builders, a recorder of every pointer call, and fingers and a mouse
// that are fed to the event system frame by frame like platform input.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui::test {

/// Logs "<object>:<call>" for every pointer call it hears.
class PointerRecorder : public Behaviour,
                        public PointerEnterHandler,
                        public PointerExitHandler,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerEnter(const PointerEvent&) override { Note("Enter"); }
  void OnPointerExit(const PointerEvent&) override { Note("Exit"); }
  void OnPointerDown(const PointerEvent&) override { Note("Down"); }
  void OnPointerUp(const PointerEvent&) override { Note("Up"); }
  void OnPointerClick(const PointerEvent&) override { Note("Click"); }

 private:
  void Note(const char* what) {
    if (log) log->push_back(Owner().Name() + ":" + what);
  }
};

class UiTest : public ::testing::Test {
 protected:
  static constexpr int cWidth = 800;
  static constexpr int cHeight = 600;

  UiTest() {
    es.SetScreenSize(cWidth, cHeight);
    canvasObject.AddComponent<Canvas>();
  }

  /// An image with its bottom-left corner at `pos` (pixels from the parent's bottom-left).
  SceneObject& Box(const std::string& name, Vector2 pos, Vector2 size, SceneObject* parent = nullptr) {
    SceneObject& o = rt.ActiveScene().CreateObject(name);
    o.GetTransform().SetParent(&(parent ? *parent : canvasObject).GetTransform(), false);
    auto& rect = o.AddComponent<LayoutRect>();
    rect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
    rect.SetPivot(Vector2(0.0f));
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(pos);
    o.AddComponent<Image>();
    return o;
  }
  PointerRecorder& Record(SceneObject& o) {
    auto& r = o.AddComponent<PointerRecorder>();
    r.log = &log;
    return r;
  }

  // --- Input, one frame per call to Frame() ---
  void Down(int finger, Vector2 p) { fingers[finger] = p; }
  void Move(int finger, Vector2 p) { fingers[finger] = p; }
  void Lift(int finger) {
    lifts.push_back(PointerSample{finger, fingers[finger], false});
    fingers.erase(finger);
  }
  void Mouse(Vector2 p, bool pressed) { mouse = PointerSample{cMousePointerId, p, pressed}; }
  /// Feeds every held finger, the lifts and the mouse, runs one frame and returns what was logged.
  std::vector<std::string> Frame() {
    log.clear();
    for (const auto& [id, p] : fingers) es.FeedPointer(PointerSample{id, p, true});
    for (const auto& s : lifts) es.FeedPointer(s);
    lifts.clear();
    if (mouse) es.FeedPointer(*mouse);
    mouse.reset();
    rt.RunFrame(1.0f / 60.0f);
    return log;
  }

  Runtime rt;
  EventSystem& es = EventSystem::Of(rt);
  SceneObject& canvasObject = rt.ActiveScene().CreateObject("Canvas");
  std::vector<std::string> log;
  std::map<int, Vector2> fingers;
  std::vector<PointerSample> lifts;
  std::optional<PointerSample> mouse;
};

using Calls = std::vector<std::string>;

}  // namespace engine::ui::test
