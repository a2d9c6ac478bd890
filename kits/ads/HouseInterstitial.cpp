/*
 * Builds the ad overlay in code and runs its countdown. Create assembles the widgets under an
 * inactive root with the Rect, Panel and Text helpers, and the controller keeps references to the
 * three widgets that change later. While time is left, OnUpdate lowers mRemaining and Refresh
 * carries it to those widgets; after that, OnUpdate polls keys and gamepads instead. The button,
 * the keys and the pads all end in Close, which checks the countdown itself before it destroys the
 * root.
 */
#include "kits/ads/HouseInterstitial.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"

namespace engine::ads {

namespace {

/// A child rectangle: anchors (min, max) in the parent, offset and size in layout units.
SceneObject& Rect(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                  Vector2 size) {
  SceneObject& o = parent.GetScene()->CreateObject(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  auto& r = o.AddComponent<ui::LayoutRect>();
  r.SetAnchors(anchorMin, anchorMax);
  r.SetPivot(Vector2(0.5f, 0.5f));
  r.SetAnchoredPosition(position);
  // The size is relative to the anchor span: with equal anchors it is the size itself, with
  // stretched anchors it is added to the parent's extent, so zero fills the parent.
  r.SetSizeDelta(size);
  return o;
}

ui::Image& Panel(SceneObject& parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size,
                 Color colour) {
  SceneObject& o = Rect(parent, name, aMin, aMax, pos, size);
  auto& image = o.AddComponent<ui::Image>();
  image.SetColor(colour);
  return image;
}

ui::Label& Text(SceneObject& parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size,
                std::string text, float fontSize, Color colour, TextAlign align = TextAlign::Center) {
  SceneObject& o = Rect(parent, name, aMin, aMax, pos, size);
  auto& label = o.AddComponent<ui::Label>();
  label.SetText(std::move(text));
  label.SetFontSize(fontSize);
  label.SetColor(colour);
  label.SetAlignment(align);
  label.SetVerticalAlignment(TextVerticalAlign::Middle);
  return label;
}

const Vector2 cCentre(0.5f, 0.5f);

}  // namespace

HouseInterstitial& HouseInterstitial::Create(Runtime& runtime, bool testMode, float countdownSeconds) {
  SceneObject& root = runtime.PersistentScene().CreateObject(cObjectName);
  root.SetActive(false);  // built whole, then created and enabled at once
  auto& canvas = root.AddComponent<ui::Canvas>();
  canvas.SetSortOrder(cSortOrder);
  auto& scaler = root.AddComponent<ui::CanvasScaler>();
  scaler.SetMode(ui::ScaleMode::ScaleWithScreenSize);
  // Sizes below are in units of a 1920 x 1080 screen, so at 16:9 the 1400 x 760 card takes about
  // 73% of the width and 70% of the height.
  scaler.SetReferenceResolution(Vector2(1920.0f, 1080.0f));
  scaler.SetMatchWidthOrHeight(0.5f);

  // Backdrop: the whole screen, catching every pointer.
  Panel(root, "Backdrop", Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0), Color{0.02f, 0.03f, 0.06f, 0.97f});
  // The card: a dark blue panel with an amber band, like the game's menu.
  SceneObject& card =
      Panel(root, "Card", cCentre, cCentre, Vector2(0, 0), Vector2(1400, 760), Color{0.07f, 0.1f, 0.18f, 1.0f}).Owner();
  // Anchored to the card's top edge: 140 high with its centre 70 below the edge, the band ends
  // flush with the top.
  Panel(card, "Band", Vector2(0, 1), Vector2(1, 1), Vector2(0, -70), Vector2(0, 140), Color{0.95f, 0.62f, 0.08f, 1.0f});
  // Shares the band's centre; the width of -80 leaves 40 units free on both sides, 1400 - 80 =
  // 1320.
  Text(card, "Brand", Vector2(0, 1), Vector2(1, 1), Vector2(0, -70), Vector2(-80, 120), "ROVAN DRIVE", 96,
       Color{0.05f, 0.06f, 0.1f, 1.0f});
  Text(card, "Headline", cCentre, cCentre, Vector2(0, 150), Vector2(1300, 90), "The whole city is your test track",
       60, Color::cWhite);
  Text(card, "Line1", cCentre, cCentre, Vector2(0, 50), Vector2(1300, 60),
       "24 cars, traffic lights, pedestrians and rivals on every street", 38, Color{0.78f, 0.84f, 0.95f, 1.0f});
  Text(card, "Line2", cCentre, cCentre, Vector2(0, -10), Vector2(1300, 60),
       "Dents, flying wheels and broken glass: every crash is your own", 38, Color{0.78f, 0.84f, 0.95f, 1.0f});
  Text(card, "Note", cCentre, cCentre, Vector2(0, -110), Vector2(1300, 50),
       "An ad for this game, made by this game. Nothing is downloaded.", 30, Color{0.55f, 0.6f, 0.7f, 1.0f});
  if (testMode) {
    SceneObject& badge = Panel(card, "TestBadge", Vector2(0, 0), Vector2(0, 0), Vector2(150, 60), Vector2(220, 64),
                               Color{0.75f, 0.12f, 0.12f, 1.0f})
                             .Owner();
    Text(badge, "Caption", Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0), "TEST AD", 34, Color::cWhite);
  }

