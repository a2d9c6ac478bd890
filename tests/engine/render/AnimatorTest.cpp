// Animators loaded from data files through a scene: a two-state walk/idle
// cycle on a jointed figure (looping clips, blended transitions, the
// animation phase between update and late update, disabling), a one-shot
// additive clip left by its exit time, and a lamp-like
// controller (bool, trigger and state-weight bindings to activation,
// emission and material, parameter errors, unresolved paths).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/render/components/RenderSystem.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

/// Sets a parameter in the update phase and reads the animator in the late update.
class Probe final : public Behaviour {
 public:
  // The animator and leg pointers are borrowed, not owned, and start null. The phase methods use
  // them unchecked, so both have to be assigned before the first frame runs with this component
  // attached.
  Animator* animator = nullptr;
  float speed = 0.0f;
  bool sawTransition = false;
  Quaternion lateLeg{1.0f, 0.0f, 0.0f, 0.0f};
  Transform* leg = nullptr;
  void OnUpdate() override { animator->SetFloat("Speed", speed); }
  void OnLateUpdate() override {
    // Both readings are overwritten on each late update, so after RunFrames(n) they describe the
    // last of the n frames.
    sawTransition = animator->IsInTransition();
    lateLeg = leg->LocalRotation();
  }
};

// Runs real data files through a real runtime: a test writes controller, material and scene JSON
// into a temporary asset root, loads the scene "s", then steps frames. The expectations count
// frames at 1/60 s, so 15 frames are 0.25 s.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    // The process id keeps test processes running in parallel apart. Tests within one process
    // reuse the same path, so the directory is emptied first in case an aborted run left files
    // behind.
    root = fs::temp_directory_path() / ("rovan-animator-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* dir : {"scenes", "animators", "materials"}) fs::create_directories(root / dir);
    rt.Assets().SetRoot(root);
    // Called for its effect on the runtime; the returned system is not needed here.
    RenderSystem::Of(rt);
  }
  void TearDown() override { fs::remove_all(root); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a following load reads it.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root / path, std::ios::binary) << text; }
  // Takes the JSON array of objects and wraps it in a one-scene build list. The pending load is
  // applied here rather than by a frame, so a test can find objects and attach components before
  // anything has been animated.
  void LoadScene(const std::string& objects) {
    Write("scenes/index.json", R"([{"name": "s", "path": "scenes/s.json"}])");
    Write("scenes/s.json", R"({"objects": )" + objects + "}");
    ASSERT_TRUE(rt.LoadBuildSceneList());
    ASSERT_TRUE(rt.LoadScene("s"));
    rt.ApplyPendingSceneLoad();
  }
  // Paths start below the Figure object, as the curve paths in the controllers do: "Hips/LegL" is
  // a grandchild of Figure.
  Transform& Find(const std::string& path) {
    Transform* t = rt.FindObjectByName("Figure")->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return *t;
  }

  fs::path root;
  Runtime rt;
};

/// Signed angle (degrees) of a rotation about x.
float AngleX(const Quaternion& q) { return 2.0f * std::atan2(q.x, q.w) * 57.2957795f; }

