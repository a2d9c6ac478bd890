// Scene components on the null backend: visibility from the last rendered
// frame, world bounds at query time, per-renderer material copies, the
// emission keyword, mesh instances, the main-camera rule.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/null/NullBackend.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Primitives.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/Shader.h"

namespace engine {
namespace {

/// The null backend, with the last frame's draw items readable by the test.
class RecordingBackend : public NullBackend {
 public:
  // Makes the inherited item list public. A span is a view and not a copy, so tests fetch it again
  // after each frame.
  std::span<const DrawItem> Submitted() const { return Items(); }
};

// Each test gets its own runtime, with a recording backend in place before anything is drawn and
// one shared unit box. Tests build objects through the helpers, run a frame, and then read the
// recorder to see what was submitted.
class RenderComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<RecordingBackend>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. The render
    // system owns the backend from then on; recorder just looks into it.
    recorder = backend.get();
    render.SetBackend(std::move(backend));
    box = &rt.Assets().Create<Mesh>(MakeBoxMesh(Vector3(1.0f)));
    box->SetName("box");
  }

  /// A camera at the origin looking along +z (60 degrees, 0.3-1000 m).
  Camera& AddCamera(const std::string& tag = "MainCamera") {
    SceneObject& o = SceneObject::Create("Camera");
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }
  Material& NewMaterial(const std::string& name, const Color& color) {
    Material& m = rt.Assets().Create<Material>();
    m.SetName(name);
    m.SetColor(color);
    return m;
  }
  // One renderer on its own object, with the materials in slot order. Without a mesh it shares the
  // fixture's box, so a test that edits geometry should pass its own.
  MeshRenderer& AddRenderer(const std::string& name, const Vector3& position, std::vector<Ref<Material>> materials,
                            Mesh* mesh = nullptr) {
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshFilter>().SetSharedMesh(Ref<Mesh>(mesh ? mesh : box));
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.SetMaterials(std::move(materials));
    return r;
  }
  /// A unit box whose first two faces are submesh 0 and the other four submesh 1.
  Mesh& TwoPartBox() {
    auto data = MakeBoxMesh(Vector3(1.0f));
    // A copy, because the next line clears the index list that these values come from.
    std::vector<uint32_t> all(data->Indices().begin(), data->Indices().end());
    // Clears the single range of the plain box, so that the two ranges added below become
    // submeshes 0 and 1.
    data->SetIndices({});
    // A face is two triangles or 6 indices: 12 of the 36 cover two faces, and the remaining 24
    // cover four.
    data->AddSubMesh(std::span(all).subspan(0, 12));
    data->AddSubMesh(std::span(all).subspan(12));
    return rt.Assets().Create<Mesh>(std::move(data));
  }

  Runtime rt;
  RenderSystem& render = RenderSystem::Of(rt);
  // Points into the backend now in use; a test that replaces the backend must set it again.
  RecordingBackend* recorder = nullptr;
  Mesh* box = nullptr;
};