  // The controller is added before the countdown and the close button, because their references
  // are stored in it.
  auto& self = root.AddComponent<HouseInterstitial>();
  // Measured from the card's right edge, the countdown covers 640 to 320 and the close button 300
  // to 40, which leaves a gap of 20 between them.
  self.mCountdown = Text(card, "Countdown", Vector2(1, 0), Vector2(1, 0), Vector2(-480, 70), Vector2(320, 60), "", 34,
                         Color{0.78f, 0.84f, 0.95f, 1.0f});
  ui::Image& closeImage = Panel(card, "Close", Vector2(1, 0), Vector2(1, 0), Vector2(-170, 70), Vector2(260, 84),
                                Color{0.95f, 0.62f, 0.08f, 1.0f});
  auto& close = closeImage.Owner().AddComponent<ui::Button>();
  close.OnClick().Add([&self]() { self.Close(); }, &self);
  self.mClose = close;
  self.mCloseCaption = Text(closeImage.Owner(), "Caption", Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0),
                            "Close  X", 38, Color{0.05f, 0.06f, 0.1f, 1.0f});
  // A NaN, infinite or negative countdown becomes 0, so the overlay can be closed at once; an
  // infinite one would never run out.
  self.mRemaining = std::isfinite(countdownSeconds) && countdownSeconds > 0.0f ? countdownSeconds : 0.0f;
  // mShownSeconds starts at -1, so this first call writes the widgets even when the countdown is 0
  // and the button has to start enabled.
  self.Refresh();
  root.SetActive(true);
  return self;
}

void HouseInterstitial::OnUpdate() {
  if (mRemaining > 0.0f) {
    mRemaining -= GetRuntime().GetTime().UnscaledDelta();
    if (mRemaining < 0.0f) mRemaining = 0.0f;
    Refresh();
    // The frame that reaches zero still returns here, so Escape, Return and the pads first count
    // in the frame after it.
    return;
  }
  const Input& input = Input::Of(GetRuntime());
  bool close = input.GetKeyDown(KeyCode::Escape) || input.GetKeyDown(KeyCode::Return);
  for (int pad = 0; pad < input.GamepadCount() && !close; ++pad)
    close = input.GetGamepadButtonDown(pad, GamepadButton::A) || input.GetGamepadButtonDown(pad, GamepadButton::B);
  if (close) Close();
}

bool HouseInterstitial::Close() {
  // Needed although the button is disabled during the countdown, since Close is public and can be
  // called directly.
  if (!CanClose()) return false;
  Log::Info("Interstitial closed");
  GetRuntime().Destroy(Owner());
  return true;
}

void HouseInterstitial::Refresh() {
  // Rounding up keeps the label in step with CanClose: 4.2 shows 5 and 0.3 still shows 1, so 0 is
  // reached only when mRemaining is 0.
  const int seconds = static_cast<int>(std::ceil(mRemaining));
  // OnUpdate calls this every frame of the countdown, but the widgets are touched only when the
  // whole second changes.
  if (seconds == mShownSeconds) return;
  mShownSeconds = seconds;
  if (ui::Label* label = mCountdown.Live()) label->SetText(seconds > 0 ? Format("Close in {0}", seconds) : "");
  if (ui::Button* button = mClose.Live()) button->SetInteractable(seconds <= 0);
  if (ui::Label* caption = mCloseCaption.Live())
    caption->SetColor(seconds > 0 ? Color{0.05f, 0.06f, 0.1f, 0.4f} : Color{0.05f, 0.06f, 0.1f, 1.0f});
}

}  // namespace engine::ads