TEST_F(AnimatorTest, AWalkerBlendsBetweenItsIdleAndWalkCycles) {
  // Only Walk has curves for the legs, so Idle shows what happens to joints a clip doesn't
  // mention. The two leg curves mirror each other, and each covers 60 degrees in half a second.
  // The transitions test Speed against the same threshold, 0.1, from opposite sides.
  Write("animators/walker.json", R"({"type": "AnimatorController", "fields": {
    "Parameters": [{"Name": "Speed", "Type": "Float"}],
    "States": [{"Name": "Idle", "Clip": "Idle"}, {"Name": "Walk", "Clip": "Walk"}],
    "DefaultState": "Idle",
    "Transitions": [
      {"From": "Idle", "To": "Walk", "Duration": 0.25, "Conditions": [{"Parameter": "Speed", "Mode": "Greater", "Threshold": 0.1}]},
      {"From": "Walk", "To": "Idle", "Duration": 0.25, "Conditions": [{"Parameter": "Speed", "Mode": "Less", "Threshold": 0.1}]}],
    "Clips": [
      {"Name": "Idle", "Loop": true, "Curves": [{"Path": "Hips", "Property": "Position", "Y": [[0, 1], [1, 1.02], [2, 1]]}]},
      {"Name": "Walk", "Length": 1, "Loop": true, "Curves": [
        {"Path": "Hips", "Property": "Position", "Y": [[0, 1], [0.25, 1.05], [0.5, 1], [0.75, 1.05], [1, 1]]},
        {"Path": "Hips/LegL", "Property": "Rotation", "X": [[0, 30], [0.5, -30], [1, 30]]},
        {"Path": "Hips/LegR", "Property": "Rotation", "X": [[0, -30], [0.5, 30], [1, -30]]}]}]}})");
  LoadScene(R"([{"name": "Figure", "components": [{"type": "Animator", "fields": {"Controller": "animators/walker.json"}}],
    "children": [{"name": "Hips", "position": [0, 1, 0], "children": [
      {"name": "LegL", "position": [-0.1, 0, 0]}, {"name": "LegR", "position": [0.1, 0, 0]}]}]}])");
  Animator* anim = rt.FindObjectByName("Figure")->GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  Transform& legL = Find("Hips/LegL");
  Transform& legR = Find("Hips/LegR");
  Transform& hips = Find("Hips");
  Probe& probe = rt.FindObjectByName("Figure")->AddComponent<Probe>();
  probe.animator = anim;
  probe.leg = &legL;

  LogCapture log;
  // Half a second in, the idle curve is between its keys 1 at 0 s and 1.02 at 1 s, so the hips
  // have to be above their rest height of 1.
  rt.RunFrames(30);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_NEAR(AngleX(legL.LocalRotation()), 0.0f, 1e-4f) << "a joint the idle clip leaves alone keeps its rest pose";
  EXPECT_GT(hips.LocalPosition().y, 1.0f) << "breathing";
  EXPECT_EQ(legL.LocalPosition(), Vector3(-0.1f, 0.0f, 0.0f));

  // Walking: set in the update phase, in transition by the late update of the same frame.
  probe.speed = 1.0f;
  rt.RunFrames(1);
  EXPECT_TRUE(probe.sawTransition);
  // LateUpdate's copy is compared with the pose left after the frame. They would differ if the
  // animator wrote its pose after the late update.
  EXPECT_EQ(probe.lateLeg, legL.LocalRotation()) << "the late update sees this frame's pose";
  float previous = AngleX(legL.LocalRotation()), biggestStep = 0.0f, lo = 0.0f, hi = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    rt.RunFrames(1);
    const float a = AngleX(legL.LocalRotation());
    biggestStep = std::max(biggestStep, std::abs(a - previous));
    previous = a;
    // The 0.25 s blend takes about 15 frames, so the first 21 are left out of the range and
    // symmetry checks. The 99 that remain are 1.65 s, more than one full walk cycle, so both
    // extremes are passed.
    if (frame > 20) {
      lo = std::min(lo, a);
      hi = std::max(hi, a);
      EXPECT_NEAR(a, -AngleX(legR.LocalRotation()), 1e-3f) << "the legs swing in opposition";
    }
  }
  EXPECT_TRUE(anim->IsInState("Walk"));
  EXPECT_FALSE(anim->IsInTransition());
  // Samples lie about 2 degrees apart and can fall on either side of a peak, so the limit is 29
  // and not the key value 30.
  EXPECT_LT(lo, -29.0f);
  EXPECT_GT(hi, 29.0f);
  // The clip's fastest swing is 120 deg/s, 2 deg a frame; entering it at 30 deg unblended would jump 30.
  EXPECT_LT(biggestStep, 3.0f) << "the blend makes no jump";

  // Standing again: blends back to the rest pose.
  probe.speed = 0.0f;
  // Six frames are 0.1 s of the 0.25 s blend, so Idle's weight must be strictly between 0 and 1.
  // The 30 frames after that are enough to finish it.
  rt.RunFrames(6);
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_GT(anim->StateWeight("Idle"), 0.0f);
  EXPECT_LT(anim->StateWeight("Idle"), 1.0f);
  rt.RunFrames(30);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_NEAR(AngleX(legL.LocalRotation()), 0.0f, 1e-3f);

  // Disabled: the pose stays for whoever takes over (a ragdoll), whatever the parameters say.
  anim->SetEnabled(false);
  // 45 degrees is outside the walk's range of -30 to 30 and away from the rest pose, so a write by
  // the disabled animator would show.
  legL.SetLocalRotation(math::Euler(45.0f, 0.0f, 0.0f));
  probe.speed = 1.0f;
  rt.RunFrames(30);
  EXPECT_NEAR(AngleX(legL.LocalRotation()), 45.0f, 1e-3f);
  // The probe is still enabled and goes on setting Speed to 1, which would satisfy Idle to Walk.
  // The state stays put because the disabled animator evaluates no transitions.
  EXPECT_TRUE(anim->IsInState("Idle"));
  anim->SetEnabled(true);
  rt.RunFrames(1);
  EXPECT_TRUE(anim->IsInTransition()) << "enabled again, it follows its parameters";
}

