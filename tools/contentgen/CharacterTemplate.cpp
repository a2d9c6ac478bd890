/*
 * Builds the on-foot player as a JSON object tree and writes it under the generated directory with
 * three materials and an animator controller. WriteCharacterTemplate writes the materials and the
 * controller first, then the tree from Builder. The files are tied together by plain text: the
 * tree names the others by path, and the clips find the figure's joints by object name. Inside the
 * tree, components point at one another by number, so whatever is pointed at gets its id before
 * the reference is made.
 */
#include "tools/contentgen/CharacterTemplate.h"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "tools/contentgen/ManifestFile.h"

namespace engine::content {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The capsule: 1.8 m tall, 0.3 m radius, the object's origin at its centre
// (0.9 m above the feet), so "half the capsule's height above" a point is
// where the character stands on it.
constexpr float cHeight = 1.8f;
constexpr float cRadius = 0.3f;
constexpr float cEye = 1.62f;     // m above the feet
constexpr float cHipY = 0.95f;    // hip joint above the feet
// The leg pivots sit 4 cm below the hips, at 0.95 - 0.04 = 0.91 m, so a straight 0.9 m leg ends 1
// cm above the ground. Change the hip height and the leg length together.
constexpr float cLegLength = 0.9f;
constexpr float cShoulderY = 0.52f;  // above the hips
constexpr float cArmLength = 0.62f;

json Vec(float x, float y, float z) { return {x, y, z}; }
json Ref(int id) { return {{"ref", id}}; }

// Makes the template's objects and numbers them. Objects and the components that are referred to
// draw on one counter, so an id is unique across both kinds. JSON values are copied when pushed
// into a parent, so a child must be complete before it is added.
class Builder {
 public:
  // Both arrays are created even when they stay empty, so callers can push to them without a
  // check. The rotation is the identity quaternion, w last.
  json Object(const std::string& name, const json& position) {
    return {{"id", ++mNextId}, {"name", name}, {"position", position}, {"rotation", {0, 0, 0, 1}},
            {"components", json::array()}, {"children", json::array()}};
  }
  json Shape(const std::string& name, const char* mesh, const json& position, const json& scale, const std::string& material) {
    json o = Object(name, position);
    o["scale"] = scale;
    o["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", std::string("generated/meshes/") + mesh + ".mesh"}}}});
    o["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", {material}}}}});
    return o;
  }
  /// A limb hanging from its pivot: the pivot is the joint the clips turn.
  json Limb(const std::string& name, const json& pivot, float length, float width, const std::string& material) {
    // The pivot carries no scale, and the mesh hangs below it as a child. Turning the pivot
    // therefore swings the limb from its top end, and other children of the pivot, such as a foot,
    // are not stretched by the limb's scale.
    json o = Object(name, pivot);
    // A 0.9 m leg has its mesh centred 0.45 m below the joint, with 0.45 as the capsule's vertical
    // scale.
    o["children"].push_back(Shape(name + "_Mesh", "capsule", Vec(0.0f, -0.5f * length, 0.0f),
                                  Vec(width, 0.5f * length, width), material));
    return o;
  }
  // One anchor serves as both minimum and maximum, so the rectangle hangs from a single point of
  // its parent and does not span a stretch of it.
  json Rect(const json& anchor, const json& position, const json& size) {
    return {{"type", "LayoutRect"},
            {"fields", {{"AnchorMin", anchor}, {"AnchorMax", anchor}, {"AnchoredPosition", position}, {"SizeDelta", size}}}};
  }
  /// A stick: a round pad that takes the drag, its knob a child image.
  json Stick(const std::string& name, const json& anchor, const json& position, int& stickId) {
    json pad = Object(name, Vec(0, 0, 0));
    // The LayoutRect places interface objects, so the position and rotation that Object put in are
    // taken out again.
    pad.erase("position");
    pad.erase("rotation");
    pad["components"].push_back(Rect(anchor, position, {400, 400}));
    pad["components"].push_back({{"type", "Image"}, {"fields", {{"Texture", "generated/ui/button_round.png"}, {"Color", "#14181F80"}}}});
    json knob = Object(name + "Knob", Vec(0, 0, 0));
    knob.erase("position");
    knob.erase("rotation");
    // This id belongs to the knob's Image component, not to the knob object, because StickIcon
    // refers to the image.
    const int knobImage = ++mNextId;
    knob["components"].push_back({{"type", "LayoutRect"}, {"fields", {{"SizeDelta", {170, 170}}}}});
    knob["components"].push_back({{"id", knobImage}, {"type", "Image"},
                                  {"fields", {{"Texture", "generated/ui/button_round.png"}, {"Color", "#DDE3EBCC"}, {"RaycastTarget", false}}}});
    pad["children"].push_back(knob);
    // Hands the caller the id of the stick component, not of the pad, for CharacterInput to refer
    // to.
    stickId = ++mNextId;
    // MaxRadius is half the pad's width of 400, so resize the two together.
    pad["components"].push_back({{"id", stickId}, {"type", "MobileStickUI"},
                                 {"fields", {{"StickIcon", Ref(knobImage)}, {"MaxRadius", 200.0f}, {"DeadZone", 30.0f}}}});
    return pad;
  }

  json Build() {
    const std::string skin = "generated/templates/Character/Skin.json";
    const std::string shirt = "generated/templates/Character/Shirt.json";
    const std::string trousers = "generated/templates/Character/Trousers.json";
    json root = Object("Character", Vec(0.0f, 0.5f * cHeight, 0.0f));
    // 1.62 - 0.9 = 0.72 m above the capsule's centre. The head point is a child of the root and
    // not of the hips, so the dip of the walk cycle does not shake the camera.
    json head = Object("Head", Vec(0.0f, cEye - 0.5f * cHeight, 0.09f));
    const int headId = head["id"];
    root["children"].push_back(head);

    // The figure, its origin at the feet.
    json model = Object("Model", Vec(0.0f, -0.5f * cHeight, 0.0f));
    const int animatorId = ++mNextId;
    // The animator sits on Model, so the clips' paths start at its child, as in "Hips/LegL".
    // Renaming or moving a joint means changing those paths too.
    model["components"].push_back({{"id", animatorId}, {"type", "Animator"},
                                   {"fields", {{"Controller", "generated/templates/Character/WalkAnimator.json"}}}});
    json hips = Object("Hips", Vec(0.0f, cHipY, 0.0f));
    hips["children"].push_back(Shape("Pelvis", "box", Vec(0.0f, 0.0f, 0.0f), Vec(0.32f, 0.16f, 0.2f), trousers));
    // The idle clip's torso curve starts and ends at this same height of 0.3; keep them equal or
    // the torso shifts when the clip plays.
    hips["children"].push_back(Shape("Torso", "box", Vec(0.0f, 0.3f, 0.0f), Vec(0.38f, 0.46f, 0.22f), shirt));
    hips["children"].push_back(Shape("Neck", "cylinder", Vec(0.0f, 0.58f, 0.0f), Vec(0.1f, 0.1f, 0.1f), skin));
    hips["children"].push_back(Shape("HeadMesh", "sphere", Vec(0.0f, cEye - cHipY + 0.02f, 0.0f), Vec(0.22f, 0.25f, 0.23f), skin));
    hips["children"].push_back(Limb("ArmL", Vec(-0.24f, cShoulderY, 0.0f), cArmLength, 0.1f, shirt));
    hips["children"].push_back(Limb("ArmR", Vec(0.24f, cShoulderY, 0.0f), cArmLength, 0.1f, shirt));
    json legL = Limb("LegL", Vec(-0.1f, -0.04f, 0.0f), cLegLength, 0.14f, trousers);
    json legR = Limb("LegR", Vec(0.1f, -0.04f, 0.0f), cLegLength, 0.14f, trousers);
    // Feet go on the leg pivots so that they swing with the legs, and before the legs are copied
    // into the hips below.
    for (json* leg : {&legL, &legR})
      (*leg)["children"].push_back(Shape("Foot", "box", Vec(0.0f, -cLegLength + 0.04f, 0.06f), Vec(0.12f, 0.08f, 0.26f), trousers));
    hips["children"].push_back(legL);
    hips["children"].push_back(legR);
    model["children"].push_back(hips);
    root["children"].push_back(model);

    // Input and the phone's controls.
    json input = Object("Input", Vec(0, 0, 0));
    json ui = Object("MobileControls", Vec(0, 0, 0));
    ui.erase("position");
    ui.erase("rotation");
    ui["components"].push_back({{"type", "LayoutRect"}});
    ui["components"].push_back({{"type", "Canvas"}, {"fields", {{"SortOrder", 10}}}});
    ui["components"].push_back({{"type", "CanvasScaler"},
                                {"fields", {{"ScaleMode", "ScaleWithScreenSize"}, {"ReferenceResolution", {1920, 1080}},
                                            {"MatchWidthOrHeight", 0.5}}}});
    // The id of the controls' root object, unlike the stick and button ids, which name components.
    const int uiId = ui["id"];
    int moveId = 0, viewId = 0;
    // Stick fills in the ids, so both calls must come before the references to them are made
    // below.
    ui["children"].push_back(Stick("MoveStick", {0, 0}, {300, 300, 0}, moveId));
    ui["children"].push_back(Stick("ViewStick", {1, 0}, {-300, 300, 0}, viewId));
    json enter = Object("EnterButton", Vec(0, 0, 0));
    enter.erase("position");
    enter.erase("rotation");
    enter["components"].push_back(Rect({1, 0}, {-650, 160, 0}, {200, 200}));
    enter["components"].push_back({{"type", "Image"}, {"fields", {{"Texture", "generated/ui/button_round.png"}, {"Color", "#14181FB3"}}}});
    const int buttonId = ++mNextId;
    enter["components"].push_back({{"id", buttonId}, {"type", "ButtonCustom"},
                                   {"fields", {{"PressedColor", "#9FB8D9FF"}, {"HighlightedColor", "#FFFFFFFF"}}}});
    json icon = Object("Icon", Vec(0, 0, 0));
    icon.erase("position");
    icon.erase("rotation");
    icon["components"].push_back({{"type", "LayoutRect"}, {"fields", {{"SizeDelta", {130, 130}}}}});
    icon["components"].push_back({{"type", "Image"}, {"fields", {{"Texture", "generated/ui/icon_exit_car.png"}, {"Color", "#F2F4F7"}, {"RaycastTarget", false}}}});
    enter["children"].push_back(icon);
    ui["children"].push_back(enter);
    input["children"].push_back(ui);
    const int inputId = ++mNextId;
    input["components"].push_back({{"id", inputId}, {"type", "CharacterInput"},
                                   {"fields", {{"PfrentForUI", Ref(uiId)}, {"MoveStick", Ref(moveId)}, {"ViewStick", Ref(viewId)},
                                               {"MobileViewMultiplier", 10.0f}, {"EntrerInCarBtn", Ref(buttonId)}}}});
    root["children"].push_back(input);

    root["components"].push_back({{"type", "CharacterMover"},
                                  {"fields", {{"Radius", cRadius}, {"Height", cHeight}, {"StepOffset", 0.3f}, {"SlopeLimit", 45.0f}}}});
    root["components"].push_back({{"type", "SimpleCharacterController"},
                                  {"fields", {{"CameraParent", Ref(headId)}, {"Input", Ref(inputId)}, {"ChangeCameraSpeed", 5.0f},
                                              {"MaxSpeed", 5.0f}, {"ModelAnimator", Ref(animatorId)}}}});
    return {{"template", root}};
  }

 private:
  int mNextId = 0;
};

