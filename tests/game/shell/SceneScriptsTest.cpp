// The driving scenes' small scripts at the engine's 50 Hz physics step: slow
// motion that keeps the step's length, the kinematic shuttle's arrival and
// turn, the delayed AI release and the fire-tornado script's timing.
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/RigidBody.h"
#include "game/shell/AIBekletCs.h"
#include "game/shell/DevilReisSc.h"
#include "game/shell/MoveRB.h"
#include "game/shell/SpeedSc.h"

namespace rovan_test {
namespace {

using engine::Vector3;

// Steps small scene scripts through the real frame loop and compares them with hand-counted frames
// and physics steps. A scene comes either from JSON, loaded by name through the build list, or
// from objects assembled in code while inactive and then switched on. Delays are measured in 1/60
// s frames, motion in frames of exactly one physics step, so a position can be predicted as steps
// times distance per step. Checks sit just before and just after the moment a script should act.
class SceneScriptsTest : public ShellTest {
 protected:
  SceneScriptsTest() {
    // The type names in the JSON must be registered before a scene is loaded, so both
    // registrations happen here, ahead of every test body.
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    // The null backend lets the tests ask a source whether it is playing without needing a sound
    // device.
    engine::AudioSystem::Install(rt, std::make_unique<engine::NullAudioBackend>());
  }
  /// Loads a scene of these objects (plus what `more` adds) through the build list; returns the first root.
  engine::SceneObject& FromJson(const char* json, std::function<void(engine::Scene&)> more = {}) {
    // The builder stays in the build list and holds only the json pointer, not the text, so the
    // text must outlive it; the string literals passed by the tests do.
    Build({{"scripts", [this, json, more](engine::Scene& scene) {
              if (more) more(scene);
              EXPECT_EQ(engine::SceneFile::Load(engine::Json::parse(json), "test", rt.Assets(), &scene, nullptr), 0);
            }}});
    Load("scripts");
    // Picks the last root because `more` has already added its objects before the JSON is loaded.
    // With Car and FireTornado added first, the roots end with Devil, and Devil is returned.
    return *rt.ActiveScene().Roots().back();
  }
  /// One frame of exactly one fixed step.
  void Step() { rt.RunFrame(rt.GetTime().FixedDelta()); }
};

TEST_F(SceneScriptsTest, SlowMotionScalesTimeSwapsTheButtonsAndKeepsTheStepLength) {
  engine::SceneObject& speed = FromJson(R"([{"name": "Speed", "components": [{"type": "SpeedSc",
      "fields": {"slowBtn": {"ref": 1}, "fastBtn": {"ref": 2}}}],
      "children": [{"name": "Slow", "id": 1}, {"name": "Fast", "id": 2}]}])");
  auto& sc = *speed.GetComponent<SpeedSc>();
  engine::SceneObject& slow = *speed.Children()[0];
  engine::SceneObject& fast = *speed.Children()[1];
  // A scale other than 1 makes the next check meaningful: only the script can have brought it back
  // to normal speed.
  rt.GetTime().SetScale(0.5f);
  rt.RunFrame(cFrame);
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 1.0f) << "start sets normal speed";
  EXPECT_TRUE(slow.ActiveSelf());
  EXPECT_FALSE(fast.ActiveSelf());

  sc.SpeedDown();
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 0.3f);
  EXPECT_FALSE(slow.ActiveSelf());
  EXPECT_TRUE(fast.ActiveSelf());
  const double fixedBefore = rt.GetTime().FixedTime();
  rt.RunFrames(60, cFrame);  // one real second
  EXPECT_FLOAT_EQ(rt.GetTime().FixedDelta(), 0.02f);
  // The tolerance is just over one step of 0.02 s, since the second may begin or end partway
  // through a step: at scale 0.3 a frame adds only 0.005 s of game time, so a step falls due about
  // every fourth frame.
  EXPECT_NEAR(rt.GetTime().FixedTime() - fixedBefore, 0.3, 0.021) << "15 steps of 0.02 s in a real second";

  sc.SpeedUP();
  EXPECT_FLOAT_EQ(rt.GetTime().Scale(), 1.0f);
  EXPECT_TRUE(slow.ActiveSelf());
  EXPECT_FALSE(fast.ActiveSelf());
}