TEST_F(AnimatorTest, AOneShotAdditiveClipPlaysOnceFromTheRestPoseAndLeavesByItsExitTime) {
  // No DefaultState is given; the test counts on starting in Rest, the first state listed. The
  // wave clip has no Length either, and its last key is at 0.5 s. ExitTime is a fraction of the
  // clip, so 1 means after one full play, here 0.5 s, not one second.
  Write("animators/wave.json", R"({"type": "AnimatorController", "fields": {
    "Parameters": [{"Name": "Wave", "Type": "Trigger"}],
    "States": [{"Name": "Rest"}, {"Name": "Wave", "Clip": "Wave"}],
    "Transitions": [
      {"From": "Rest", "To": "Wave", "Duration": 0, "Conditions": [{"Parameter": "Wave"}]},
      {"From": "Wave", "To": "Rest", "Duration": 0, "HasExitTime": true, "ExitTime": 1}],
    "Clips": [{"Name": "Wave", "Loop": false, "Additive": true, "Curves": [
      {"Path": "Arm", "Property": "Rotation", "Z": [[0, 0], [0.25, 40], [0.5, 0]]},
      {"Path": "Arm", "Property": "Position", "Y": [[0, 0.1], [0.5, 0.1]]}]}]}})");
  // The arm rests turned 90 degrees about y, so adding the wave on the wrong side of the rest
  // rotation would give a different result.
  LoadScene(R"([{"name": "Figure", "components": [{"type": "Animator", "fields": {"Controller": "animators/wave.json"}}],
    "children": [{"name": "Arm", "position": [0.3, 1.4, 0], "rotation": [0, 90, 0]}]}])");
  Animator& anim = *rt.FindObjectByName("Figure")->GetComponent<Animator>();
  Transform& arm = Find("Arm");
  const Quaternion rest = arm.LocalRotation();
  rt.RunFrames(1);
  anim.SetTrigger("Wave");
  rt.RunFrames(15);  // 0.25 s into the clip
  EXPECT_TRUE(anim.IsInState("Wave"));
  // The offset multiplies on the right, which turns the arm about its own z axis as it stands
  // after the rest rotation.
  const Quaternion expected = rest * math::Euler(0.0f, 0.0f, 40.0f);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(arm.LocalRotation(), expected)), 1.0f, 1e-4f) << "offset from the rest pose";
  // The rest height 1.4 plus the offset 0.1 gives 1.5. X has no curve and keeps its rest value.
  EXPECT_NEAR(arm.LocalPosition().y, 1.5f, 1e-5f);
  EXPECT_NEAR(arm.LocalPosition().x, 0.3f, 1e-5f);
  rt.RunFrames(20);
  // 35 frames after the trigger is about 0.58 s, past the clip's 0.5 s. Both offsets must be gone,
  // not accumulated into the rest pose.
  EXPECT_TRUE(anim.IsInState("Rest")) << "left once the clip had played through";
  EXPECT_NEAR(std::abs(glm::dot(arm.LocalRotation(), rest)), 1.0f, 1e-5f);
  EXPECT_NEAR(arm.LocalPosition().y, 1.4f, 1e-5f);

  // A state that holds still has written its pose and leaves the object to others.
  arm.SetLocalPosition(Vector3(0.0f, 2.0f, 0.0f));
  rt.RunFrames(5);
  EXPECT_EQ(arm.LocalPosition(), Vector3(0.0f, 2.0f, 0.0f));
}

