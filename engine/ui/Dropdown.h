#pragma once
/*
 * A drop-down list: an authored list of option texts and the chosen index.
 *
 * Setting the value by code to a different index raises the change listeners
 * exactly as a user's choice does, so code that resets one list from another
 * list's listener chains through both; SetValueWithoutNotify does not.
 * Values are clamped to the options (0 with no options).
 *
 * A click on the drop-down opens a generated list below it (a child object
 * "Dropdown List" with one item per option, the chosen one highlighted); a
 * click on an item chooses it and closes the list, a second click on the
 * drop-down closes it unchanged. The list is a child of the drop-down, so it
 * draws over the drop-down's own children but under later siblings: keep
 * drop-downs late in their parent.
 */
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Dropdown : public Behaviour, public PointerClickHandler {
 public:
  int Value() const { return mValue; }
  /// Clamps, and raises OnValueChanged when the index changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  Event<int>& OnValueChanged() { return mOnValueChanged; }
  /// Calls authored in the data ("OnValueChanged"), run before the listeners.
  std::vector<EventBinding>& OnValueChangedBindings() { return mOnValueChangedBindings; }

  const std::vector<std::string>& Options() const { return mOptions; }
  /// Replaces the options; the value is clamped into them without notifying.
  void SetOptions(std::vector<std::string> options);

  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool on) { mInteractable = on; }
  /// The label that shows the chosen option (may be null).
  void SetCaption(Label* caption);

  bool IsExpanded() const { return static_cast<bool>(mList); }
  void Show();
  void Hide();

  void OnPointerClick(const PointerEvent& e) override;
  void OnCreate() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Options", &Dropdown::mOptions);
    b.Field("Value", &Dropdown::mValue);
    b.Field("Interactable", &Dropdown::mInteractable);
    b.Field("OnValueChanged", &Dropdown::mOnValueChangedBindings);
    b.Field("CaptionText", &Dropdown::mCaption);
    b.Field("ItemHeight", &Dropdown::mItemHeight);
  }

 private:
  friend class DropdownItem;
  int Clamped(int value) const;
  void RefreshCaption();

  std::vector<std::string> mOptions;
  int mValue = 0;
  bool mInteractable = true;
  Ref<Label> mCaption;
  float mItemHeight = 40.0f;  ///< Layout units per list row.
  Ref<SceneObject> mList;
  Event<int> mOnValueChanged;
  std::vector<EventBinding> mOnValueChangedBindings;
};

/// One row of an open drop-down list (made by Dropdown::Show).
class DropdownItem : public Behaviour, public PointerClickHandler {
 public:
  void OnPointerClick(const PointerEvent& e) override;

 private:
  friend class Dropdown;
  Ref<Dropdown> mDropdown;
  int mIndex = 0;
};

}  // namespace engine::ui