TEST_F(RenderComponentsTest, VisibilityComesFromTheLastRenderedFrame) {
  AddCamera();
  Material& grey = NewMaterial("grey", Color::cGray);
  MeshRenderer& front = AddRenderer("Front", Vector3(0, 0, 10), {Ref<Material>(grey)});
  MeshRenderer& behind = AddRenderer("Behind", Vector3(0, 0, -10), {Ref<Material>(grey)});
  // Two metres aside at a distance of 10 m is inside the 60 degree view, so the layer is the one
  // reason for it to be hidden.
  MeshRenderer& hidden = AddRenderer("Hidden", Vector3(2, 0, 10), {Ref<Material>(grey)});
  hidden.Owner().SetLayer(9);
  // Every bit set except that of layer 9.
  rt.FindObjectWithTag("MainCamera")->GetComponent<Camera>()->SetCullingMask(LayerMask{~(1u << 9)});

  EXPECT_FALSE(front.IsVisible()) << "nothing is visible before the first render";
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(front.IsVisible());
  EXPECT_FALSE(behind.IsVisible());
  EXPECT_FALSE(hidden.IsVisible()) << "a layer the camera does not render is not visible";

  // Moving in front of the camera counts from the next rendered frame.
  behind.GetTransform().SetPosition(Vector3(0, 0, 20));
  EXPECT_FALSE(behind.IsVisible());
  rt.RunFrame(1.0f / 60.0f);
  // It now stands straight behind Front, an equally large box, and still counts as visible: being
  // covered by another object plays no part.
  EXPECT_TRUE(behind.IsVisible());

  front.SetEnabled(false);
  // Switching off shows at once, with no frame in between, while becoming visible waits for a
  // render.
  EXPECT_FALSE(front.IsVisible()) << "a disabled renderer is never visible";
  behind.Owner().SetActive(false);
  EXPECT_FALSE(behind.IsVisible()) << "nor one on an inactive object";
  front.SetEnabled(true);
  // The earlier visible result does not come back with the flag; the renderer has to be drawn
  // again first.
  EXPECT_FALSE(front.IsVisible());
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(front.IsVisible());
  EXPECT_FALSE(behind.IsVisible());

  // No enabled camera: nothing was rendered by a camera in the last frame.
  rt.FindObjectWithTag("MainCamera")->GetComponent<Camera>()->SetEnabled(false);
  // A frame still runs, but without a camera it leaves no renderer visible.
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(front.IsVisible());
}

TEST_F(RenderComponentsTest, WorldBoundsFollowTheTransformInTheSameCall) {
  Mesh& bar = rt.Assets().Create<Mesh>(MakeBoxMesh(Vector3(4, 1, 1)));
  // No frame is run in this test, so each Bounds call must work from the current transform.
  // Extents are half sizes: 4 x 1 x 1 gives 2, 0.5, 0.5.
  MeshRenderer& r = AddRenderer("Bar", Vector3(1, 2, 3), {}, &bar);
  EXPECT_NEAR(r.Bounds().Extents().x, 2.0f, 1e-5f);
  EXPECT_NEAR(r.Bounds().Extents().z, 0.5f, 1e-5f);

  // A quarter turn about y swaps the x and z extents. The mesh is centred on its origin, so the
  // centre stays at the object's position.
  r.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
  const Bounds turned = r.Bounds();
  EXPECT_NEAR(turned.Extents().x, 0.5f, 1e-5f);
  EXPECT_NEAR(turned.Extents().z, 2.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(turned.Center(), Vector3(1, 2, 3)), 0.0f, 1e-5f);

  // glm takes w first, so this is the identity rotation.
  r.GetTransform().SetRotation(Quaternion(1, 0, 0, 0));
  r.GetTransform().SetLocalScale(Vector3(2, 1, 1));
  // The half length 2 times the scale 2.
  EXPECT_NEAR(r.Bounds().Extents().x, 4.0f, 1e-5f) << "scale is part of the world box";
}

