// The lamp heads: lighting through the glass instance's emission keyword and
// glow texture, per-head glass copies, reports on every green and arrow
// switch but never on a blink, red lit before the head's creation step, and
// lamps without a renderer or glass slot that stay dark without crashing.
#include <vector>

#include "TrafficFixture.h"
#include "engine/render/components/Shader.h"

namespace rovan_test {
namespace {

using Rovan::ViewPeopleSemaphore;

class LampHeadTest : public TrafficTest {};

TEST_F(LampHeadTest, LightingSetsKeywordAndGlowOnTheHeadsOwnGlass) {
  CarHead& a = Car("A");
  CarHead& b = Car("B");
  auto& glow = rt.Assets().Create<engine::Texture>();
  a.greenG = &glow;
  a.ChangeGreen(true);
  EXPECT_EQ(Show(a), "--G-");
  EXPECT_EQ(Show(b), "----") << "each head has its own glass copy";
  EXPECT_FALSE(glass->IsKeywordEnabled(engine::cEmissionKeyword)) << "the shared glass asset is untouched";
  EXPECT_NE(a.greenMat.Live(), glass);
  EXPECT_EQ(a.greenMat.Live(), a.mshG->SharedMaterials()[1].Live());
  EXPECT_EQ(a.greenMat->GetTexture(engine::shader_ids::cEmissionMap).Live(), &glow);
  a.ChangeGreenEmission(false);
  EXPECT_EQ(Show(a), "----");
  a.ChangeGreenEmission(true);
  EXPECT_EQ(Show(a), "--G-");
  a.ChangeYellow(true);
  a.ChangeArrow(true);
  a.ChangeRed(true);
  EXPECT_EQ(Show(a), "RYGA");
}

TEST_F(LampHeadTest, SwitchesReportEveryTimeButBlinksNever) {
  CarHead& car = Car("Car");
  ViewPeopleSemaphore& people = People("People");
  std::vector<int> green, arrow, walk;  // 1 on, 0 off
  car.OnCarGreenChanged.Add([&](bool on) { green.push_back(on); });
  car.OnArrowChanged.Add([&](bool on) { arrow.push_back(on); });
  people.OnPeopleGreenChanged.Add([&](bool on) { walk.push_back(on); });
  car.ChangeGreen(true);
  car.ChangeGreenEmission(false);
  car.ChangeGreenEmission(true);
  car.ChangeGreen(true);  // the same value again is reported again
  car.ChangeGreen(false);
  car.ChangeArrow(true);
  car.ChangeArrowEmission(false);
  car.ChangeArrow(false);
  car.ChangeRed(true);
  car.ChangeYellow(true);
  people.ChangeGreen(true);
  people.ChangeGreenEmission(false);
  people.ChangeGreen(false);
  EXPECT_EQ(green, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(arrow, (std::vector<int>{1, 0}));
  EXPECT_EQ(walk, (std::vector<int>{1, 0}));
}

TEST_F(LampHeadTest, RedLightsBeforeTheHeadIsCreated) {
  CarHead& head = Car("Late", false);
  ASSERT_FALSE(head.redMat) << "not created yet";
  head.ChangeRed(true);
  EXPECT_TRUE(Lit(head.mshR));
  head.Owner().SetActive(true);
  EXPECT_TRUE(Lit(head.mshR)) << "creation keeps the glass it already took";
  EXPECT_EQ(head.redMat.Live(), head.mshR->SharedMaterials()[1].Live());
}

// Two heads authored with the same shared material in their green (and
// yellow) field: each takes its own copy of slot 1 at creation, so lighting
// one leaves the other and the shared material dark.
TEST_F(LampHeadTest, AnAuthoredSharedMaterialIsReplacedByTheHeadsOwnCopyAtCreation) {
  auto& shared = rt.Assets().Create<engine::Material>();
  CarHead* heads[2];
  for (int i = 0; i < 2; ++i) {
    CarHead& h = Car(i ? "B" : "A", false);
    h.greenMat = &shared;
    h.yellowMat = &shared;
    h.Owner().SetActive(true);
    heads[i] = &h;
  }
  for (CarHead* h : heads) {
    EXPECT_EQ(h->greenMat.Live(), h->mshG->SharedMaterials()[1].Live());
    EXPECT_EQ(h->yellowMat.Live(), h->mshY->SharedMaterials()[1].Live());
  }
  heads[0]->ChangeGreen(true);
  heads[0]->ChangeYellow(true);
  EXPECT_EQ(Show(*heads[0]), "-YG-");
  EXPECT_EQ(Show(*heads[1]), "----");
  EXPECT_FALSE(shared.IsKeywordEnabled(engine::cEmissionKeyword));
}

TEST_F(LampHeadTest, ALampWithoutRendererOrGlassSlotStaysDark) {
  engine::SceneObject& o = Object("Broken");
  o.SetActive(false);
  CarHead& h = o.AddComponent<CarHead>();
  h.mshG = &LampRenderer(o, "G");
  auto& oneSlot = Object("Y", &o).AddComponent<engine::MeshRenderer>();
  oneSlot.SetSharedMaterials({engine::Ref<engine::Material>(body)});
  h.mshY = &oneSlot;  // red and arrow have no renderer at all
  o.SetActive(true);
  int reports = 0;
  h.OnCarGreenChanged.Add([&](bool) { ++reports; });
  for (bool on : {true, false, true}) {
    h.ChangeRed(on);
    h.ChangeYellow(on);
    h.ChangeArrow(on);
    h.ChangeArrowEmission(on);
    h.ChangeGreen(on);
  }
  EXPECT_TRUE(Lit(h.mshG)) << "the good lamp still works";
  EXPECT_FALSE(body->IsKeywordEnabled(engine::cEmissionKeyword));
  EXPECT_EQ(reports, 3);
}

}  // namespace
}  // namespace rovan_test
