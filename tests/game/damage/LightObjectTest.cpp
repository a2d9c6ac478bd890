// The lamps of the generated cars: a hard lamp swaps its lens material and
// its beam at once, a soft lamp keeps the lit lens and fades its emission,
// and a dead lamp never lights again; the lamp's animator follows it through
// its lit, dark and broken states. Frames are one fixed step (0.02 s).
#include <gtest/gtest.h>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "engine/render/RenderTypes.h"
#include "game/damage/LightObject.h"

namespace rovan_test {
namespace {

using Rovan::LightObject;

class LightObjectTest : public CarTest {
 protected:
  LightObjectTest() { RegisterGameDataTypes(); }

  LightObject& Lamp(const std::string& path, bool soft = false) {
    Rovan::CarController& car = Car("Hatchback");
    engine::Transform* t = car.GetTransform().Find(path);
    auto* lamp = t ? t->Owner().GetComponent<LightObject>() : nullptr;
    if (!lamp) throw std::runtime_error("no lamp " + path);
    lamp->IsSoftSwitch = soft;
    // A soft lamp fades its emission itself; the generated lamp's animator,
    // which eases a hard lamp's emission in, would write the same override.
    if (soft) lamp->LightsAnimator()->SetEnabled(false);
    Step();  // start: the car's lighting prepares its soft lamps
    return *lamp;
  }
  static engine::MeshRenderer& RendererOf(LightObject& lamp) { return *lamp.GetComponent<engine::MeshRenderer>(); }
  static bool Glows(LightObject& lamp) {
    return RendererOf(lamp).SharedMaterial()->IsKeywordEnabled(engine::cEmissionKeyword);
  }
  /// Red channel of the soft lamp's emission override: white x Intensity (2) when fully lit.
  static float Emission(LightObject& lamp) {
    const engine::PropertyOverrides& o = RendererOf(lamp).GetPropertyOverrides();
    return o.hasEmissionColor ? o.emissionColor.r : -1.0f;
  }
};

TEST_F(LightObjectTest, AHardLampSwitchesAtOnceAndOnlyOnAChange) {
  LightObject& lamp = Lamp("HeadLamp_L");
  engine::Material* dark = RendererOf(lamp).SharedMaterial();
  EXPECT_FALSE(lamp.LightIsOn());
  EXPECT_FALSE(Glows(lamp));
  lamp.Switch(true, false);
  EXPECT_TRUE(lamp.LightIsOn() && Glows(lamp));
  EXPECT_TRUE(lamp.LightGO->Owner().ActiveInHierarchy());
  lamp.LightGO->Owner().SetActive(false);  // so a second switch would show
  lamp.Switch(true, false);
  EXPECT_FALSE(lamp.LightGO->Owner().ActiveInHierarchy()) << "switching on twice does nothing the second time";
  lamp.Switch();
  EXPECT_FALSE(lamp.LightIsOn());
  EXPECT_EQ(RendererOf(lamp).SharedMaterial(), dark) << "the unlit lens is back";

  lamp.Kill();
  lamp.Switch(true, true);
  lamp.Switch();
  EXPECT_FALSE(lamp.LightIsOn() || Glows(lamp) || lamp.LightGO->Owner().ActiveInHierarchy()) << "dead: dark for good";
}

TEST_F(LightObjectTest, TheLampsAnimatorFollowsItsSwitchesAndItsDeath) {
  LightObject& lamp = Lamp("HeadLamp_L");
  engine::Animator* animator = lamp.LightsAnimator();
  ASSERT_NE(animator, nullptr) << "the generated lamps carry one";
  EXPECT_TRUE(animator->IsInState("Off"));
  lamp.Switch(true, false);
  EXPECT_TRUE(animator->GetBool("LightIsOn"));
  Step();
  EXPECT_TRUE(animator->IsInState("On"));
  EXPECT_TRUE(Glows(lamp)) << "the lit lens at once";
  EXPECT_GT(Emission(lamp), 0.5f) << "its glow easing in";
  EXPECT_LT(Emission(lamp), 3.5f);
  Step(5);
  EXPECT_FLOAT_EQ(Emission(lamp), 4.0f) << "then the lit material's own emission";
  lamp.Switch(false, false);
  Step();
  EXPECT_TRUE(animator->IsInState("Off"));
  EXPECT_FALSE(Glows(lamp));
  EXPECT_FALSE(RendererOf(lamp).GetPropertyOverrides().hasEmissionColor) << "off, the lens alone decides";

  lamp.Switch(true, false);
  Step();
  ASSERT_TRUE(animator->IsInTransition());
  lamp.Kill();  // while the glow still eases in
  EXPECT_TRUE(animator->GetBool("IsBroken"));
  Step();
  EXPECT_TRUE(animator->IsInState("Broken")) << "breaking cuts into the easing";
  EXPECT_FALSE(RendererOf(lamp).GetPropertyOverrides().hasEmissionColor) << "no glow left";
  lamp.Switch(true, false);
  Step(5);
  EXPECT_TRUE(animator->IsInState("Broken")) << "broken for good";
}

TEST_F(LightObjectTest, ASoftLampFadesInAndOutAndAnOffCancelsTheFadeIn) {
  LightObject& lamp = Lamp("BrakeLamp_L", true);
  EXPECT_TRUE(Glows(lamp)) << "a soft lamp always shows its lit lens";
  EXPECT_FLOAT_EQ(Emission(lamp), 0.0f) << "and holds it dark";
  // On at speed 10: 0.1 s, five frames.
  lamp.Switch(true, false);
  Step(2);
  EXPECT_GT(Emission(lamp), 0.3f);
  EXPECT_LT(Emission(lamp), 1.9f);
  Step(4);
  EXPECT_FLOAT_EQ(Emission(lamp), 2.0f);
  // Off at speed 2: 0.5 s. Then on, and off again 0.05 s later: out from white.
  lamp.Switch(false, false);
  Step(10);
  // The start colour is set at the switch, then 2 x 0.02 s per frame: 0.4 of the way after ten frames.
  EXPECT_NEAR(Emission(lamp), 2.0f * (1.0f - 0.4f), 0.01f);
  Step(20);
  EXPECT_FLOAT_EQ(Emission(lamp), 0.0f);
  lamp.Switch(true, false);
  Step(2);
  lamp.Switch(false, false);
  EXPECT_FALSE(lamp.LightIsOn());
  EXPECT_GT(Emission(lamp), 1.9f) << "the fade out starts from white";
  Step(30);
  EXPECT_FLOAT_EQ(Emission(lamp), 0.0f);
  // A forced switch jumps to the end colour.
  lamp.Switch(true, true);
  EXPECT_FLOAT_EQ(Emission(lamp), 2.0f);
}

}  // namespace
}  // namespace rovan_test
