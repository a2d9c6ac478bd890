// The hint text's fade: started by the chosen trigger event from a walking
// capsule or a falling body, alpha = remaining time / DisappearTime per frame,
// never restarted, and the object removed when the time is up.
#include <vector>

#include "GameUiFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/ui/DisappearingText.h"

using namespace engine;
using Rovan::UI::DisappearAction;
using Rovan::UI::DisappearingText;

namespace {

/// Walks its character mover at a settable velocity every frame.
class Walker : public Behaviour {
 public:
  Vector3 velocity{0.0f};
  void OnUpdate() override { GetComponent<CharacterMover>()->SimpleMove(velocity); }
};

/// Counts the trigger calls its zone hears.
class ZoneCounter : public Behaviour {
 public:
  int enters = 0;
  int exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};

class DisappearingTextTest : public rovan_test::GameUiTest {
 protected:
  DisappearingTextTest() {
    PhysicsWorld::Of(rt);
    Object("Ground", Vector3(0, -0.5f, 0)).AddComponent<BoxCollider>().SetSize(Vector3(200, 1, 200));
  }

  /// A trigger box (centre, full size) carrying the hint and a counter.
  DisappearingText& Hint(const Vector3& centre, const Vector3& size, DisappearAction action) {
    SceneObject& zone = Object("Hint", centre);
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    counter = &zone.AddComponent<ZoneCounter>();
    label = &WorldLabel(zone, "Press E");
    return Add<DisappearingText>(zone, [&](DisappearingText& t) {
      t.Text = label;
      t.Action = action;
    });
  }
  void FramesUntil(const int& count, int want, int limit = 600) {
    for (int i = 0; i < limit && count < want; ++i) Frames(1);
    ASSERT_EQ(count, want) << "trigger call never came";
  }

  ZoneCounter* counter = nullptr;
  ui::Label* label = nullptr;
};

TEST_F(DisappearingTextTest, LeavingFadesOverThreeSecondsAndLaterPassesChangeNothing) {
  DisappearingText& hint = Hint(Vector3(0, 1, 3), Vector3(4, 2, 2), DisappearAction::OnExitZone);
  Ref<SceneObject> zone(hint.Owner());
  Ref<ui::Label> text(label);
  SceneObject& hero = Object("Hero", Vector3(0, 0.05f, 0));
  hero.AddComponent<CharacterMover>().SetCenter(Vector3(0, 1, 0));
  Walker& walker = hero.AddComponent<Walker>();
  walker.velocity = Vector3(0, 0, 3);

  FramesUntil(counter->enters, 1);
  Frames(10);
  EXPECT_FALSE(hint.FadeStarted()) << "entering does nothing for OnExitZone";
  EXPECT_FLOAT_EQ(label->GetColor().a, 1.0f);

  FramesUntil(counter->exits, 1);
  EXPECT_TRUE(hint.FadeStarted());
  // Walk back through the zone during the fade: a second enter and exit.
  walker.velocity = Vector3(0, 0, -3);
  Frames(90);  // 1.5 s
  EXPECT_EQ(counter->enters, 2);
  EXPECT_EQ(counter->exits, 2);
  EXPECT_NEAR(label->GetColor().a, 0.5f, 0.02f) << "half opacity after 1.5 s, not restarted by the second exit";
  EXPECT_FLOAT_EQ(label->GetColor().r, 1.0f);
  EXPECT_FLOAT_EQ(label->GetColor().g, 0.8f);

  Frames(84);  // 2.9 s
  ASSERT_TRUE(zone);
  EXPECT_GT(label->GetColor().a, 0.0f);
  Frames(9);  // 3.05 s
  EXPECT_FALSE(zone) << "the hint's object is removed when the fade ends";
  EXPECT_FALSE(text);
}

TEST_F(DisappearingTextTest, AFallingBodyStartsTheFadeOnEntryAndTheAlphaStopsAtZero) {
  DisappearingText& hint = Hint(Vector3(0, 1, 0), Vector3(2, 2, 2), DisappearAction::OnEnterZone);
  Ref<SceneObject> zone(hint.Owner());
  SceneObject& ball = Object("Ball", Vector3(0, 5, 0));
  ball.AddComponent<SphereCollider>().SetRadius(0.25f);
  ball.AddComponent<RigidBody>().SetMass(1.0f);

  FramesUntil(counter->enters, 1);
  EXPECT_TRUE(hint.FadeStarted());
  std::vector<float> alphas;
  for (int i = 0; i < 240 && zone; ++i) {
    alphas.push_back(label->GetColor().a);
    Frames(1);
  }
  EXPECT_FALSE(zone);
  // One frame time less per frame: the alpha falls by (1/60) / 3 each frame.
  ASSERT_GE(alphas.size(), 178u);
  ASSERT_LE(alphas.size(), 182u);
  for (size_t i = 1; i + 1 < alphas.size(); ++i) EXPECT_NEAR(alphas[i - 1] - alphas[i], cFrame / 3.0f, 1e-4f) << i;
  EXPECT_EQ(alphas.back(), 0.0f) << "the overshooting last step shows fully clear, not a negative alpha";
}

TEST_F(DisappearingTextTest, WithoutATextTheHintIsStillRemoved) {
  LogCapture log;
  SceneObject& zone = Object("Bare", Vector3(0, 1, 0));
  zone.AddComponent<BoxCollider>().SetTrigger(true);
  DisappearingText& hint = Add<DisappearingText>(zone, [](DisappearingText& t) { t.DisappearTime = 0.5f; });
  EXPECT_EQ(log.Count(LogLevel::Error, "Bare: no Text"), 1);
  Ref<SceneObject> ref(zone);
  SceneObject& ball = Object("Ball", Vector3(0, 3, 0));
  ball.AddComponent<SphereCollider>().SetRadius(0.25f);
  ball.AddComponent<RigidBody>().SetMass(1.0f);
  for (int i = 0; i < 120 && !hint.FadeStarted(); ++i) Frames(1);
  ASSERT_TRUE(hint.FadeStarted());
  Frames(35);
  EXPECT_FALSE(ref);
}

}  // namespace
