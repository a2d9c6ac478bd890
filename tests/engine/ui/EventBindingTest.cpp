// Calls authored in scene data for control events: a button's click, a
// drop-down's and a slider's change call named methods with constants or the
// control's value, in authored order before code-added listeners; bindings
// that cannot run name the control and the method and leave the others be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRegistration.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

/// Writes every call it gets into a shared log.
class Shell : public Behaviour {
 public:
  // The scene loader creates the Shells, so a test cannot hand them a log; they share this pointer
  // instead. SetUp sets it, TearDown clears it, and while it is null calls are dropped.
  static inline std::vector<std::string>* calls = nullptr;
  void Restart() { Note("Restart " + Owner().Name()); }
  void ChangeCar(int i) { Note("ChangeCar " + std::to_string(i)); }
  // std::to_string prints six decimals, so 0.25 is logged as "0.250000".
  void SetVolume(float v) { Note("SetVolume " + std::to_string(v)); }
  void Show(const std::string& s) { Note("Show " + s); }
  void Offload(ui::Dropdown* d) { Note("Offload " + (d ? d->Owner().Name() : std::string("null"))); }
  void Mute(bool on) { Note(on ? "Mute on" : "Mute off"); }

 private:
  void Note(const std::string& s) {
    if (calls) calls->push_back(s);
  }
};

class EventBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Types and methods are registered before any Load, because scene data refers to both by name.
    ui::RegisterUiTypes();
    TypeRegistry::Register<Shell>("Shell");
    ENGINE_METHOD(Shell, Restart);
    ENGINE_METHOD(Shell, ChangeCar);
    ENGINE_METHOD(Shell, SetVolume);
    ENGINE_METHOD(Shell, Show);
    ENGINE_METHOD(Shell, Offload);
    ENGINE_METHOD(Shell, Mute);
    Shell::calls = &calls;
    // The process id keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("rovan-bindings-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    rt.Assets().SetRoot(root);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so calls goes before rt. Clearing the pointer first
    // means a Shell still alive in the runtime cannot write to a dead vector.
    Shell::calls = nullptr;
    fs::remove_all(root);
  }
  void Load(const std::string& objects) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before LoadScene reads it.
    std::ofstream(root / "scenes/menu.json") << R"({"objects": [)" + objects + "]}";
    rt.SetBuildScenes({{"menu", "scenes/menu.json", {}}});
    ASSERT_TRUE(rt.LoadScene("menu"));
    rt.RunFrame(0.01f);
  }
  template <class T>
  T* Get(const char* name) {
    // Yields null for an unknown name, so a test can assert on the result before using it.
    SceneObject* o = rt.FindObjectByName(name);
    return o ? o->GetComponent<T>() : nullptr;
  }

  fs::path root;
  Runtime rt;
  std::vector<std::string> calls;
};

TEST_F(EventBindingTest, ControlsCallTheirAuthoredMethodsInOrderBeforeCodeListeners) {
  LogCapture log;
  // Id 1 is the object and id 2 its Shell component, so targets of both kinds are covered. Play's
  // last binding refers to id 3, which is only defined further down, so references must also work
  // forwards.
  Load(R"(
    {"id": 1, "name": "Shell", "components": [{"id": 2, "type": "Shell"}]},
    {"name": "Play", "components": [{"type": "Button", "fields": {"OnClick": [
      {"Target": {"ref": 2}, "Method": "ChangeCar", "Argument": "Int", "Int": 2},
      {"Target": {"ref": 1}, "Method": "Restart"},
      {"Target": {"ref": 2}, "Method": "SetVolume", "Argument": "Int", "Int": 1},
      {"Target": {"ref": 2}, "Method": "Show", "Argument": "String", "String": "garage"},
      {"Target": {"ref": 2}, "Method": "Mute", "Argument": "Int", "Int": 1},
      {"Target": {"ref": 2}, "Method": "Offload", "Argument": "Object", "Object": {"ref": 3}}]}}]},
    {"id": 3, "name": "Pad", "components": [{"type": "Dropdown", "fields": {"Options": ["A", "B", "C"], "OnValueChanged": [
      {"Target": {"ref": 2}, "Method": "ChangeCar", "Argument": "Value"},
      {"Target": {"ref": 2}, "Method": "Offload", "Argument": "Object", "Object": {"ref": 3}}]}}]},
    {"name": "Volume", "components": [{"type": "Slider", "fields": {"OnValueChanged": [
      {"Target": {"ref": 2}, "Method": "SetVolume", "Argument": "Value"}]}}]}
  )");
  ASSERT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);

  auto* play = Get<ui::Button>("Play");
  ASSERT_NE(play, nullptr);
  // Added after the scene has loaded; its entry is expected behind all six authored calls.
  play->OnClick().Add([this] { calls.push_back("listener"); });
  play->Press();
  // An object target finds the first of its components with the method; an
  // int constant feeds a float or bool method too.
  const std::vector<std::string> clicked = {"ChangeCar 2", "Restart Shell", "SetVolume 1.000000", "Show garage",
                                            "Mute on",     "Offload Pad",  "listener"};
  // The Int constant 1 arrives as 1.000000 in SetVolume and as true in Mute.
  EXPECT_EQ(calls, clicked);

  calls.clear();
  // "Value" hands the new index 2 to ChangeCar, while the second binding ignores it and passes its
  // fixed object, the pad itself.
  Get<ui::Dropdown>("Pad")->SetValue(2);  // set by code: raises the change like a choice
  Get<ui::Slider>("Volume")->SetValue(0.25f);
  const std::vector<std::string> changed = {"ChangeCar 2", "Offload Pad", "SetVolume 0.250000"};
  EXPECT_EQ(calls, changed);
}

