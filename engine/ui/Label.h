#pragma once
/*
 * A text label inside its rectangle: speed readouts, gear letters, button
 * captions, setting names. Drawn with the renderer's font; the size is in
 * layout units, so labels scale with the canvas. The alignment picks the
 * anchor point inside the rectangle (left/centre/right, top/middle/bottom)
 * and the text is laid out around it; long text is not wrapped or clipped.
 *
 * Labels are not ray-cast targets unless asked: a caption over a button
 * should not decide what the pointer is over.
 */
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {
template <>
struct EnumNames<TextAlign> {
  static constexpr std::string_view cNames[] = {"Left", "Center", "Right"};
  static constexpr std::span<const std::string_view> names{cNames};
};
template <>
struct EnumNames<TextVerticalAlign> {
  static constexpr std::string_view cNames[] = {"Top", "Middle", "Bottom"};
  static constexpr std::span<const std::string_view> names{cNames};
};
}  // namespace engine

namespace engine::ui {

class Label : public Graphic {
 public:
  Label() { mRaycastTarget = false; }

  const std::string& Text() const { return mText; }
  void SetText(std::string text) { mText = std::move(text); }

  float FontSize() const { return mFontSize; }
  /// Line height basis in layout units; non-finite or negative values are rejected.
  void SetFontSize(float size);
  TextAlign Alignment() const { return mAlign; }
  void SetAlignment(TextAlign a) { mAlign = a; }
  TextVerticalAlign VerticalAlignment() const { return mVerticalAlign; }
  void SetVerticalAlignment(TextVerticalAlign a) { mVerticalAlign = a; }

  /// The style handed to the font (colour includes the tint).
  TextStyle Style() const;

  void Emit(const UiDrawContext& ctx, bool worldSpace) override;

  template <class B>
  static void Reflect(B& b) {
    Graphic::Reflect(b);
    b.Field("Text", &Label::mText);
    b.Field("FontSize", &Label::mFontSize);
    b.Field("Alignment", &Label::mAlign);
    b.Field("VerticalAlignment", &Label::mVerticalAlign);
    b.Field("LineSpacing", &Label::mLineSpacing);
  }

 private:
  std::string mText;
  float mFontSize = 24.0f;
  TextAlign mAlign = TextAlign::Center;
  TextVerticalAlign mVerticalAlign = TextVerticalAlign::Middle;
  float mLineSpacing = 1.0f;
};

}  // namespace engine::ui
