// Scenes, templates and data assets from JSON files: references, errors, deferred loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/AssetDatabase.h"
#include "engine/core/ComponentType.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Scene files give the enum as its integer value, so "DriveType": 1 means Rear.
enum class Drive { Front, Rear, All };

struct Tuning {
  float Ratio = 3.5f;
  std::vector<float> Gears{3.0f, 2.0f};
  // The names given here are the keys accepted in JSON; a key that is not listed is reported as an
  // unknown field.
  template <class B> static void Reflect(B& b) { b.Field("Ratio", &Tuning::Ratio).Field("Gears", &Tuning::Gears); }
};

// Lives in a file of its own whose "type" names the registered class. Components refer to it by
// path and share the one loaded instance.
class Settings : public DataAsset {
 public:
  int Lives = 3;
  std::string Title = "none";
  template <class B> static void Reflect(B& b) {
    b.Field("Lives", &Settings::Lives).Field("Title", &Settings::Title);
  }
};

// Holds one field of each kind the loader is tested with: numbers, an enum, a nested struct, a
// vector, a colour, references by id and assets by path. Created records whether OnCreate ran; it
// is not reflected, so it can't be set from a file.
class Car : public Behaviour {
 public:
  float Mass = 1000.0f;
  float MaxDamage = 0.0f;
  Drive DriveType = Drive::Front;
  Tuning Gearbox;
  Vector3 Com{0.0f};
  Color Paint = Color::cWhite;
  Ref<SceneObject> WheelView;
  Ref<Transform> Seat;
  Ref<Settings> Config;
  Ref<SceneObject> Trailer;  // template asset
  bool Created = false;
  void OnCreate() override { Created = true; }
  template <class B> static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Mass", &Car::Mass)
        .Field("MaxDamage", &Car::MaxDamage)
        .Field("DriveType", &Car::DriveType)
        .Field("Gearbox", &Car::Gearbox)
        .Field("Com", &Car::Com)
        .Field("Paint", &Car::Paint)
        .Field("WheelView", &Car::WheelView)
        .Field("Seat", &Car::Seat)
        .Field("Config", &Car::Config)
        .Field("Trailer", &Car::Trailer);
  }
};

class SceneFileTest : public ::testing::Test {
 protected:
  // Both classes are registered under the strings the JSON files use, which must happen before a
  // load looks them up. File paths in the tests are relative to the root set at the end, and the
  // pid in its name keeps parallel test processes apart.
  void SetUp() override {
    TypeRegistry::Register<Car>("Car");
    DataAssetRegistry::Register<Settings>("Settings");
    root = fs::temp_directory_path() / ("rovan-scenefile-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources");
    fs::create_directories(root / "templates");
    rt.Assets().SetRoot(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the loader opens it. Only the three directories made in SetUp are there to write
  // into.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

  fs::path root;
  Runtime rt;
};

TEST_F(SceneFileTest, LoadsFieldsReferencesAssetsAndTemplates) {
  Write("resources/Settings.json", R"({"type": "Settings", "fields": {"Lives": 5, "Title": "Rovan"}})");
  Write("templates/trailer.json", R"({"template": {"name": "Trailer", "components": [{"type": "Car"}]}})");
  // Supplies the name that LoadScene takes; being the first entry gives the scene build index 0.
  Write("scenes/index.json", R"([{"name": "level", "path": "scenes/level.json"}])");
  // The Car component refers to ids 3 and 4, which appear only later in the text, so references
  // can be resolved only once the objects they name have been read.
  Write("scenes/level.json", R"({"objects": [
    {"id": 1, "name": "Car", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"id": 2, "type": "Car", "fields": {
        "Mass": 1300, "MaxDamage": "Infinity", "DriveType": 1, "Gearbox": {"Ratio": 4.1, "Gears": [3.2, 2.1, 1.4]},
        "Com": [0, -0.3, 0.1], "Paint": "#FF000080", "WheelView": {"ref": 3}, "Seat": {"ref": 4},
        "Config": "resources/Settings.json", "Trailer": "templates/trailer.json"}}],
     "children": [{"id": 3, "name": "WheelView", "children": [{"id": 4, "name": "Seat", "active": false}]}]},
    {"name": "Hitch", "template": "templates/trailer.json", "position": [0, 0, -5]}
  ]})");
  LogCapture capture;
  ASSERT_TRUE(rt.LoadBuildSceneList());
  ASSERT_TRUE(rt.LoadScene("level"));
  EXPECT_EQ(rt.ActiveScene().Roots().size(), 0u);  // deferred to the end of the frame
  rt.RunFrame(0.01f);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0) << (capture.Lines().empty() ? "" : capture.Lines()[0].text);
  ASSERT_EQ(rt.ActiveScene().Name(), "level");
  ASSERT_EQ(rt.ActiveScene().BuildIndex(), 0);

  Car* car = rt.FindObjectWithTag("Player")->GetComponent<Car>();
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(car->Created);
  EXPECT_EQ(car->Owner().Layer(), 8);
  EXPECT_FLOAT_EQ(car->Mass, 1300.0f);
  // JSON has no literal for infinity, so the file spells it as a string.
  EXPECT_TRUE(std::isinf(car->MaxDamage));
  EXPECT_EQ(car->DriveType, Drive::Rear);
  EXPECT_FLOAT_EQ(car->Gearbox.Ratio, 4.1f);
  EXPECT_EQ(car->Gearbox.Gears.size(), 3u);
  // The last pair of digits in "#FF000080" is alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(car->Paint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(car->WheelView->Name(), "WheelView");
  EXPECT_EQ(car->Seat->Name(), "Seat");
  EXPECT_FALSE(car->Seat->Owner().ActiveInHierarchy());
  ASSERT_TRUE(car->Config);
  EXPECT_EQ(car->Config->Lives, 5);
  // A resource is asked for by its bare name, without directory or extension, and yields the same
  // object as the full path used in the scene.
  EXPECT_EQ(rt.Assets().LoadResource<Settings>("Settings").Get(), car->Config.Get());  // loaded once, shared
  ASSERT_TRUE(car->Trailer);
  EXPECT_EQ(car->Trailer->GetScene(), nullptr);  // a template: not part of the scene
  EXPECT_FALSE(car->Trailer->GetComponent<Car>()->Created);
  // A turn of 90 degrees about Y carries +Z onto +X.
  EXPECT_TRUE(math::Equal(car->GetTransform().Forward(), Vector3(1, 0, 0)));

  // The scene entry's own name and position apply to the template copy, so it is found as "Hitch"
  // and not as "Trailer".
  SceneObject* hitch = rt.FindObjectByName("Hitch");
  ASSERT_NE(hitch, nullptr);
  EXPECT_TRUE(hitch->GetComponent<Car>()->Created);
  EXPECT_TRUE(math::Equal(hitch->GetTransform().Position(), Vector3(0, 0, -5)));

  SceneObject* spawned = Instantiate(*rt.Assets().Load<Template>("templates/trailer.json"));
  EXPECT_EQ(spawned->Name(), "Trailer(Clone)");
  EXPECT_TRUE(spawned->GetComponent<Car>()->Created);
}