TEST_F(RenderComponentsTest, MaterialsAreCopiedOnceAndChangeOnlyWhenAssignedBack) {
  AddCamera();
  Material& body = NewMaterial("Body", Color::cRed);
  Material& glow = NewMaterial("Glow", Color::cWhite);
  Material& other = NewMaterial("Other", Color::cBlue);
  Mesh& mesh = TwoPartBox();
  MeshRenderer& r = AddRenderer("Lamp", Vector3(0, 0, 5), {Ref<Material>(body), Ref<Material>(glow)}, &mesh);

  // The first call makes a copy for each slot and puts the copies into the renderer, which is why
  // SharedMaterials returns them too a few lines below.
  std::vector<Ref<Material>> mats = r.Materials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_NE(mats[0].Get(), &body);
  EXPECT_EQ(mats[0]->Name(), "Body (Instance)");
  EXPECT_EQ(mats[0]->GetColor(), Color::cRed);
  EXPECT_EQ(r.Materials()[1].Get(), mats[1].Get()) << "later calls return the same copies";
  EXPECT_EQ(r.SharedMaterials()[1].Get(), mats[1].Get());

  // Writing a slot of the returned array does nothing until it is given back.
  mats[1] = Ref<Material>(other);
  EXPECT_NE(r.SharedMaterials()[1].Get(), &other);
  r.SetMaterials(mats);
  // Read through SharedMaterials first, since Materials() makes a copy for a slot that holds a
  // shared material.
  EXPECT_EQ(r.SharedMaterials()[1].Get(), &other) << "assigning shares the given material";
  EXPECT_EQ(r.Materials()[0].Get(), mats[0].Get()) << "own copies are not copied again";

  // Editing the copy leaves the asset and other renderers alone.
  MeshRenderer& twin = AddRenderer("Twin", Vector3(1, 0, 5), {Ref<Material>(body)}, &mesh);
  r.Materials()[0]->SetColor(Color::cGreen);
  EXPECT_EQ(body.GetColor(), Color::cRed);
  rt.RunFrame(1.0f / 60.0f);
  // Two items from Lamp and one from Twin, in creation order and then slot order. The colours
  // green, blue and red tell which is which.
  ASSERT_EQ(recorder->Submitted().size(), 3u) << "one item per submesh that has a slot";
  EXPECT_EQ(recorder->Submitted()[0].material.color, Color::cGreen);
  EXPECT_EQ(recorder->Submitted()[1].material.color, Color::cBlue);
  EXPECT_EQ(recorder->Submitted()[2].material.color, Color::cRed);
  EXPECT_TRUE(twin.IsVisible());

  // The copies go with the renderer.
  Ref<Material> copy = r.Materials()[0];
  rt.Destroy(r.Owner());
  // The destruction is complete once a frame has run. The Ref held here does not keep the copy
  // alive; it becomes empty instead.
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(Ref<Material>(body));
}

TEST_F(RenderComponentsTest, MaterialsBeyondTheSubmeshesAreReportedAndDroppedOnce) {
  AddCamera();
  Material& paint = NewMaterial("Paint", Color::cRed);
  Mesh& mesh = TwoPartBox();
  SceneObject& o = SceneObject::Create("Crowded");
  // Built while inactive, so that the check of materials against submeshes happens at the
  // activation below, inside the capture.
  o.SetActive(false);
  o.AddComponent<MeshFilter>().SetSharedMesh(Ref<Mesh>(mesh));
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  r.SetMaterials(std::vector<Ref<Material>>(5000, Ref<Material>(paint)));
  LogCapture capture;
  o.SetActive(true);
  // 5000 slots minus the 2 submeshes.
  EXPECT_EQ(capture.Count(LogLevel::Error, "4998 beyond them are ignored"), 1);
  ASSERT_EQ(r.SharedMaterials().size(), 2u);
  const std::vector<Ref<Material>> copies = r.Materials();
  // Both slots share one material, yet the copies differ, so a change to one part leaves the other
  // alone.
  EXPECT_NE(copies[0].Get(), copies[1].Get()) << "each slot gets its own copy";
  EXPECT_EQ(r.Materials()[1].Get(), copies[1].Get());
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(recorder->Submitted().size(), 2u);
  o.SetActive(false);
  o.SetActive(true);
  // The list was already cut to two entries at the first activation, so the second finds nothing
  // to report.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1) << "reported once";
}