TEST_F(SceneScriptsTest, ShuttleReachesTheFarPointAfter50StepsAndTurnsInTheNext) {
  // Both ways of moving the body must give the same positions after the same number of steps.
  for (const bool interpolated : {false, true}) {
    SCOPED_TRACE(interpolated ? "MovePosition" : "set position");
    rt.ResetScene();
    engine::SceneObject& o = rt.ActiveScene().CreateObject("Lift");
    // Stays inactive until the body, the collider and the end points are in place, so the script
    // never runs with default values.
    o.SetActive(false);
    o.GetTransform().SetPosition(Vector3(0, 1, 0));
    auto& body = o.AddComponent<engine::RigidBody>();
    body.SetKinematic(true);
    o.AddComponent<engine::BoxCollider>();
    auto& move = o.AddComponent<MoveRB>();
    move.StartPosition = Vector3(0, 1, 0);
    move.EndPosition = Vector3(10, 1, 0);
    move.UseRBMovePosition = interpolated;
    o.SetActive(true);
    // Each step covers 10 m/s * 0.02 s = 0.2 m, so 49 steps reach 9.8 m, one short of the end.
    for (int i = 0; i < 49; ++i) Step();
    EXPECT_NEAR(body.Position().x, 9.8f, 1e-3f);
    Step();
    EXPECT_NEAR(body.Position().x, 10.0f, 1e-4f) << "10 m at 10 m/s and 0.02 s steps: 50 steps";
    Step();
    EXPECT_NEAR(body.Position().x, 9.8f, 1e-3f) << "turned back in the step after it arrived";
    // The target is the start point again, which shows a real turn and not an overshoot being
    // corrected.
    EXPECT_NEAR(move.Target().x, 0.0f, 1e-6f);
  }
}

TEST_F(SceneScriptsTest, ShuttleEndPointsFollowTheParentAsItWasAtStartOnly) {
  engine::SceneObject& parent = rt.ActiveScene().CreateObject("Frame");
  parent.GetTransform().SetPosition(Vector3(100, 0, 0));
  parent.GetTransform().SetEulerAngles(Vector3(0, 90, 0));
  engine::SceneObject& o = Child(parent, "Lift", false);
  auto& body = o.AddComponent<engine::RigidBody>();
  body.SetKinematic(true);
  o.AddComponent<engine::BoxCollider>();
  auto& move = o.AddComponent<MoveRB>();
  move.EndPosition = Vector3(10, 0, 0);  // 10 m along the parent's x: world -z after the 90 degree turn
  o.SetActive(true);
  // One step passes before the parent moves, so the script has already taken its end points from
  // the parent's first pose.
  Step();
  parent.GetTransform().SetPosition(Vector3(0, 0, 500));
  // With the step above this makes 61: 50 to reach z = -10 and 11 back at 0.2 m each, ending at z
  // = -7.8. End points that followed the moved parent would pull x away from 100.
  for (int i = 0; i < 60; ++i) Step();
  const Vector3 target = move.Target();
  EXPECT_NEAR(target.x, 100.0f, 1e-3f);
  EXPECT_NEAR(target.z, 0.0f, 1e-3f) << "turned back at the far point (100, 0, -10)";
  EXPECT_NEAR(body.Position().x, 100.0f, 1e-3f);
  EXPECT_NEAR(body.Position().z, -10.0f + 0.2f * 11.0f, 1e-3f) << "50 steps out, 11 back";
}