TEST_F(SceneFileTest, TemplateCopiesTakeOverridesInsideTheirTree) {
  Write("templates/rig.json", R"({"template": {"name": "Rig", "children": [
    {"name": "Body", "children": [{"name": "Lamp", "components": [{"type": "Car", "fields": {"Mass": 5}}]}]}]}})");
  // Of the overrides on "Tuned", entries 0 and 1 are valid, with the empty path meaning the root
  // of the copy. Entry 2 names a missing object, entry 3 a component that Body lacks and entry 4
  // an unknown key. "Loose" has overrides but no template.
  Write("scenes/level.json", R"({"objects": [
    {"name": "Plain", "template": "templates/rig.json"},
    {"name": "Tuned", "template": "templates/rig.json", "overrides": [
      {"path": "", "scale": [2, 2, 2]},
      {"path": "Body/Lamp", "active": false, "position": [0, 1, 0], "type": "Car", "fields": {"Mass": 7}},
      {"path": "Body/Horn", "type": "Car", "fields": {}},
      {"path": "Body", "type": "Car", "fields": {"Mass": 1}},
      {"path": "Body", "colour": 1}
    ]},
    {"name": "Loose", "overrides": []}
  ]})");
  LogCapture capture;
  rt.SetBuildScenes({{"level", "scenes/level.json", {}}});
  rt.LoadScene("level");
  rt.RunFrame(0.01f);
  const std::string file = (root / "scenes/level.json").string();
  // Demands exactly one match, so an error that is reported twice fails as well as one that is
  // missing.
  auto has = [&](const std::string& fragment) { return capture.Count(LogLevel::Error, fragment) == 1; };
  EXPECT_TRUE(has(file + ": Tuned: overrides[2]: no object \"Body/Horn\" in the template copy"));
  EXPECT_TRUE(has(file + ": Tuned/Body: overrides[3]: the object has no Car component"));
  EXPECT_TRUE(has(file + ": Tuned: overrides[4].colour: unknown key of an override"));
  EXPECT_TRUE(has(file + ": Loose: overrides: only a template copy takes overrides"));
  // Four errors for the four mistakes, so the two valid overrides added none.
  EXPECT_EQ(capture.Count(LogLevel::Error), 4);

  SceneObject* tuned = rt.FindObjectByName("Tuned");
  ASSERT_NE(tuned, nullptr);
  Transform* lamp = tuned->GetTransform().Find("Body/Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_FLOAT_EQ(lamp->Owner().GetComponent<Car>()->Mass, 7.0f);
  EXPECT_FALSE(lamp->Owner().ActiveSelf());
  // The override is in force before OnCreate would run; the plain copy's lamp, which stays active,
  // does get created.
  EXPECT_FALSE(lamp->Owner().GetComponent<Car>()->Created);  // inactive from the start
  EXPECT_TRUE(math::Equal(lamp->Position(), Vector3(0, 2, 0)));  // under the doubled root
  // The template and the plain copy keep the authored values.
  Transform* plainLamp = rt.FindObjectByName("Plain")->GetTransform().Find("Body/Lamp");
  EXPECT_FLOAT_EQ(plainLamp->Owner().GetComponent<Car>()->Mass, 5.0f);
  EXPECT_TRUE(plainLamp->Owner().GetComponent<Car>()->Created);
  const Template* tmpl = rt.Assets().Load<Template>("templates/rig.json");
  EXPECT_FLOAT_EQ(tmpl->Root().GetTransform().Find("Body/Lamp")->Owner().GetComponent<Car>()->Mass, 5.0f);
}