TEST_F(RenderComponentsTest, EmissionShowsOnlyWhileTheKeywordIsOn) {
  AddCamera();
  Material& lens = NewMaterial("Lens", Color::cWhite);
  // Emission is not limited to 1; the red of 2 must reach the draw item unchanged.
  lens.SetColor(Shader::PropertyId("_EmissionColor"), Color(2.0f, 1.0f, 0.5f, 1.0f));
  Material& housing = NewMaterial("Housing", Color::cGray);
  Mesh& twoPart = TwoPartBox();
  MeshRenderer& r = AddRenderer("Lamp", Vector3(0, 0, 5), {Ref<Material>(lens), Ref<Material>(housing)}, &twoPart);
  // With a single renderer in the scene, the item index equals the slot. The items are read anew
  // on each call, so the result belongs to the latest frame.
  auto emission = [&](size_t slot) {
    const DrawItem& item = recorder->Submitted()[slot];
    return EffectiveEmission(item.material, &item.overrides);
  };

  EXPECT_FALSE(lens.IsKeywordEnabled("_EMISSION"));
  rt.RunFrame(1.0f / 60.0f);
  ASSERT_EQ(recorder->Submitted().size(), 2u);
  EXPECT_EQ(emission(0), Vector3(0.0f)) << "an emission colour alone does not glow";

  lens.EnableKeyword("_EMISSION");
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(emission(0), Vector3(2.0f, 1.0f, 0.5f));
  EXPECT_EQ(emission(1), Vector3(0.0f));

  // An override block changes the colour on every slot but never the keyword.
  PropertyOverrides fade;
  // The return value tells whether the property is known. The refused name below leaves the block
  // with just its emission colour.
  ASSERT_TRUE(fade.SetColor(Shader::PropertyId("_EmissionColor"), Color(0.5f, 0.25f, 0.0f, 1.0f)));
  EXPECT_FALSE(fade.SetColor(Shader::PropertyId("_Nope"), Color::cRed));
  r.SetPropertyOverrides(fade);
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(emission(0), Vector3(0.5f, 0.25f, 0.0f));
  // The override does reach the second item. Its emission stays 0 because that material lacks the
  // keyword, not because the block was skipped.
  EXPECT_TRUE(recorder->Submitted()[1].overrides.hasEmissionColor);
  EXPECT_EQ(emission(1), Vector3(0.0f)) << "the housing has no keyword";
  EXPECT_EQ(lens.GetColor(Shader::PropertyId("_EmissionColor")), Color(2.0f, 1.0f, 0.5f, 1.0f))
      << "overrides do not touch the material";

  lens.DisableKeyword("_EMISSION");
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(emission(0), Vector3(0.0f));

  LogCapture capture;
  lens.SetColor("_NoSuchColour", Color::cRed);
  // An unknown property is an error that names the material.
  EXPECT_EQ(capture.Count(LogLevel::Error, "Lens"), 1);
}

TEST_F(RenderComponentsTest, MeshInstanceOnFirstAccessLeavesOtherObjectsAlone) {
  SceneObject& carA = SceneObject::Create("CarA");
  SceneObject& carB = SceneObject::Create("CarB");
  MeshFilter& a = carA.AddComponent<MeshFilter>();
  MeshFilter& b = carB.AddComponent<MeshFilter>();
  a.SetSharedMesh(Ref<Mesh>(box));
  b.SetSharedMesh(Ref<Mesh>(box));
  // A copy of the positions, kept to show later that edits to the instance did not reach the
  // asset.
  const std::vector<Vector3> original = box->Vertices();

  // Has to come before GetMesh, which replaces the shared mesh of this filter with a private
  // instance.
  EXPECT_EQ(a.SharedMesh(), box) << "before the first access the asset is shared";
  Mesh* instance = a.GetMesh();
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance, box);
  EXPECT_EQ(a.GetMesh(), instance) << "later calls return the same instance";
  EXPECT_EQ(a.SharedMesh(), instance) << "and the shared mesh is the instance from then on";
  EXPECT_TRUE(instance->IsReadable());

  std::vector<Vector3> dented = instance->Vertices();
  // The half depth shrinks from 0.5 to 0.5 * 0.8 = 0.4, the extent checked below.
  for (Vector3& v : dented) v.z *= 0.8f;
  instance->SetVertices(dented);
  instance->RecalculateBounds();
  EXPECT_EQ(box->Vertices(), original) << "the asset is never edited";
  // The other filter still refers to the asset, so its object keeps the undented shape.
  EXPECT_EQ(b.SharedMesh()->Vertices(), original);
  EXPECT_NEAR(instance->Bounds().Extents().z, 0.4f, 1e-5f);
  EXPECT_NEAR(box->Bounds().Extents().z, 0.5f, 1e-5f);

  // A wrong vertex count is refused; the instance is destroyed with its component.
  LogCapture capture;
  // Three positions for a mesh that has more: the call logs an error and leaves the vertex count
  // as it was.
  instance->SetVertices(std::vector<Vector3>(3));
  EXPECT_EQ(capture.Count(LogLevel::Error, "SetVertices"), 1);
  EXPECT_EQ(instance->VertexCount(), original.size());
  // Made before the destruction, to watch the instance go with its filter. The box belongs to the
  // assets and stays.
  Ref<Mesh> ref(instance);
  rt.Destroy(carA);
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<Mesh>(box));
}