TEST_F(EventBindingTest, ACopyCallsItsOwnTargetsAndKeepsOutsideOnes) {
  LogCapture log;
  Load(R"(
    {"id": 1, "name": "Shell", "components": [{"id": 2, "type": "Shell"}]},
    {"id": 3, "name": "Panel", "components": [{"id": 4, "type": "Shell"}], "children": [
      {"name": "Again", "components": [{"type": "Button", "fields": {"OnClick": [
        {"Target": {"ref": 4}, "Method": "Restart"},
        {"Target": {"ref": 2}, "Method": "Restart"}]}}]}]}
  )");
  // Target 4 lies inside the copied panel and is redirected to the copy's own Shell. Target 2 lies
  // outside and still means the original. The clone's name in the log tells them apart.
  SceneObject* copy = Instantiate(*rt.FindObjectByName("Panel"));
  copy->GetTransform().Find("Again")->Owner().GetComponent<ui::Button>()->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"Restart Panel(Clone)", "Restart Shell"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(EventBindingTest, BindingsThatCannotRunAreReportedAndSkipped) {
  LogCapture log;
  // The one binding that can run is placed last, so its call shows that the six failing ones
  // before it do not stop the list.
  Load(R"(
    {"id": 1, "name": "Shell", "components": [{"id": 2, "type": "Shell"}]},
    {"id": 4, "name": "Gone", "components": [{"id": 5, "type": "Shell"}]},
    {"name": "Play", "components": [{"type": "Button", "fields": {"OnClick": [
      {"Target": {"ref": 2}, "Method": "Fly"},
      {"Target": {"ref": 2}, "Method": "ChangeCar"},
      {"Target": {"ref": 2}, "Method": "Restart", "Argument": "Value"},
      {"Target": {"ref": 2}, "Method": "Offload", "Argument": "Object", "Object": {"ref": 2}},
      {"Target": {"ref": 5}, "Method": "Restart"},
      {"Target": null, "Method": "Restart"},
      {"Target": {"ref": 2}, "Method": "Restart"}]}}]}
  )");
  // The button keeps its reference to id 5 while that object goes away; the frame that follows
  // lets the destruction take effect.
  rt.Destroy(*rt.FindObjectByName("Gone"));
  rt.RunFrame(0.01f);
  // Neither the load nor the destruction reports anything; the errors appear when the click tries
  // to run the bindings.
  ASSERT_EQ(log.Count(LogLevel::Error), 0);
  Get<ui::Button>("Play")->Press();
  EXPECT_EQ(calls, std::vector<std::string>{"Restart Shell"});  // only the sound one ran
  // Demands exactly one matching error, so a message logged twice fails as well as a missing one.
  const auto has = [&](const std::string& s) { return log.Count(LogLevel::Error, s) == 1; };
  EXPECT_TRUE(has("Play (Button): OnClick[0] \"Fly\": no such method on the target"));
  // This binding has no "Argument", so it offers nothing for the int parameter.
  EXPECT_TRUE(has("Play (Button): OnClick[1] \"ChangeCar\": the method takes an int"));
  // A click carries no value, unlike a drop-down's or a slider's change, so "Value" cannot be
  // filled.
  EXPECT_TRUE(has("Play (Button): OnClick[2] \"Restart\": this event has no value to pass"));
  // Id 2 is a Shell, but Offload takes a Dropdown.
  EXPECT_TRUE(has("Play (Button): OnClick[3] \"Offload\": the object argument has the wrong type"));
  // A target destroyed after loading and one authored as null end in the same message; only the
  // index differs.
  EXPECT_TRUE(has("Play (Button): OnClick[4] \"Restart\": no target (missing or destroyed)"));
  EXPECT_TRUE(has("Play (Button): OnClick[5] \"Restart\": no target (missing or destroyed)"));
}

}  // namespace
