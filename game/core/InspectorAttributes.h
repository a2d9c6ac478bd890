#pragma once
/*
 * Editor-only field annotations: they group and hide fields in the inspector
 * and have no effect at run time. Kept as plain records so that authoring
 * tools can attach them to field descriptions.
 */
#include <string>

namespace Rovan {

/// Puts the field into a collapsible group.
struct FoldoutAttribute {
  std::string Name;
  bool Foldout = false;
};

/// Hides the field while the named bool field equals HideInInspector.
struct HideInInspectorIf {
  std::string PropertyToCheck;
  bool HideInInspector = true;
};

/// Shows the field only while the named bool field is true.
struct ShowInInspectorIf : HideInInspectorIf {
  explicit ShowInInspectorIf(std::string propertyToCheck = {}) {
    PropertyToCheck = std::move(propertyToCheck);
    HideInInspector = false;
  }
};

}  // namespace Rovan