TEST_F(SceneScriptsTest, DelayedReleaseKeepsTheChildrenInactiveForOneSecond) {
  engine::SceneObject& holder = FromJson(R"([{"name": "AIHolder", "components": [{"type": "AIBekletCs"}],
      "children": [{"name": "AIRacer", "active": false}, {"name": "AIDrifter", "active": false}]}])");
  rt.RunFrames(59, cFrame);  // 0.983 s
  for (const auto& child : holder.Children()) EXPECT_FALSE(child->ActiveSelf()) << child->Name();
  // Makes 62 frames, or 1.033 s. The frames right at one second are left unchecked, so rounding in
  // the summed frame times cannot decide the result.
  rt.RunFrames(3, cFrame);
  for (const auto& child : holder.Children()) EXPECT_TRUE(child->ActiveSelf()) << child->Name();
}

TEST_F(SceneScriptsTest, FireTornadoScriptScreamsAtOneSecondAndPutsTheFireOutAtFive) {
  engine::SceneObject& devil = FromJson(R"([{"name": "Devil", "components": [
      {"type": "AudioSource", "id": 1}, {"type": "DevilReisSc", "fields": {"screamSound": {"ref": 1}}}]}])",
                                        [](engine::Scene& scene) {
                                          // Created before the script's own object, so the player
                                          // and the tornado exist by the time it looks for them.
                                          engine::SceneObject& car = scene.CreateObject("Car");
                                          car.SetTag("Player");
                                          car.GetTransform().SetPosition(Vector3(10, 0, 0));
                                          scene.CreateObject("FireTornado");
                                        });
  engine::SceneObject& player = *rt.FindObjectWithTag("Player");
  auto* scream = devil.GetComponent<engine::AudioSource>();
  // 44100 mono samples at 44100 Hz last one second, so a scream begun at 1 s is still playing when
  // checked at 1.05 s.
  scream->SetClip(&rt.Assets().Create<engine::AudioClip>("scream", std::vector<float>(44100, 0.1f), 1, 44100));
  engine::LogCapture log(true);
  rt.RunFrames(54, cFrame);  // 0.9 s
  EXPECT_FALSE(scream->IsPlaying());
  EXPECT_NEAR(devil.GetTransform().Forward().x, 1.0f, 1e-3f) << "faces the player";
  rt.RunFrames(9, cFrame);  // 1.05 s
  EXPECT_TRUE(scream->IsPlaying());
  // Frame counts add up: 54 + 9 + 230 = 293 frames, just short of five seconds; the ten frames
  // further down bring the total to 303 and cross it.
  rt.RunFrames(230, cFrame);  // 4.88 s
  EXPECT_NE(rt.FindObjectByName("FireTornado"), nullptr);
  player.GetTransform().SetPosition(Vector3(0, 0, -10));
  rt.RunFrames(10, cFrame);  // 5.05 s
  EXPECT_EQ(rt.FindObjectByName("FireTornado"), nullptr);
  EXPECT_NEAR(devil.GetTransform().Forward().z, -1.0f, 1e-3f) << "keeps facing the player as it moves";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(SceneScriptsTest, FireTornadoScriptWithoutPlayerOrTornadoSaysSoOnceAndStillScreams) {
  // Capturing starts before the scene loads, so errors logged during loading count too.
  engine::LogCapture log(true);
  engine::SceneObject& devil = FromJson(R"([{"name": "Devil", "components": [
      {"type": "AudioSource", "id": 1}, {"type": "DevilReisSc", "fields": {"screamSound": {"ref": 1}}}]}])");
  auto* scream = devil.GetComponent<engine::AudioSource>();
  scream->SetClip(&rt.Assets().Create<engine::AudioClip>("scream", std::vector<float>(44100, 0.1f), 1, 44100));
  rt.RunFrames(63, cFrame);
  EXPECT_TRUE(scream->IsPlaying());
  // 363 frames in all, about 6.05 s, go past the five-second mark where the tornado is needed, and
  // give a message repeated each frame ample time to show up.
  rt.RunFrames(300, cFrame);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no object tagged \"Player\""), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no object named \"FireTornado\""), 1);
  // The total equals the two expected messages, so no other error was logged.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

}  // namespace
}  // namespace rovan_test
