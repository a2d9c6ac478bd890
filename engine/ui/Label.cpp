/*
 * Places text by choosing an anchor point in the label's rectangle and handing the font a model
 * matrix moved to that point. Overlay and world canvases share this path and differ only in batch
 * and base matrix.
 */
#include "engine/ui/Label.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutRect.h"

namespace engine::ui {

// Zero is accepted; a rejected size leaves the previous one in place.
void Label::SetFontSize(float size) {
  if (!std::isfinite(size) || size < 0.0f) {
    Log::Error("UI: {0}: font size {1} rejected", Owner().Name(), size);
    return;
  }
  mFontSize = size;
}

TextStyle Label::Style() const {
  TextStyle s;
  s.size = mFontSize;
  s.color = DrawColor();
  s.align = mAlign;
  s.verticalAlign = mVerticalAlign;
  s.lineSpacing = mLineSpacing;
  return s;
}

void Label::Emit(const UiDrawContext& ctx, bool worldSpace) {
  QuadBatch* batch = worldSpace ? ctx.world : ctx.screen;
  if (!batch || !ctx.font || !ctx.font->IsLoaded() || mText.empty()) return;
  const Vector4 r = Rect().LocalRect();
  const float x = mAlign == TextAlign::Left ? r.x : (mAlign == TextAlign::Right ? r.z : 0.5f * (r.x + r.z));
  const float y = mVerticalAlign == TextVerticalAlign::Top
                      ? r.w
                      : (mVerticalAlign == TextVerticalAlign::Bottom ? r.y : 0.5f * (r.y + r.w));
  const Matrix4 base = worldSpace ? GetTransform().LocalToWorldMatrix() : ScreenMatrix();
  // The offset is applied in the label's own space, so it turns and scales with the element. Left
  // and Top in a centred 100 by 40 rectangle give (-50, 20).
  const Matrix4 model = glm::translate(base, Vector3(x, y, 0.0f));
  ctx.font->DrawWorld(*batch, mText, Style(), model);
}

}  // namespace engine::ui
