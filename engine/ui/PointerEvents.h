#pragma once
/*
 * Pointer input as the UI sees it, and the handler interfaces components
 * implement to hear it.
 *
 * PointerSample is the per-frame feed into the EventSystem: the platform
 * input module (or a test) reports every finger that is down, or has just
 * lifted, and the mouse. Positions are screen pixels with the origin at the
 * bottom-left, y up: the same space as an overlay canvas's world positions.
 *
 * A component takes part in routing by also deriving from one or more of the
 * handler interfaces below; the EventSystem finds them with dynamic_cast and
 * calls them only while the component is enabled on an active object.
 */
#include "engine/core/Math.h"

namespace engine::ui {

/// The mouse's pointer id; fingers use their platform ids (0 and up).
inline constexpr int cMousePointerId = -1;

/// One pointer's state this frame.
struct PointerSample {
  int id = cMousePointerId;  ///< cMousePointerId for the mouse, else the finger id (>= 0).
  Vector2 position{0.0f};    ///< Pixels, origin bottom-left, y up.
  bool pressed = false;      ///< Finger touching / left mouse button held.
};

/// What a handler is told about the pointer that caused the call.
struct PointerEvent {
  int pointerId = cMousePointerId;
  Vector2 position{0.0f};       ///< Pixels, origin bottom-left.
  Vector2 delta{0.0f};          ///< Movement since the previous frame's sample (pixels).
  Vector2 pressPosition{0.0f};  ///< Where the pointer went down (pixels).
  bool IsTouch() const { return pointerId >= 0; }
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEvent& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEvent& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace engine::ui