TEST_F(SceneFileTest, BadDataNamesFileObjectAndKeyAndKeepsDefaults) {
  Write("scenes/bad.json", R"({"objects": [
    {"name": "Car", "colour": 1, "components": [
      {"type": "Car", "fields": {"Mass": "heavy", "Gearbox": {"Ratio": 2, "Gearz": []}, "WheelView": {"ref": 99},
                                 "Com": [1, 2], "Unknown": 1}},
      {"type": "Teleporter"}]}]})");
  LogCapture capture;
  // Sets the scene list directly, so this test needs no index.json.
  rt.SetBuildScenes({{"bad", "scenes/bad.json", {}}});
  rt.LoadScene("bad");
  rt.RunFrame(0.01f);
  const std::string file = (root / "scenes/bad.json").string();
  auto has = [&](const std::string& fragment) { return capture.Count(LogLevel::Error, fragment) == 1; };
  // The messages lead from file to object to component and on into nested structs, as in "Car
  // (Car).Gearbox" for a key inside the Gearbox field.
  EXPECT_TRUE(has(file + ": Car: colour: unknown key"));
  EXPECT_TRUE(has(file + ": Car (Car): Mass: expected a number, got a string"));
  EXPECT_TRUE(has(file + ": Car (Car).Gearbox: Gearz: unknown field"));
  EXPECT_TRUE(has("WheelView: no object or component with id 99"));
  EXPECT_TRUE(has("Com: expected an array of 3 numbers"));
  EXPECT_TRUE(has("Unknown: unknown field of Car"));
  EXPECT_TRUE(has("unknown component type \"Teleporter\""));
  Car* car = rt.FindObjectOfType<Car>();
  ASSERT_NE(car, nullptr);  // the rest still loaded
  // The string given for Mass was rejected, which leaves the default of the class in place.
  EXPECT_FLOAT_EQ(car->Mass, 1000.0f);
  // A valid field is still applied when its neighbour in the same nested struct is unknown.
  EXPECT_FLOAT_EQ(car->Gearbox.Ratio, 2.0f);
}

TEST_F(SceneFileTest, MalformedJsonAndUnknownScenes) {
  // The doubled comma stands on the second line of the text, and that is the line number expected
  // in the message below.
  Write("scenes/broken.json", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}");
  LogCapture capture;
  rt.SetBuildScenes({{"broken", "scenes/broken.json", {}}});
  rt.LoadScene("broken");
  rt.RunFrame(0.01f);  // loads an empty scene, does not crash
  EXPECT_EQ(capture.Count(LogLevel::Error, (root / "scenes/broken.json").string() + ":2:"), 1);
  // An unknown name is refused at once, without waiting for the end of a frame, and the active
  // scene stays as it was.
  EXPECT_FALSE(rt.LoadScene("nowhere"));
  EXPECT_EQ(capture.Count(LogLevel::Error, "Scene 'nowhere' is not in the build's scene list"), 1);
  EXPECT_EQ(rt.ActiveScene().Name(), "broken");
  EXPECT_EQ(rt.Assets().LoadResource("Missing"), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error, "Missing"), 0);  // resources that are absent are silent
}