/// Idle: a slow breath (the torso rises 1 cm, the arms sway 2 degrees over
/// 3 s). Walk: one stride per second of clip, legs swinging +-28 degrees and
/// the arms against them, the hips dipping 3 cm at each footfall; the walk
/// state plays at 1.6 x, a brisk stride for the 5 m/s of full stick.
json WalkAnimator() {
  auto curve = [](std::initializer_list<std::pair<float, float>> keys) {
    json c = json::array();
    for (const auto& [t, v] : keys) c.push_back({t, v});
    return c;
  };
  // The last key of each curve repeats the first, so the loop has no jump. Each arm swings against
  // the leg on its side, and the hips are lowest at 0 and 0.5 s, when the legs are furthest apart.
  // At 1.6 x a cycle takes 0.625 s, in which 5 m/s covers about 3.1 m, or two steps.
  json walk = json::array({
      {{"Path", "Hips/LegL"}, {"Property", "Rotation"}, {"X", curve({{0, 28}, {0.5f, -28}, {1, 28}})}},
      {{"Path", "Hips/LegR"}, {"Property", "Rotation"}, {"X", curve({{0, -28}, {0.5f, 28}, {1, -28}})}},
      {{"Path", "Hips/ArmL"}, {"Property", "Rotation"}, {"X", curve({{0, -22}, {0.5f, 22}, {1, -22}})}},
      {{"Path", "Hips/ArmR"}, {"Property", "Rotation"}, {"X", curve({{0, 22}, {0.5f, -22}, {1, 22}})}},
      {{"Path", "Hips"}, {"Property", "Position"},
       {"Y", curve({{0, cHipY - 0.03f}, {0.25f, cHipY}, {0.5f, cHipY - 0.03f}, {0.75f, cHipY}, {1, cHipY - 0.03f}})}}});
  json idle = json::array({
      {{"Path", "Hips/ArmL"}, {"Property", "Rotation"}, {"Z", curve({{0, -2}, {1.5f, -4}, {3, -2}})}},
      {{"Path", "Hips/ArmR"}, {"Property", "Rotation"}, {"Z", curve({{0, 2}, {1.5f, 4}, {3, 2}})}},
      {{"Path", "Hips/Torso"}, {"Property", "Position"}, {"Y", curve({{0, 0.3f}, {1.5f, 0.31f}, {3, 0.3f}})}}});
  // The two thresholds differ to stop flicker: walking starts above 0.3 and ends below 0.2, so a
  // speed of 0.25 keeps whichever state is playing.
  auto cond = [](const char* mode, float threshold) {
    return json::array({{{"Parameter", "Speed"}, {"Mode", mode}, {"Threshold", threshold}}});
  };
  return {{"type", "AnimatorController"},
          {"fields",
           {{"Parameters", json::array({{{"Name", "Speed"}, {"Type", "Float"}, {"Default", 0}}})},
            {"States", json::array({{{"Name", "Idle"}, {"Clip", "Idle"}}, {{"Name", "Walk"}, {"Clip", "Walk"}, {"Speed", 1.6f}}})},
            {"DefaultState", "Idle"},
            {"Transitions", json::array({{{"From", "Idle"}, {"To", "Walk"}, {"Duration", 0.2f}, {"Conditions", cond("Greater", 0.3f)}},
                                         {{"From", "Walk"}, {"To", "Idle"}, {"Duration", 0.25f}, {"Conditions", cond("Less", 0.2f)}}})},
            {"Clips", json::array({{{"Name", "Walk"}, {"Length", 1.0f}, {"Loop", true}, {"Curves", walk}},
                                   {{"Name", "Idle"}, {"Length", 3.0f}, {"Loop", true}, {"Curves", idle}}})}}}};
}

}  // namespace

// Stops at the first file that fails and returns false; files written before it are left in place.
bool WriteCharacterTemplate(const fs::path& root, nlohmann::json& files, std::string& error) {
  const struct {
    const char* name;
    float r, g, b;
  } materials[] = {{"Skin", 0.86f, 0.67f, 0.52f}, {"Shirt", 0.16f, 0.45f, 0.62f}, {"Trousers", 0.18f, 0.19f, 0.24f}};
  // The names become file names that must match the material paths in Builder::Build.
  for (const auto& m : materials) {
    const json material = {{"type", "Material"}, {"fields", {{"Color", {m.r, m.g, m.b, 1.0f}}, {"Smoothness", 0.3f}}}};
    if (!WriteManifestedFile(root, std::string("templates/Character/") + m.name + ".json", material.dump(2) + "\n", files, error))
      return false;
  }
  if (!WriteManifestedFile(root, "templates/Character/WalkAnimator.json", WalkAnimator().dump(2) + "\n", files, error)) return false;
  Builder builder;
  return WriteManifestedFile(root, "templates/Character.json", builder.Build().dump(2) + "\n", files, error);
}

}  // namespace engine::content
