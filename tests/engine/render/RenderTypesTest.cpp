/*
 * Checks how PropertyOverrides combine with a MaterialData when a colour is looked up: an emission
 * override can replace the lamp colour but cannot switch emission on, while a base colour override
 * counts once its own flag is set.
 */
#include "engine/render/RenderTypes.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MaterialEmission, ShowsOnlyWhileTheKeywordIsOn) {
  struct Case {
    const char* name;
    bool keyword;
    bool overrideColour;
    Vector3 expected;
  };
  const Color lamp{1.0f, 0.4f, 0.1f, 1.0f};
  const Color faded{0.25f, 0.1f, 0.025f, 1.0f};
  const Case cases[] = {
      {"keyword off", false, false, Vector3(0.0f)},
      {"keyword on", true, false, Vector3(1.0f, 0.4f, 0.1f)},
      {"override with keyword off stays dark", false, true, Vector3(0.0f)},
      {"override with keyword on replaces the colour", true, true, Vector3(0.25f, 0.1f, 0.025f)},
  };
  for (const Case& c : cases) {
    MaterialData m;
    m.emissionColor = lamp;
    m.emissionEnabled = c.keyword;
    PropertyOverrides o;
    o.hasEmissionColor = c.overrideColour;
    // The colour is filled in even when the flag is off, so a lookup that ignored hasEmissionColor
    // would fail the second case.
    o.emissionColor = faded;
    EXPECT_EQ(EffectiveEmission(m, &o), c.expected) << c.name;
  }
}

TEST(MaterialEmission, BaseColourOverrideLeavesTheMaterialAlone) {
  MaterialData m;
  m.color = Color::cRed;
  PropertyOverrides o;
  EXPECT_EQ(EffectiveColor(m, &o), Color::cRed);
  o.hasColor = true;
  o.color = Color::cBlue;
  EXPECT_EQ(EffectiveColor(m, &o), Color::cBlue);
  EXPECT_EQ(m.color, Color::cRed);
}

}  // namespace
}  // namespace engine
