// Car choice: the two wrap rules of the picker, one model shown at a time, and
// the chosen index carried from the menu scene to the level's GMYeni through
// real scene loads.
#include "ShellFixture.h"
#include "game/shell/GMYeni.h"

namespace rovan_test {
namespace {

class CarSelectionTest : public ShellTest {
 protected:
  /// A picker (or activator) with `count` children named "0".."count-1", inactive as authored.
  template <class T>
  static T& Holder(engine::Scene& scene, const char* name, int count, const char* tag = nullptr) {
    engine::SceneObject& o = scene.CreateObject(name);
    for (int i = 0; i < count; ++i) {
      engine::SceneObject& c = Child(o, std::to_string(i), false);
      if (tag) c.SetTag(tag);
    }
    return o.AddComponent<T>();
  }
};

TEST_F(CarSelectionTest, NextAndPreviousWrapByTheirOwnRules) {
  struct Case {
    int from;
    char op;  // '+' next, '-' previous, 'c' ChangeCar(+3)
    int to;
  };
  const Case cases[] = {
      {0, '+', 1},  {21, '+', 22}, {22, '+', 0},  {23, '+', 0},  {40, '+', 0},   // 23 or more becomes 0
      {2, '-', 1},  {1, '-', 23},  {0, '-', 23},  {23, '-', 22}, {-5, '-', 23},  // 0 or less becomes 23
      {22, 'c', 25}, {-4, 'c', -1},                                               // no wrap at all
  };
  CarSelection& picker = Holder<CarSelection>(rt.ActiveScene(), "Picker", 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.op);
    CarSelection::currentCar = c.from;
    if (c.op == '+') picker.rakamArttir();
    else if (c.op == '-') picker.rakamAzalt();
    else picker.ChangeCar(3);
    EXPECT_EQ(CarSelection::currentCar, c.to);
    const std::vector<int> shown = ActiveChildren(picker.Owner());
    if (c.to >= 0 && c.to < 24) {
      EXPECT_EQ(shown, std::vector<int>{c.to});
    } else {
      EXPECT_TRUE(shown.empty()) << "an index matching no child shows no model";
    }
  }
}

TEST_F(CarSelectionTest, TheChosenCarIsTheOnlyPlayerCarOfTheLevelAndTheMenuShowsItAgain) {
  CarSelection* picker = nullptr;
  Build({{"menu", [&](engine::Scene& s) { picker = &Holder<CarSelection>(s, "Picker", 24); }},
         {"level", [&](engine::Scene& s) { Holder<GMYeni>(s, "GMYeni", 24, "Player"); }}});
  Load("menu");
  EXPECT_EQ(ActiveChildren(picker->Owner()), std::vector<int>{0});
  for (int i = 0; i < 5; ++i) picker->rakamArttir();
  Load("level");
  rt.RunFrame(cFrame);
  const std::vector<engine::SceneObject*> players = rt.FindObjectsWithTag("Player");
  ASSERT_EQ(players.size(), 1u) << "GMYeni leaves exactly the chosen car active";
  EXPECT_EQ(players[0]->Name(), "5");

  // Back in the menu the picker shows the car Play would start with; the choice is kept.
  Load("menu");
  EXPECT_EQ(CarSelection::currentCar, 5);
  EXPECT_EQ(ActiveChildren(picker->Owner()), std::vector<int>{5});
  Load("level");
  EXPECT_EQ(rt.FindObjectWithTag("Player")->Name(), "5");
}

TEST_F(CarSelectionTest, AnIndexBeyondTheLevelsCarsLeavesThemAllInactive) {
  Build({{"level", [&](engine::Scene& s) { Holder<GMYeni>(s, "GMYeni", 3, "Player"); }}});
  CarSelection::currentCar = 7;
  Load("level");
  EXPECT_EQ(rt.FindObjectWithTag("Player"), nullptr);
}

}  // namespace
}  // namespace rovan_test