// The render walk keeps each renderer's resolved mesh, handle and sub-mesh
// count between frames; every edit below must show in the next frame's items.
TEST_F(RenderComponentsTest, ResolvedDrawStateFollowsMeshMaterialAndBackendChanges) {
  using Edit = std::function<void(MeshRenderer&)>;
  // One edit made between two frames, with what the second frame must show. Color and sameMesh are
  // not looked at when no items are expected.
  struct Case {
    const char* edit;
    Edit apply;
    size_t items;    ///< Draw items of the renderer in the next frame.
    Color color;     ///< Colour of its first item.
    bool sameMesh;   ///< Drawn from the mesh of the first frame.
  };
  // Looks the filter up at the time of the edit, since each pass works on a new object.
  auto filter = [](MeshRenderer& r) { return r.Owner().GetComponent<MeshFilter>(); };
  const Color grey = Color::cGray, red = Color::cRed;
  const Case cases[] = {
      {"nothing", [](MeshRenderer&) {}, 2, grey, true},
      {"mesh swapped for a one-part box",
       [&](MeshRenderer& r) { filter(r)->SetSharedMesh(Ref<Mesh>(box)); }, 1, grey, false},
      {"mesh instance made", [&](MeshRenderer& r) { filter(r)->GetMesh(); }, 2, grey, false},
      {"drawn mesh cut to one sub-mesh",
       [&](MeshRenderer& r) {
         // The index list of both parts is set back as one range, so two submeshes become one.
         // EditData changes the mesh in place, which is why sameMesh stays true here but not for a
         // new instance.
         Mesh* m = filter(r)->SharedMesh();
         const std::vector<uint32_t> all = m->Triangles();
         m->EditData().SetIndices(all);
       },
       1, grey, true},
      {"mesh destroyed", [&](MeshRenderer& r) { rt.Destroy(*filter(r)->SharedMesh()); }, 0, grey, false},
      {"filter destroyed", [&](MeshRenderer& r) { rt.Destroy(*filter(r)); }, 0, grey, false},
      {"material swapped in its slot",
       [this](MeshRenderer& r) { r.SetSharedMaterialAt(0, Ref<Material>(NewMaterial("red", Color::cRed))); },
       2, red, true},
      {"material recoloured", [](MeshRenderer& r) { r.SharedMaterial()->SetColor(Color::cRed); }, 2, red, true},
      {"material destroyed", [this](MeshRenderer& r) { rt.Destroy(*r.SharedMaterial()); }, 2, Color::cWhite, true},
      {"backend replaced",
       [this](MeshRenderer&) {
         // The fixture's pointer is renewed together with the backend, because the items of the
         // next frame arrive at the new one.
         auto backend = std::make_unique<RecordingBackend>();
         recorder = backend.get();
         render.SetBackend(std::move(backend));
       },
       2, grey, true},
  };
  AddCamera();
  for (const Case& k : cases) {
    // New materials and a new mesh on each pass, since the edits recolour, cut or destroy them.
    Material& first = NewMaterial("grey", grey);
    Material& second = NewMaterial("grey too", grey);
    MeshRenderer& r = AddRenderer("Subject", Vector3(0, 0, 10), {Ref<Material>(first), Ref<Material>(second)}, &TwoPartBox());
    // A layer other than the default, to show that it still reaches the items after each edit.
    r.Owner().SetLayer(3);
    rt.RunFrame(1.0f / 60.0f);
    ASSERT_EQ(recorder->Submitted().size(), 2u) << k.edit;
    // Remembers the mesh data and not the handle. The data can be compared across backends, as the
    // case with the replaced backend needs.
    const MeshData* firstMesh = recorder->GetMesh(recorder->Submitted().front().mesh);
    k.apply(r);
    rt.RunFrame(1.0f / 60.0f);
    const auto items = recorder->Submitted();
    ASSERT_EQ(items.size(), k.items) << k.edit;
    // A renderer that submits nothing must not count as visible, even though it is enabled and in
    // view.
    EXPECT_EQ(r.IsVisible(), k.items > 0) << k.edit;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].subMesh, i) << k.edit;
      EXPECT_EQ(items[i].layer, 3u) << k.edit;
      const MeshData* drawn = recorder->GetMesh(items[i].mesh);
      ASSERT_NE(drawn, nullptr) << k.edit;
      EXPECT_EQ(drawn == firstMesh, k.sameMesh) << k.edit;
    }
    // Guarded because the two cases with a destroyed mesh or filter leave no first item. A
    // destroyed material still draws, in white.
    if (!items.empty()) EXPECT_EQ(items[0].material.color, k.color) << k.edit;
    rt.Destroy(r.Owner());
    // Completes the destruction, so the item count of the next pass covers its own subject alone.
    rt.RunFrame(1.0f / 60.0f);
  }
}