// Sets up a parent and an inactive child, with the component pointing at the child once as a
// Transform and once as a SceneObject, so saving must turn both pointers into references that can
// be resolved again.
TEST_F(SceneFileTest, SaveThenLoadGivesTheSameTree) {
  auto& carObject = rt.ActiveScene().CreateObject("Car");
  carObject.SetTag("Player");
  carObject.SetLayer(3);
  carObject.GetTransform().SetLocalPosition({1, 2, 3});
  auto& seat = rt.ActiveScene().CreateObject("Seat");
  seat.GetTransform().SetParent(&carObject.GetTransform());
  seat.SetActive(false);
  auto& car = carObject.AddComponent<Car>();
  car.Mass = 1450;
  car.MaxDamage = std::numeric_limits<float>::infinity();
  car.Gearbox.Gears = {3.1f, 1.9f, 1.2f};
  car.Seat = &seat.GetTransform();
  car.WheelView = &seat;
  car.SetEnabled(false);

  // The tree is saved before the scene is reset. From then on the test works from the JSON alone
  // and does not touch carObject, seat or car again.
  const Json saved = SceneFile::Save({&carObject}, &rt.Assets());
  Scene& fresh = rt.ResetScene("copy");
  LogCapture capture;
  EXPECT_EQ(SceneFile::Load(saved, "memory", rt.Assets(), &fresh, nullptr), 0);
  ASSERT_EQ(fresh.Roots().size(), 1u);
  SceneObject& copy = *fresh.Roots()[0];
  Car* c = copy.GetComponent<Car>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(copy.Tag(), "Player");
  EXPECT_EQ(copy.Layer(), 3);
  EXPECT_TRUE(math::Equal(copy.GetTransform().Position(), Vector3(1, 2, 3)));
  EXPECT_FLOAT_EQ(c->Mass, 1450.0f);
  EXPECT_TRUE(std::isinf(c->MaxDamage));
  EXPECT_EQ(c->Gearbox.Gears, (std::vector<float>{3.1f, 1.9f, 1.2f}));
  EXPECT_FALSE(c->Enabled());
  // The references must lead to the copy's own child, not to the object they pointed at when the
  // tree was saved.
  EXPECT_EQ(c->Seat.Get(), &copy.GetTransform().Child(0)->Owner().GetTransform());
  EXPECT_EQ(c->WheelView.Get(), &copy.GetTransform().Child(0)->Owner());
  EXPECT_FALSE(copy.GetTransform().Child(0)->Owner().ActiveSelf());
  // Saving the copy must give identical JSON. This also covers what the checks above leave out,
  // such as names, DriveType and Paint.
  EXPECT_EQ(SceneFile::Save({&copy}, &rt.Assets()), saved);
}

TEST_F(SceneFileTest, LoadIsDeferredAndKeptObjectsSurvive) {
  // Requests the other scene in OnUpdate and then notes in OnLateUpdate of the same frame whether
  // its reference to an object of the old scene still holds.
  struct Probe : Behaviour {
    bool aliveInLate = false;
    Ref<SceneObject> Other;
    void OnUpdate() override { GetRuntime().LoadScene("b"); }
    void OnLateUpdate() override { aliveInLate = static_cast<bool>(Other); }
  };
  // These scenes have no file; the function given with each one fills the scene when it is loaded.
  rt.SetBuildScenes({{"a", "", [](Scene& s) { s.CreateObject("A"); }}, {"b", "", [](Scene& s) { s.CreateObject("B"); }}});
  rt.LoadScene("a");
  // Carries out the requested load without running a frame, so "A" exists before the objects below
  // are added to its scene.
  rt.ApplyPendingSceneLoad();
  auto& keeper = rt.ActiveScene().CreateObject("Keeper");
  // Of the objects in this scene only the keeper is marked to stay, so "A" and the probe go when
  // "b" replaces it.
  rt.KeepAcrossSceneLoads(keeper);
  auto& probe = rt.ActiveScene().CreateObject("Probe").AddComponent<Probe>();
  Ref<Probe> probeRef(probe);
  probe.Other = rt.FindObjectByName("A");
  Ref<SceneObject> a(probe.Other);
  rt.RunFrame(0.01f);
  EXPECT_TRUE(probeRef->aliveInLate);  // the rest of the frame saw the old scene
  EXPECT_FALSE(a);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(rt.ActiveScene().Name(), "b");
  EXPECT_TRUE(Ref<SceneObject>(keeper));
  // The same address as before, so the keeper was carried over and not recreated.
  EXPECT_EQ(rt.FindObjectByName("Keeper"), &keeper);
  rt.RunFrame(0.01f);
  EXPECT_FLOAT_EQ(rt.GetTime().SinceSceneLoad(), 0.0f);  // 0 in the new scene's first frame
  rt.RunFrame(0.01f);
  // The second frame in the new scene adds its own step of 0.01; the frame that ended with the
  // load does not count.
  EXPECT_NEAR(rt.GetTime().SinceSceneLoad(), 0.01f, 1e-6f);
}

}  // namespace