TEST_F(AnimatorTest, ParametersDriveActivationEmissionAndMaterialBindings) {
  Write("materials/lens.json", R"({"type": "Material", "fields": {"Keywords": ["_EMISSION"]}})");
  Write("materials/broken.json", R"({"type": "Material", "fields": {"Color": [0.2, 0.2, 0.2]}})");
  // The transition without "From" applies in any state. Off to On is listed twice because
  // conditions in separate transitions are alternatives, here with different durations. Glow
  // follows a parameter and switches at once, while emission follows On's weight and fades.
  // "Nowhere" and "Missing/Child" are deliberately unresolvable.
  Write("animators/lamp.json", R"({"type": "AnimatorController", "fields": {
    "Parameters": [{"Name": "LightIsOn", "Type": "Bool"}, {"Name": "IsBroken", "Type": "Bool"},
                   {"Name": "Flash", "Type": "Trigger"}],
    "States": [{"Name": "Off"}, {"Name": "On"}, {"Name": "Broken"}],
    "Transitions": [
      {"To": "Broken", "Duration": 0, "Conditions": [{"Parameter": "IsBroken"}]},
      {"From": "Off", "To": "On", "Duration": 0.1, "Conditions": [{"Parameter": "LightIsOn"}]},
      {"From": "Off", "To": "On", "Duration": 0, "Conditions": [{"Parameter": "Flash"}]},
      {"From": "On", "To": "Off", "Duration": 0.1, "Conditions": [{"Parameter": "LightIsOn", "Mode": "IfNot"}]},
      {"From": "On", "To": "Nowhere", "Conditions": [{"Parameter": "LightIsOn"}]}],
    "Bindings": [
      {"Kind": "Active", "Parameter": "LightIsOn", "Path": "Glow"},
      {"Kind": "Emission", "State": "On", "Path": "", "OnColor": [4, 2, 0]},
      {"Kind": "Material", "Parameter": "IsBroken", "Path": "", "Slot": 0,
       "OnMaterial": "materials/broken.json", "OffMaterial": "materials/lens.json"},
      {"Kind": "Active", "Parameter": "LightIsOn", "Path": "Missing/Child"}]}})");
  // Capturing starts before the scene loads, so errors are counted whether they come from loading
  // or from the first frame.
  LogCapture log;
  LoadScene(R"([{"name": "Figure", "components": [
      {"type": "MeshFilter", "fields": {"Mesh": "builtin/cube.mesh"}},
      {"type": "MeshRenderer", "fields": {"Materials": ["materials/lens.json"]}},
      {"type": "Animator", "fields": {"Controller": "animators/lamp.json"}}],
    "children": [{"name": "Glow"}]}])");
  rt.RunFrames(1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Missing/Child"), 1) << "an unresolved path is named, the rest works";
  EXPECT_EQ(log.Count(LogLevel::Error, "Nowhere"), 1);
  SceneObject& lamp = *rt.FindObjectByName("Figure");
  Animator& anim = *lamp.GetComponent<Animator>();
  MeshRenderer& renderer = *lamp.GetComponent<MeshRenderer>();
  SceneObject& glow = lamp.GetTransform().Find("Glow")->Owner();
  auto emission = [&] { return renderer.GetPropertyOverrides().emissionColor.r; };
  EXPECT_FALSE(glow.ActiveSelf());
  EXPECT_EQ(emission(), 0.0f);

  // The hash is a compile-time constant, and the parameter it addresses is the same one the string
  // overload reads back below.
  constexpr int cLightIsOn = Animator::Hash("LightIsOn");
  anim.SetBool(cLightIsOn, true);
  EXPECT_TRUE(anim.GetBool("LightIsOn"));
  rt.RunFrames(3);
  EXPECT_TRUE(glow.ActiveSelf());
  // Three frames are 0.05 s of the 0.1 s blend, so red is near half of 4. The wide bounds allow
  // for which frame the blend starts on.
  EXPECT_GT(emission(), 0.5f) << "the glow fades in with the state's weight";
  EXPECT_LT(emission(), 3.5f);
  rt.RunFrames(10);
  EXPECT_FLOAT_EQ(emission(), 4.0f);
  EXPECT_FLOAT_EQ(renderer.GetPropertyOverrides().emissionColor.g, 2.0f);

  anim.SetBool(cLightIsOn, false);
  rt.RunFrames(10);
  EXPECT_TRUE(anim.IsInState("Off"));
  EXPECT_FALSE(glow.ActiveSelf());
  EXPECT_FLOAT_EQ(emission(), 0.0f);

  // A trigger fires its transition once and is used up by it.
  anim.SetTrigger("Flash");
  rt.RunFrames(1);
  // The Flash transition has zero duration, so one frame is enough to reach On.
  EXPECT_TRUE(anim.IsInState("On"));
  EXPECT_FALSE(anim.GetBool("Flash"));
  rt.RunFrames(10);
  EXPECT_TRUE(anim.IsInState("Off")) << "LightIsOn is still off";

  // Wrong names and types change nothing and say so once per animator.
  log.Clear();
  // Three bad calls, two unknown names and a float written to a Bool, share a single error. The
  // rejected float must not turn the Bool on.
  anim.SetBool("Nope", true);
  anim.SetFloat(cLightIsOn, 1.0f);
  anim.SetTrigger("Nope");
  EXPECT_EQ(log.Count(LogLevel::Error, "Animator"), 1);
  EXPECT_FALSE(anim.GetBool("LightIsOn"));

  // Broken from any state, also cutting into a blend: its material, no glow, for good.
  anim.SetBool(cLightIsOn, true);
  rt.RunFrames(1);
  // An assertion, because breaking the lamp only tests an interrupted blend if Off to On is still
  // under way.
  ASSERT_TRUE(anim.IsInTransition());
  anim.SetBool("IsBroken", true);
  rt.RunFrames(1);
  EXPECT_TRUE(anim.IsInState("Broken"));
  EXPECT_EQ(renderer.SharedMaterial(), rt.Assets().Load<Material>("materials/broken.json"));
  rt.RunFrames(10);
  // LightIsOn is still true, but no transition leaves Broken, and On has no weight left to light
  // the emission.
  EXPECT_TRUE(anim.IsInState("Broken"));
  EXPECT_FLOAT_EQ(emission(), 0.0f);
}

}  // namespace
}  // namespace engine