TEST_F(RenderComponentsTest, NonReadableMeshesRefuseReadsButStillDraw) {
  AddCamera();
  // The second argument is the readable flag. It governs access to the vertices from code and does
  // not stop the renderer from drawing.
  Mesh& sealed = rt.Assets().Create<Mesh>(MakeBoxMesh(Vector3(1.0f)), false);
  sealed.SetName("sealed");
  MeshRenderer& r = AddRenderer("Sealed", Vector3(0, 0, 5), {Ref<Material>(NewMaterial("m", Color::cWhite))}, &sealed);
  LogCapture capture;
  // A refused read gives an empty list and one error that names the mesh.
  EXPECT_TRUE(sealed.Vertices().empty());
  EXPECT_EQ(capture.Count(LogLevel::Error, "\"sealed\" is not readable"), 1);
  std::unique_ptr<Mesh> clone = sealed.Clone();
  EXPECT_FALSE(clone->IsReadable()) << "a clone keeps the flag";
  EXPECT_EQ(clone->VertexCount(), sealed.VertexCount());
  // GetMesh makes an instance even of a sealed mesh. The filter holds that instance from here on,
  // so the frame below draws it and not the original.
  EXPECT_FALSE(r.Filter()->GetMesh()->IsReadable());
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(r.IsVisible());
}

TEST_F(RenderComponentsTest, MainCameraIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::Main(rt), nullptr);
  // Enabled and active, but with the wrong tag, so Main still finds nothing.
  AddCamera("Untagged");
  Camera& disabled = AddCamera();
  disabled.SetEnabled(false);
  Camera& inactive = AddCamera();
  // The component stays enabled; the inactive object alone rules it out.
  inactive.Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(rt), nullptr);
  Camera& main = AddCamera();
  EXPECT_EQ(Camera::Main(rt), &main);
  EXPECT_EQ(Camera::Main(), &main) << "the current runtime's";
  // This camera was created before main, so it takes over as soon as it is enabled.
  disabled.SetEnabled(true);
  EXPECT_EQ(Camera::Main(rt), &disabled) << "scene order decides between enabled ones";
}

TEST_F(RenderComponentsTest, CamerasAndLightsReachTheFrameFromTheirTransforms) {
  Camera& camera = AddCamera();
  camera.SetFieldOfView(40.0f);
  camera.GetTransform().SetPosition(Vector3(1, 2, 3));
  SceneObject& sun = SceneObject::Create("Sun");
  // Unrotated, the light points along +z; a pitch of 90 degrees about x turns that to -y.
  sun.GetTransform().SetEulerAngles(Vector3(90, 0, 0));
  Light& light = sun.AddComponent<Light>();
  light.SetType(LightType::Directional);
  // The setter is handed a NaN, and the frame data must carry 0 in its place.
  light.SetIntensity(std::nanf(""));
  const CameraData data = camera.ToData();
  EXPECT_EQ(data.position, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(data.fieldOfView, 40.0f);
  const LightData l = light.ToData();
  EXPECT_NEAR(l.direction.y, -1.0f, 1e-5f) << "a sun pitched 90 degrees shines straight down";
  EXPECT_EQ(l.intensity, 0.0f) << "a non-finite intensity is dropped";
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(render.Stats().cameras, 1u);
  // The light is counted although its intensity ended up as 0.
  EXPECT_EQ(render.Stats().lights, 1u);
}

}  // namespace
}  // namespace engine
