/*
 * Slides a drawer between two heights. Open and Close only set the target y, swap the buttons and
 * store the state; OnUpdate does the moving, one step per frame. OnStart has to come first: it
 * finds or adds the rectangle that OnUpdate moves and attaches the click handlers that OnDestroy
 * takes off.
 */
#include "game/ui/MobileButtonsPanel.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Rovan::UI {

bool MobileButtonsPanel::ButtonsPanelIsOpen() const { return GetRuntime().GetPrefs().GetInt(cOpenKey, 0) == 1; }

void MobileButtonsPanel::SetButtonsPanelIsOpen(bool open) { GetRuntime().GetPrefs().SetInt(cOpenKey, open ? 1 : 0); }

void MobileButtonsPanel::ShowButtons(bool open) {
  if (engine::ui::Button* b = mOpenButton.Live()) b->Owner().SetActive(!open);
  if (engine::ui::Button* b = mCloseButton.Live()) b->Owner().SetActive(open);
}

void MobileButtonsPanel::Open() {
  mTargetY = mOpenY;
  ShowButtons(true);
  SetButtonsPanelIsOpen(true);
}

void MobileButtonsPanel::Close() {
  mTargetY = mCloseY;
  ShowButtons(false);
  SetButtonsPanelIsOpen(false);
}

void MobileButtonsPanel::OnStart() {
  // Zero is accepted: clicks then still swap the buttons and store the state, but the drawer does
  // not move.
  if (!std::isfinite(mOpenCloseSpeed) || mOpenCloseSpeed < 0.0f) {
    engine::Log::Error("MobileButtonsPanel {0}: OpenCloseSpeed {1} must be zero or more units per second; using 1000",
                       Owner().Name(), mOpenCloseSpeed);
    mOpenCloseSpeed = 1000.0f;
  }
  ShowButtons(false);
  engine::ui::LayoutRect* rect = GetComponent<engine::ui::LayoutRect>();
  if (!rect) rect = &Owner().AddComponent<engine::ui::LayoutRect>();
  mRectTR.Reset(rect);
  rect->SetAnchoredY(mCloseY);
  mTargetY = mCloseY;
  if (engine::ui::Button* b = mOpenButton.Live()) b->OnClick().Add(this, &MobileButtonsPanel::Open);
  if (engine::ui::Button* b = mCloseButton.Live()) b->OnClick().Add(this, &MobileButtonsPanel::Close);
  // Writes target and position together. Calling Open here instead would leave the drawer at
  // mCloseY and make it slide.
  if (ButtonsPanelIsOpen()) {
    mTargetY = mOpenY;
    ShowButtons(true);
    rect->SetAnchoredY(mOpenY);
  }
}

void MobileButtonsPanel::OnUpdate() {
  engine::ui::LayoutRect* rect = mRectTR.Live();
  if (!rect) return;
  const float y = rect->AnchoredPosition().y;
  if (y != mTargetY) {
    // At 1000 units per second, a 0.016 s frame moves 16 units. MoveTowards stops exactly on the
    // target, so the inequality above turns false and the writes end.
    rect->SetAnchoredY(engine::math::MoveTowards(y, mTargetY, mOpenCloseSpeed * GetTime().Delta()));
  }
}

// Without this, a button that outlives the drawer would call into a destroyed object.
void MobileButtonsPanel::OnDestroy() {
  if (engine::ui::Button* b = mOpenButton.Get()) b->OnClick().RemoveAll(this);
  if (engine::ui::Button* b = mCloseButton.Get()) b->OnClick().RemoveAll(this);
}

}  // namespace Rovan::UI
