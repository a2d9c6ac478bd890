/*
 * Keeps a chosen index into a list of options and builds the popup list from scene objects each
 * time it opens. Show creates one row per option, each with a DropdownItem that knows its index;
 * clicking a row passes that index to SetValue and then calls Hide, which destroys the list.
 * Changes to the value or the options go through Clamped and refresh the caption.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRect.h"

namespace engine::ui {

using namespace engine::math;
namespace {

const Color cListColor{0.12f, 0.12f, 0.14f, 0.95f};
const Color cItemColor{0.2f, 0.2f, 0.23f, 1.0f};
const Color cChosenColor{0.3f, 0.45f, 0.8f, 1.0f};

SceneObject& Child(SceneObject& parent, std::string name) {
  SceneObject& o = SceneObject::Create(std::move(name));
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  return o;
}

}  // namespace

// With three options, 7 becomes 2 and -1 becomes 0. An empty list gives 0, which is then not a
// usable index.
int Dropdown::Clamped(int value) const {
  const int last = static_cast<int>(mOptions.size()) - 1;
  return last < 0 ? 0 : Clamp(value, 0, last);
}

void Dropdown::SetValue(int value) {
  value = Clamped(value);
  // Compared after clamping, so asking for 9 when the last index 2 is already chosen notifies
  // nobody.
  if (value == mValue) return;
  mValue = value;
  // The value and caption are updated before the listeners run, so they see the new state.
  RefreshCaption();
  InvokeBindings(mOnValueChangedBindings, *this, "OnValueChanged", {mValue, std::nullopt});
  mOnValueChanged.Invoke(mValue);
}

void Dropdown::SetValueWithoutNotify(int value) {
  mValue = Clamped(value);
  RefreshCaption();
}

void Dropdown::SetOptions(std::vector<std::string> options) {
  mOptions = std::move(options);
  // A shorter list can move the value; this happens without notifying listeners.
  mValue = Clamped(mValue);
  RefreshCaption();
}

void Dropdown::SetCaption(Label* caption) {
  mCaption.Reset(caption);
  RefreshCaption();
}

void Dropdown::RefreshCaption() {
  // The size test covers the empty list, where the value is 0 but there is no text to read.
  if (Label* l = mCaption.Live()) l->SetText(mValue < static_cast<int>(mOptions.size()) ? mOptions[mValue] : "");
}

void Dropdown::OnCreate() {
  mValue = Clamped(mValue);
  RefreshCaption();
}

void Dropdown::OnDisable() { Hide(); }

void Dropdown::OnPointerClick(const PointerEvent&) {
  if (!mInteractable) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::Show() {
  if (IsExpanded() || !IsActiveAndEnabled()) return;
  const float rows = static_cast<float>(mOptions.size());
  SceneObject& list = Child(Owner(), "Dropdown List");
  auto& listRect = list.AddComponent<LayoutRect>();
  // Anchored to the bottom edge at full width with its pivot at the top, the list hangs below the
  // dropdown.
  listRect.SetAnchors(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f));
  listRect.SetPivot(Vector2(0.5f, 1.0f));
  listRect.SetSizeDelta(Vector2(0.0f, rows * mItemHeight));
  listRect.SetAnchoredPosition(Vector2(0.0f));
  list.AddComponent<Image>().SetColor(cListColor);
  for (size_t i = 0; i < mOptions.size(); ++i) {
    SceneObject& row = Child(list, "Item " + std::to_string(i));
    auto& rowRect = row.AddComponent<LayoutRect>();
    rowRect.SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    rowRect.SetPivot(Vector2(0.5f, 1.0f));
    rowRect.SetSizeDelta(Vector2(0.0f, mItemHeight));
    // Y points up, so rows step downwards: row 2 sits two item heights below the top of the list.
    rowRect.SetAnchoredPosition(Vector2(0.0f, -static_cast<float>(i) * mItemHeight));
    row.AddComponent<Image>().SetColor(static_cast<int>(i) == mValue ? cChosenColor : cItemColor);
    auto& item = row.AddComponent<DropdownItem>();
    item.mDropdown.Reset(this);
    item.mIndex = static_cast<int>(i);
    SceneObject& text = Child(row, "Label");
    auto& textRect = text.AddComponent<LayoutRect>();
    textRect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    textRect.SetSizeDelta(Vector2(0.0f));
    auto& label = text.AddComponent<Label>();
    label.SetText(mOptions[i]);
    label.SetFontSize(mItemHeight * 0.6f);
    if (Label* caption = mCaption.Live()) label.SetColor(caption->GetColor());
  }
  mList.Reset(&list);
}

void Dropdown::Hide() {
  if (SceneObject* list = mList.Live(); list && !list->IsDestroyRequested()) {
    // Deactivated first so that the canvas, which skips inactive objects, stops drawing and
    // hitting the rows at once.
    list->SetActive(false);
    GetRuntime().Destroy(*list);
  }
  mList.Reset();
}

void DropdownItem::OnPointerClick(const PointerEvent&) {
  Dropdown* d = mDropdown.Live();
  if (!d) return;
  d->SetValue(mIndex);
  // Comes last because it requests destruction of the list that this row belongs to.
  d->Hide();
}

}  // namespace engine::ui
