/*
 * Assembles the parked trailer as a tree of JSON objects and writes it with its two materials.
 * WriteTrailerTemplate writes the materials first, then dumps the tree that Builder::Build
 * returns. Build makes its nodes through Object, Box and Lamp, which draw ids from one shared
 * counter, and components point at other nodes by those ids. The placement follows from the
 * dimension constants below, so a changed size moves colliders, visible boxes, wheels and lamps
 * together. A node is copied when it is pushed into its parent, so it has to be complete by then.
 */
#include "tools/contentgen/TrailerTemplate.h"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "tools/contentgen/ManifestFile.h"

namespace engine::content {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Dimensions (m): the bed spans z = -1.1 .. 1.1, the axle sits 0.1 behind its
// middle, the drawbar runs forward to the hitch at z = 2.45.
constexpr float cMass = 300.0f;        // kg
constexpr float cBedWidth = 1.5f;
constexpr float cBedLength = 2.2f;
constexpr float cBedFloor = 0.56f;     // underside of the bed
constexpr float cSideHeight = 0.4f;
constexpr float cAxleZ = -0.1f;
constexpr float cWheelRadius = 0.3f;
constexpr float cTyreWidth = 0.18f;
// Centre of a tyre: half the bed (0.75) plus half the tyre (0.09) plus a 4 cm gap gives x = 0.88,
// so the tyre's inner face stands at 0.79, clear of the bed's side at 0.75.
constexpr float cWheelX = 0.5f * cBedWidth + 0.5f * cTyreWidth + 0.04f;
constexpr float cHitchZ = 2.45f;
constexpr float cLegZ = 1.95f;
constexpr float cLegRaise = 0.25f;
// The centre of mass 0.15 m ahead of the axle: about 20 kg rest on the hitch
// (on the leg while parked), so the trailer neither tips back nor snakes.
constexpr float cComZ = cAxleZ + 0.15f;
// Level with the middle of the floor plate, which spans y = 0.56 .. 0.64.
constexpr float cComY = 0.6f;
// Springs for a 1.8 Hz bounce on half the mass, damping ratio 0.5:
// k = m/2 (2 pi f)^2, c = 2 zeta sqrt(k m/2).
constexpr float cTravel = 0.15f;
// Also sets how far the wheel collider's centre is raised in Build; the two have to change
// together.
constexpr float cTarget = 0.5f;
constexpr float cBrakeTorque = 500.0f;  // N m per wheel

json Vec(float x, float y, float z) { return {x, y, z}; }
// Points at another object of the same template by its id. The id has to be read from the finished
// node, since only Object hands them out.
json Ref(int id) { return {{"ref", id}}; }

// Holds nothing but the id counter. Ids follow the order of the calls, so the same code gives the
// same file on each run, while a node inserted early shifts the ids of those after it.
class Builder {
 public:
  // Returns a bare node with the next id, starting at 1. The position is relative to the parent it
  // is pushed into; the default rotation is the identity quaternion in x, y, z, w order.
  json Object(const std::string& name, const json& position, const json& rotation = json::array({0, 0, 0, 1})) {
    return {{"id", ++mNextId}, {"name", name}, {"position", position}, {"rotation", rotation},
            {"components", json::array()}, {"children", json::array()}};
  }
  /// A box of `size` shown with `material` (the unit box mesh scaled).
  json Box(const std::string& name, const json& position, const json& size, const std::string& material) {
    json o = Object(name, position);
    // The unit mesh has edges of 1 m, so the scale is the box's size in metres.
    o["scale"] = size;
    o["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", "generated/meshes/box.mesh"}}}});
    o["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", {material}}}}});
    return o;
  }
  /// A lamp: a small glowing box that the trailer's lighting switches.
  json Lamp(const std::string& name, const json& position, const char* type, const char* kind) {
    // `kind` picks a family of three assets by suffix: "BrakeLamp" gives BrakeLamp.json (the
    // material shown at first), BrakeLampAnimator.json and BrakeLampOn.json. `type` is independent
    // of it and names the signal the lamp answers to.
    const std::string base = std::string("generated/templates/Hatchback/") + kind;
    json o = Box(name, position, Vec(0.16f, 0.07f, 0.03f), base + ".json");
    o["components"].push_back({{"type", "Animator"}, {"fields", {{"Controller", base + "Animator.json"}}}});
    o["components"].push_back({{"type", "LightObject"},
                               {"fields", {{"Health", 10.0f}, {"CarLightType", type}, {"OnLightMaterial", base + "On.json"}}}});
    return o;
  }

  // Builds the whole tree with the root on the ground below the bed's middle. Nodes that
  // components refer to (COM, hitch, leg, wheels) have their ids saved on the way; the root's own
  // components come last, once those ids are known.
  json Build() {
    const std::string paint = "generated/templates/Trailer/Paint.json";
    const std::string dark = "generated/templates/Trailer/Frame.json";
    const std::string tyre = "generated/templates/Hatchback/WheelTyre.json";
    json root = Object("Trailer", Vec(0, 0, 0));
    json com = Object("COM", Vec(0.0f, cComY, cComZ));
    const int comId = com["id"];
    root["children"].push_back(com);

    // Body: one box for the bed with its sides (the inside is not driven on)
    // and a thin one for the drawbar; both clear of the tyres.
    json colliders = Object("Colliders", Vec(0, 0, 0));
    // Adds one more BoxCollider to the single "Colliders" node, so the shapes share its origin and
    // are placed by their centres alone.
    auto box = [&](const json& centre, const json& size) {
      colliders["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"Center", centre}, {"Size", size}}}});
    };
    // Spans y = 0.56 .. 1.04: the 0.08 floor plate and the 0.4 sides on top of it.
    box(Vec(0.0f, cBedFloor + 0.5f * (cSideHeight + 0.08f), 0.0f), Vec(cBedWidth, cSideHeight + 0.08f, cBedLength));
    // Runs from the bed's front edge at z = 1.1 to 2.35, 0.1 short of the hitch: the centre is the
    // mean of both ends (1.725), the length their difference (1.25).
    box(Vec(0.0f, cHitchHeight + 0.02f, 0.5f * (0.5f * cBedLength + cHitchZ - 0.1f)),
        Vec(0.14f, 0.1f, cHitchZ - 0.1f - 0.5f * cBedLength));
    root["children"].push_back(colliders);

    json model = Object("Model", Vec(0, 0, 0));
    model["children"].push_back(Box("Floor", Vec(0.0f, cBedFloor + 0.04f, 0.0f), Vec(cBedWidth, 0.08f, cBedLength), paint));
    const float sideY = cBedFloor + 0.08f + 0.5f * cSideHeight;
    // Side walls are shifted inwards by half their 4 cm thickness, so their outer faces are flush
    // with the bed's edge at x = 0.75; front and tailgate do the same in z.
    model["children"].push_back(Box("Side_L", Vec(-0.5f * cBedWidth + 0.02f, sideY, 0.0f), Vec(0.04f, cSideHeight, cBedLength), paint));
    model["children"].push_back(Box("Side_R", Vec(0.5f * cBedWidth - 0.02f, sideY, 0.0f), Vec(0.04f, cSideHeight, cBedLength), paint));
    model["children"].push_back(Box("Front", Vec(0.0f, sideY, 0.5f * cBedLength - 0.02f), Vec(cBedWidth, cSideHeight, 0.04f), paint));
    model["children"].push_back(Box("Tailgate", Vec(0.0f, sideY, -0.5f * cBedLength + 0.02f), Vec(cBedWidth, cSideHeight, 0.04f), paint));
    // The drawbar: two rails from the bed's front corners meeting at the hitch.
    for (int side = -1; side <= 1; side += 2) {
      const float x0 = 0.45f * static_cast<float>(side), z0 = 0.5f * cBedLength, z1 = cHitchZ - 0.12f;
      const float length = std::hypot(x0, z1 - z0);
      // Turns the box's long z axis from the bed corner towards the middle. For the left rail x0 =
      // -0.45 and z runs from 1.1 to 2.33, so yaw = atan2(0.45, 1.23), about 20 degrees towards
      // +x; the right rail gets the opposite sign.
      const float yaw = std::atan2(-x0, z1 - z0);
      json rail = Box(side < 0 ? "Drawbar_L" : "Drawbar_R", Vec(0.5f * x0, cHitchHeight + 0.05f, 0.5f * (z0 + z1)),
                      Vec(0.07f, 0.07f, length), dark);
      // Quaternion of a turn about the y axis, hence the half angles. It is set after Box, which
      // leaves the identity.
      rail["rotation"] = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
      model["children"].push_back(rail);
    }
    model["children"].push_back(Box("Coupler", Vec(0.0f, cHitchHeight + 0.03f, cHitchZ - 0.08f), Vec(0.1f, 0.09f, 0.22f), dark));
    for (int side = -1; side <= 1; side += 2) {
      const float x = static_cast<float>(side) * cWheelX;
      // 3 cm wider than the tyre on each side, which leaves 1 cm to the bed (0.88 - 0.12 = 0.76).
      // The underside at 0.655 is 5.5 cm above the tyre's top at its built position.
      model["children"].push_back(Box(side < 0 ? "Mudguard_L" : "Mudguard_R", Vec(x, 2.0f * cWheelRadius + 0.07f, cAxleZ),
                                      Vec(cTyreWidth + 0.06f, 0.03f, 0.75f), dark));
    }
    root["children"].push_back(model);

    // Lamps on the tailgate: tail (the main lights), brake and indicator each side.
    const float lampY = cBedFloor + 0.22f, lampZ = -0.5f * cBedLength - 0.02f;
    // The tail lamps borrow the brake lamp's assets but answer to "Main". They sit 9 cm above the
    // brake lamps, and with lamps 7 cm high that leaves a 2 cm gap. lampZ puts all six 5 mm behind
    // the tailgate's outer face.
    root["children"].push_back(Lamp("TailLamp_L", Vec(-0.55f, lampY + 0.09f, lampZ), "Main", "BrakeLamp"));
    root["children"].push_back(Lamp("TailLamp_R", Vec(0.55f, lampY + 0.09f, lampZ), "Main", "BrakeLamp"));
    root["children"].push_back(Lamp("BrakeLamp_L", Vec(-0.55f, lampY, lampZ), "Brake", "BrakeLamp"));
    root["children"].push_back(Lamp("BrakeLamp_R", Vec(0.55f, lampY, lampZ), "Brake", "BrakeLamp"));
    root["children"].push_back(Lamp("Indicator_L", Vec(-0.35f, lampY, lampZ), "TurnLeft", "Indicator"));
    root["children"].push_back(Lamp("Indicator_R", Vec(0.35f, lampY, lampZ), "TurnRight", "Indicator"));

    // The hitch: a trigger sphere on the connector layer at the drawbar's tip.
    json hitch = Object("TrailerConnector", Vec(0.0f, cHitchHeight, cHitchZ));
    hitch["layer"] = cTrailerConnectorLayer;
    hitch["components"].push_back({{"type", "SphereCollider"}, {"fields", {{"IsTrigger", true}, {"Radius", 0.8f}}}});
    const int hitchId = hitch["id"];
    root["children"].push_back(hitch);

    // The support leg: its foot on the ground while parked (the leg object at
    // y = 0), raised by cLegRaise while coupled. Its box collider carries the
    // drawbar's share of the weight while parked.
    json leg = Object("SupportLeg", Vec(0.0f, 0.0f, cLegZ));
    // The collider reaches from the ground to the hitch height (y = 0 .. 0.45), so it touches the
    // ground exactly when the leg object is at y = 0.
    leg["components"].push_back({{"type", "BoxCollider"},
                                 {"fields", {{"Center", Vec(0.0f, 0.5f * cHitchHeight, 0.0f)},
                                             {"Size", Vec(0.12f, cHitchHeight, 0.12f)}}}});
    leg["children"].push_back(Box("Post", Vec(0.0f, 0.5f * cHitchHeight + 0.05f, 0.0f),
                                  Vec(0.06f, cHitchHeight - 0.1f, 0.06f), dark));
    leg["children"].push_back(Box("Foot", Vec(0.0f, 0.03f, 0.0f), Vec(0.14f, 0.06f, 0.14f), dark));
    const int legId = leg["id"];
    root["children"].push_back(leg);

    const float half = 0.5f * cMass;
    const float omega = 2.0f * 3.14159265f * 1.8f;
    // With half = 150 kg and omega = 11.31 rad/s this gives about 19,200 N/m per wheel, and the
    // damper below about 1,700 N s/m. Both follow cMass, so the bounce rate stays the same when
    // the mass changes.
    const float spring = half * omega * omega;
    const float damper = 2.0f * 0.5f * std::sqrt(spring * half);
    json wheelRefs = json::array();
    int ids[2];
    json wheels[2];
    // Both wheel nodes are made before either is filled in, because each one's anti-roll entry
    // needs the other's id.
    for (int i = 0; i < 2; ++i) {
      wheels[i] = Object(i == 0 ? "Wheel_L" : "Wheel_R", Vec(i == 0 ? -cWheelX : cWheelX, cWheelRadius, cAxleZ));
      ids[i] = wheels[i]["id"];
    }
    for (int i = 0; i < 2; ++i) {
      json& w = wheels[i];
      json view = Object("View", Vec(0, 0, 0));
      const int viewId = view["id"];
      const float s = std::sqrt(0.5f);
      // A quarter turn about z lays the cylinder, which stands along y, across the trailer.
      json t = Object("Tyre", Vec(0, 0, 0), {0.0f, 0.0f, s, s});
      // The scale applies along the cylinder's own axes, before the turn: y is the tyre's width, x
      // and z its diameter. The mesh has diameter and height 1, so these are metres.
      t["scale"] = Vec(2.0f * cWheelRadius, cTyreWidth, 2.0f * cWheelRadius);
      t["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", "generated/meshes/cylinder.mesh"}}}});
      t["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", {tyre}}}}});
      view["children"].push_back(t);
      // 1 cm wider than the tyre, so the hub shows 5 mm on either face.
      json hubcap = Box("Hub", Vec(0.0f, 0.0f, 0.0f), Vec(cTyreWidth + 0.01f, 0.22f, 0.22f), dark);
      view["children"].push_back(hubcap);
      // The centre is raised by the part of the travel beyond the target position: 0.15 * (1 -
      // 0.5) = 0.075 m above the wheel object.
      w["components"].push_back(
          {{"type", "WheelCollider"},
           {"fields",
            {{"Center", Vec(0.0f, cTravel * (1.0f - cTarget), 0.0f)},
             {"SuspensionDistance", cTravel},
             {"Radius", cWheelRadius},
             {"Mass", 15.0f},
             {"SuspensionSpring", {{"Spring", spring}, {"Damper", damper}, {"TargetPosition", cTarget}}}}}});
      // `i ^ 1` turns 0 into 1 and 1 into 0, the opposite wheel. WheelView names the "View" child,
      // which holds tyre and hub but no collider.
      w["components"].push_back({{"type", "Wheel"},
                                 {"fields",
                                  {{"Health", 100.0f},
                                   {"SteerPercent", 0.0f},
                                   {"DriveWheel", false},
                                   {"MaxBrakeTorque", cBrakeTorque},
                                   {"HandBrakeWheel", false},
                                   {"WheelView", Ref(viewId)},
                                   {"AntiRollBar", 1.0f},
                                   {"AntiRollWheel", Ref(ids[i ^ 1])}}}});
      w["children"].push_back(view);
      root["children"].push_back(w);
      wheelRefs.push_back(Ref(ids[i]));
    }

    root["components"].push_back({{"type", "CarLighting"}, {"fields", {{"TurnsSwitchHalfRepeatTime", 0.5f}}}});
    root["components"].push_back({{"type", "RigidBody"}, {"fields", {{"Mass", cMass}, {"Drag", 0.02f}, {"AngularDrag", 0.05f}}}});
    // The disconnected position equals the place where the leg was built, so the template starts
    // out parked; the connected one differs only by cLegRaise in y.
    root["components"].push_back({{"type", "TrailerController"},
                                  {"fields",
                                   {{"VehicleName", "Trailer"},
                                    {"Wheels", wheelRefs},
                                    {"COM", Ref(comId)},
                                    {"BaseViews", json::array()},
                                    {"TrailerConnectorPosition", Ref(hitchId)},
                                    {"TrailerSupportObject", Ref(legId)},
                                    {"ConnectedSupportPosition", Vec(0.0f, cLegRaise, cLegZ)},
                                    {"DisconnectedSupportPosition", Vec(0.0f, 0.0f, cLegZ)},
                                    {"ConnectSpeed", 2.0f}}}});
    return {{"template", root}};
  }

 private:
  int mNextId = 0;
};

}  // namespace

// Stops at the first file that fails, leaving the manifest entries of those already written in
// `files`. Paths here are relative to `root`, while the template names the same files with a
// "generated/" prefix. The tyre and lamp assets under templates/Hatchback are only referred to,
// not written here.
bool WriteTrailerTemplate(const fs::path& root, nlohmann::json& files, std::string& error) {
  const json paint = {{"type", "Material"}, {"fields", {{"Color", {0.78f, 0.32f, 0.12f, 1.0f}}, {"Smoothness", 0.55f}}}};
  const json frame = {{"type", "Material"}, {"fields", {{"Color", {0.12f, 0.12f, 0.13f, 1.0f}}, {"Smoothness", 0.35f}, {"Metallic", 0.5f}}}};
  if (!WriteManifestedFile(root, "templates/Trailer/Paint.json", paint.dump(2) + "\n", files, error)) return false;
  if (!WriteManifestedFile(root, "templates/Trailer/Frame.json", frame.dump(2) + "\n", files, error)) return false;
  Builder builder;
  return WriteManifestedFile(root, "templates/Trailer.json", builder.Build().dump(2) + "\n", files, error);
}

}  // namespace engine::content
