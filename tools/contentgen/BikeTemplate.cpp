/*
 * Builds a motorcycle with its rider as a JSON object tree and writes it, after its three
 * materials, through WriteManifestedFile. Builder gives each object a running id, and components
 * point at other objects by that id, so an id has to be known before the JSON that uses it is
 * written. Attaching a child copies it into its parent, so each object must be finished before it
 * is attached. Build assembles the parts in that order and puts the controller that ties them
 * together on the root last.
 */
#include "tools/contentgen/BikeTemplate.h"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "tools/contentgen/ManifestFile.h"
#include "tools/contentgen/CarSounds.h"

namespace engine::content {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Used twice: whole for the RigidBody and halved per wheel for the springs, so a new mass retunes
// the suspension by itself.
constexpr float cMass = 230.0f;       // kg, bike and rider
constexpr float cRadius = 0.31f;      // wheel radius (m)
constexpr float cFrontZ = 0.72f;      // front axle ahead of the origin (m)
constexpr float cRearZ = -0.73f;      // rear axle
constexpr float cTravel = 0.15f;      // suspension travel (m)
// Share of the travel used as the spring's target. Wheel also lifts the collider's centre by
// cTravel * (1 - cTarget) = 0.075 m, so the two stay matched when this changes.
constexpr float cTarget = 0.5f;
constexpr float cComY = 0.65f;        // centre of mass above the ground
constexpr float cComZ = 0.0f;         // between the axles
// Springs for a 2 Hz bounce on half the mass, damping ratio 0.5.
constexpr float cBounceHz = 2.0f;
const float cPivotY = 0.45f, cPivotZ = -0.15f;  // swing-arm pivot

json Vec(float x, float y, float z) { return {x, y, z}; }
// A braced list whose elements are all pairs starting with a string becomes a JSON object, here
// {"ref": id}; lists of plain numbers, as in Vec and Quat, become arrays.
json Ref(int id) { return {{"ref", id}}; }
json Quat(float x, float y, float z, float w) { return {x, y, z, w}; }

class Builder {
 public:
  // The counter is raised before use, so the first object gets id 1 and 0 stays free to mean
  // "none". Ids follow the order of calls: an object inserted early shifts the later ones. The two
  // empty arrays are spelled out because empty braces would give null.
  json Object(const std::string& name, const json& position, const json& rotation = Quat(0, 0, 0, 1)) {
    return {{"id", ++mNextId}, {"name", name}, {"position", position}, {"rotation", rotation},
            {"components", json::array()}, {"children", json::array()}};
  }
  json Shape(const std::string& name, const char* mesh, const json& position, const json& scale, const std::string& material,
             const json& rotation = Quat(0, 0, 0, 1)) {
    json o = Object(name, position, rotation);
    o["scale"] = scale;
    o["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", std::string("generated/meshes/") + mesh + ".mesh"}}}});
    o["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", {material}}}}});
    return o;
  }
  /// A box from a to b (in its parent's y-z plane), `thick` m square.
  json Bar(const std::string& name, float ay, float az, float by, float bz, float thick, const std::string& material,
           float x = 0.0f) {
    // The box's long side is its z axis, and a positive turn about x takes +z towards -y, hence
    // the minus sign. FrameTop has dy = 0.15 and dz = 0.62: length 0.638 m, pitch -13.6 degrees.
    // The quaternion takes half the angle.
    const float dy = by - ay, dz = bz - az;
    const float length = std::sqrt(dy * dy + dz * dz);
    const float pitch = -std::atan2(dy, dz);  // about x: +z turned towards +y
    return Shape(name, "box", Vec(x, 0.5f * (ay + by), 0.5f * (az + bz)), Vec(thick, thick, length), material,
                 Quat(std::sin(0.5f * pitch), 0.0f, 0.0f, std::cos(0.5f * pitch)));
  }

  // The wheel's origin sits one radius above the ground, so the tyre just touches y = 0. `front`
  // decides steering, drive, brakes and side grip; `viewId` returns the id of the visible part,
  // and a partner of 0 is written as null.
  json Wheel(const std::string& name, float z, bool front, int partner, int& viewId) {
    json w = Object(name, Vec(0.0f, cRadius, z));
    json view = Object("View", Vec(0, 0, 0));
    viewId = view["id"];
    // A quarter turn about z (sine and cosine of 45 degrees) lays the cylinder's y axis, scaled to
    // the 0.12 m tyre width, along the axle.
    const float s = std::sqrt(0.5f);
    json tyre = Object("Tyre", Vec(0, 0, 0), Quat(0.0f, 0.0f, s, s));
    tyre["scale"] = Vec(2.0f * cRadius, 0.12f, 2.0f * cRadius);
    tyre["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", "generated/meshes/cylinder.mesh"}}}});
    tyre["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", {"generated/templates/Hatchback/WheelTyre.json"}}}}});
    view["children"].push_back(tyre);
    // The spokes hang on the view and not on the tyre, whose uneven scale and rotation would
    // distort them.
    view["children"].push_back(Shape("Spoke_A", "box", Vec(0, 0, 0), Vec(0.03f, 0.42f, 0.05f), mChrome));
    view["children"].push_back(Shape("Spoke_B", "box", Vec(0, 0, 0), Vec(0.03f, 0.05f, 0.42f), mChrome));
    // The spring is m * omega^2 and the damper 2 * 0.5 * sqrt(k * m), the 0.5 being the damping
    // ratio. With 115 kg and omega = 12.57 rad/s that gives about 18160 N/m and 1445 N s/m.
    const float half = 0.5f * cMass;
    const float omega = 2.0f * 3.14159265f * cBounceHz;
    const float spring = half * omega * omega;
    const float damper = 2.0f * 0.5f * std::sqrt(spring * half);
    const json tyreGrip = {{"ExtremumSlip", 0.15f}, {"ExtremumValue", 1.1f}, {"AsymptoteSlip", 0.8f},
                           {"AsymptoteValue", 0.75f}, {"Stiffness", 1.0f}};
    // The rear tyre corners stiffly (full grip at 0.04 rad of slip), so the
    // bike's path follows its steering closely.
    const json rearSide = {{"ExtremumSlip", 0.04f}, {"ExtremumValue", 1.1f}, {"AsymptoteSlip", 0.5f},
                           {"AsymptoteValue", 0.75f}, {"Stiffness", 1.0f}};
    w["components"].push_back({{"type", "WheelCollider"},
                               {"fields",
                                {{"Center", Vec(0.0f, cTravel * (1.0f - cTarget), 0.0f)},
                                 {"SuspensionDistance", cTravel},
                                 {"Radius", cRadius},
                                 {"Mass", 12.0f},
                                 {"SuspensionSpring", {{"Spring", spring}, {"Damper", damper}, {"TargetPosition", cTarget}}},
                                 {"ForwardFriction", tyreGrip},
                                 {"SidewaysFriction", front ? tyreGrip : rearSide}}}});
    w["components"].push_back({{"type", "BikeWheel"},
                               {"fields",
                                {{"Health", 100.0f},
                                 {"SteerPercent", front ? 1.0f : 0.0f},
                                 {"DriveWheel", !front},
                                 {"MaxBrakeTorque", front ? 700.0f : 400.0f},
                                 {"HandBrakeWheel", !front},
                                 {"WheelView", Ref(viewId)},
                                 {"AntiRollBar", 0.0f},
                                 {"AntiRollWheel", partner ? Ref(partner) : json(nullptr)}}}});
    // Attached only now, since push_back stores a copy and later additions to `view` would be
    // lost.
    w["children"].push_back(view);
    return w;
  }

  // Sets the material paths first, because Wheel reads mChrome and the shapes take their paths
  // from these members. The Bike materials are the ones WriteBikeTemplate writes; the rider, tyre
  // and lamp materials belong to other templates.
  json Build() {
    mPaint = "generated/templates/Bike/Paint.json";
    mChrome = "generated/templates/Bike/Chrome.json";
    mDark = "generated/templates/Bike/Dark.json";
    const std::string suit = "generated/templates/Character/Shirt.json";
    const std::string legs = "generated/templates/Character/Trousers.json";
    const std::string skin = "generated/templates/Character/Skin.json";
    json root = Object("Bike", Vec(0, 0, 0));
    json com = Object("COM", Vec(0.0f, cComY, cComZ));
    const int comId = com["id"];
    root["children"].push_back(com);
    json comFront = Object("FrontComPosition", Vec(0.0f, cComY - 0.05f, cComZ + 0.3f));
    json comRear = Object("RearComPosition", Vec(0.0f, cComY - 0.05f, cComZ - 0.4f));
    const int comFrontId = comFront["id"], comRearId = comRear["id"];
    root["children"].push_back(comFront);
    root["children"].push_back(comRear);

    json colliders = Object("Colliders", Vec(0, 0, 0));
    // Adds to `colliders` by reference, so it has to be called before that object is copied into
    // the root. The lower box spans y = 0.45 to 0.87 m, which leaves the space beneath it clear.
    auto box = [&](const json& centre, const json& size) {
      colliders["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"Center", centre}, {"Size", size}}}});
    };
    box(Vec(0.0f, 0.66f, 0.0f), Vec(0.32f, 0.42f, 1.05f));   // engine, tank and seat
    box(Vec(0.0f, 1.2f, -0.05f), Vec(0.4f, 0.6f, 0.4f));     // the rider's body
    // Tagged as the cars' collider objects are: a pedestrian's trigger and the
    // crossings tell a vehicle by the collider's object, so the bike knocks
    // pedestrians down as a car does. The root stays untagged (scenes tag it
    // "Player"); the wheels are ray casts, not colliders.
    colliders["tag"] = "Car";
    root["children"].push_back(colliders);

    // Frame, engine, tank, seat, tail.
    json model = Object("Model", Vec(0, 0, 0));
    model["children"].push_back(Shape("Engine", "box", Vec(0.0f, 0.5f, 0.05f), Vec(0.3f, 0.3f, 0.45f), mDark));
    model["children"].push_back(Shape("Tank", "box", Vec(0.0f, 0.86f, 0.22f), Vec(0.3f, 0.2f, 0.5f), mPaint));
    model["children"].push_back(Shape("Seat", "box", Vec(0.0f, 0.84f, -0.28f), Vec(0.26f, 0.1f, 0.5f), mDark));
    model["children"].push_back(Shape("Tail", "box", Vec(0.0f, 0.8f, -0.62f), Vec(0.2f, 0.14f, 0.3f), mPaint));
    model["children"].push_back(Bar("FrameTop", 0.8f, -0.1f, 0.95f, 0.52f, 0.06f, mChrome));
    model["children"].push_back(Bar("FrameDown", 0.42f, 0.15f, 0.92f, 0.52f, 0.06f, mChrome));
    model["children"].push_back(Shape("Headlamp", "sphere", Vec(0.0f, 0.95f, 0.66f), Vec(0.16f, 0.16f, 0.1f),
                                      "generated/templates/Hatchback/HeadLamp.json"));
    model["children"].push_back(Shape("TailLamp", "box", Vec(0.0f, 0.84f, -0.78f), Vec(0.12f, 0.05f, 0.02f),
                                      "generated/templates/Hatchback/BrakeLamp.json"));
    // The rider: seated, leaning to the bars, feet on the pegs.
    json rider = Object("Rider", Vec(0, 0, 0));
    rider["children"].push_back(Bar("Torso", 0.95f, -0.3f, 1.45f, -0.05f, 0.3f, suit));
    rider["children"].push_back(Shape("Head", "sphere", Vec(0.0f, 1.62f, 0.02f), Vec(0.26f, 0.28f, 0.28f), mPaint));
    rider["children"].push_back(Shape("Visor", "box", Vec(0.0f, 1.63f, 0.14f), Vec(0.2f, 0.08f, 0.04f), mDark));
    // `side` is -1 or 1 and mirrors each limb about x = 0. Thigh and shin share the point (0.78,
    // 0.1) as the knee, so move both together. The hands end at x = 0.28 either way, inside the
    // handlebar's half width of 0.31.
    for (int side = -1; side <= 1; side += 2) {
      const float x = 0.2f * static_cast<float>(side);
      const char* s = side < 0 ? "L" : "R";
      rider["children"].push_back(Bar(std::string("Arm") + s, 1.38f, -0.08f, 1.02f, 0.42f, 0.09f, suit, x));
      rider["children"].push_back(Bar(std::string("Thigh") + s, 0.9f, -0.3f, 0.78f, 0.1f, 0.14f, legs, x + 0.02f * side));
      rider["children"].push_back(Bar(std::string("Shin") + s, 0.78f, 0.1f, 0.42f, -0.12f, 0.11f, legs, x + 0.02f * side));
      rider["children"].push_back(Shape(std::string("Hand") + s, "sphere", Vec(x + 0.08f * side, 1.0f, 0.46f), Vec(0.08f, 0.08f, 0.08f), skin));
    }
    model["children"].push_back(rider);
    root["children"].push_back(model);
    // At head height and level with the visor's front face: 0.14 + 0.02 = 0.16.
    json eye = Object("FirstPersonCameraPos", Vec(0.0f, 1.62f, 0.16f));
    const int eyeId = eye["id"];
    root["children"].push_back(eye);

    // Handlebar at the head tube's top; the fork rides with the front wheel.
    json bar = Object("Handlebar", Vec(0.0f, 1.0f, 0.5f));
    bar["children"].push_back(Shape("Bar", "box", Vec(0, 0, 0), Vec(0.62f, 0.03f, 0.03f), mChrome));
    const int barId = bar["id"];
    root["children"].push_back(bar);
    // Its origin is the bike's own, so the bars are given in bike coordinates, from the front axle
    // up to the head tube.
    json fork = Object("FrontFork", Vec(0.0f, 0.0f, 0.0f));
    for (int side = -1; side <= 1; side += 2)
      fork["children"].push_back(Bar(side < 0 ? "ForkL" : "ForkR", cRadius, cFrontZ, 0.98f, 0.52f, 0.05f, mChrome, 0.08f * side));
    const int forkId = fork["id"];
    root["children"].push_back(fork);
    // The swing arm from its pivot back to the rear axle.
    json arm = Object("RearFork", Vec(0.0f, cPivotY, cPivotZ));
    // Here the points are relative to the pivot, so that turning the object swings the arm about
    // it. The far end is (0.31 - 0.45, -0.73 + 0.15) = (-0.14, -0.58), which lands on the rear
    // axle.
    for (int side = -1; side <= 1; side += 2)
      arm["children"].push_back(Bar(side < 0 ? "ArmL" : "ArmR", 0.0f, 0.0f, cRadius - cPivotY, cRearZ - cPivotZ, 0.05f, mChrome,
                                    0.09f * side));
    const int armId = arm["id"];
    root["children"].push_back(arm);

    int frontView = 0, rearView = 0;
    // Predicts the front wheel's id: Wheel creates the wheel object before its view and spokes, so
    // it takes the next number. Creating an object between this line and the call would make the
    // reference point elsewhere.
    const int frontId = mNextId + 1;
    json front = Wheel("Wheel_Front", cFrontZ, true, 0, frontView);
    json rear = Wheel("Wheel_Rear", cRearZ, false, 0, rearView);
    const int rearId = rear["id"];
    root["children"].push_back(front);
    root["children"].push_back(rear);

    // Sounds: the tyres, impacts and wind of every vehicle and a small four's
    // engine (the hatchback family's clips, pitched over the bike's rev range).
    json sounds = VehicleSoundsObject(mNextId);
    // The range 1200 to 10000 repeats MinRPM and MaxRPM of the engine below; change them together
    // or the pitch no longer follows the engine.
    AddEngineSounds(sounds, mNextId, EngineSoundChoice{"hatchback", false, false, 1200.0f, 10000.0f});
    root["children"].push_back(sounds);

    root["components"].push_back({{"type", "RigidBody"}, {"fields", {{"Mass", cMass}, {"Drag", 0.03f}, {"AngularDrag", 0.5f}}}});
    // The speeds are ordered: 9000 to change up lies below both cut-off values, 9300 and 9800, and
    // these below MaxRPM. Curve points start with a number, so they stay arrays of pairs and do
    // not turn into object keys.
    const json engine = {{"MaxMotorTorque", 110.0f},
                         {"MotorTorqueFromRpmCurve", {{0, 0.5}, {2, 0.7}, {4, 0.9}, {6, 1.0}, {8, 0.95}, {9.5, 0.85}}},
                         {"MaxRPM", 10000.0f}, {"MinRPM", 1200.0f}, {"CutOffRPM", 9800.0f}, {"TargetCutOffRPM", 9300.0f},
                         {"ProbabilityBackfire", 0.1f}, {"RPMToNextGear", 9000.0f}, {"RPMToPrevGearDiff", 1200.0f}};
    // The ratios close up towards the top. Changing up at 9000 rpm drops the engine to 9000 * 2.0
    // / 2.8 = 6429 rpm in second and to 7636 rpm in fifth.
    const json gearbox = {{"ChangeUpGearTime", 0.15f}, {"ChangeDownGearTime", 0.12f}, {"AutomaticGearBox", true},
                          {"GearsRatio", {2.8, 2.0, 1.6, 1.32, 1.12}}, {"MainRatio", 3.4f}, {"HasRGear", true},
                          {"ReversGearRatio", 3.0f}};
    const json steer = {{"MaxSteerAngle", 28.0f},
                        {"SteerLimitCurve", {{0, 1.0}, {5, 0.5}, {10, 0.15}, {20, 0.07}, {40, 0.03}}},
                        {"SteerChangeSpeedToVelocity", {{0, 90}, {20, 120}, {90, 160}}},
                        {"SteerChangeSpeedFromVelocity", {{0, 50}, {20, 70}, {90, 100}}},
                        {"DriftLimitAngle", 35.0f}, {"ABS", 1.0f}, {"TCS", 1.0f}};
    // Lean: the controller leans as far as the turn needs; SpeedRollAngle is
    // the most it may lean, 50 to 60 degrees at cornering speeds and none at
    // walking pace. The steering narrows fast with speed: full lock at 15 m/s
    // is about a 50 m turn. Roll rate: a proportional return that saturates
    // at 2.5 rad/s for large errors.
    const json bike = {{"SpeedRollAngle", {{0, 0}, {3, 10}, {10, 50}, {60, 60}}},
                       {"RollAngualrLimit", {{0, 0}, {2, 0.35}, {10, 1.3}, {30, 2.5}, {90, 2.5}}},
                       {"WheelOffsetInMaxRoll", 0.1f}, {"MaxHeightDiffWheelsForChangeCom", 1.0f},
                       {"MaxPitchAngularInAir", 2.0f}, {"MaxYawAngularInAir", 2.0f}, {"MaxReverseSpeedForCrash", 5.0f},
                       {"MaxSqrGForceForCrash", 100.0f}, {"TargetReverseSpeed", 3.0f}};
    // Every id used here was saved while its object was built. The front wheel comes first in
    // Wheels, and BaseViews is an explicit empty array because empty braces would be written as
    // null.
    root["components"].push_back({{"type", "BikeController"},
                                  {"fields",
                                   {{"VehicleName", "Bike"},
                                    {"Wheels", {Ref(frontId), Ref(rearId)}},
                                    {"COM", Ref(comId)},
                                    {"BaseViews", json::array()},
                                    {"FirstPersonCameraPos", Ref(eyeId)},
                                    {"StartEngineInAwake", false},
                                    {"StartEngineDellay", 0.4f},
                                    {"Engine", engine},
                                    {"Steer", steer},
                                    {"Gearbox", gearbox},
                                    {"Bike", bike},
                                    {"Handlebar", Ref(barId)},
                                    {"FrontFork", Ref(forkId)},
                                    {"RearFork", Ref(armId)},
                                    {"FrontComPosition", Ref(comFrontId)},
                                    {"RearComPosition", Ref(comRearId)}}}});
    return {{"template", root}};
  }

 private:
  // The last id handed out, not the next free one.
  int mNextId = 0;
  std::string mPaint, mChrome, mDark;
};

}  // namespace

// Stops at the first write that fails and returns false; files written before it remain, and the
// template itself comes last.
bool WriteBikeTemplate(const fs::path& root, nlohmann::json& files, std::string& error) {
  // Each name becomes a file name under templates/Bike, and Build refers to the same files with
  // "generated/" in front, so a rename has to be made in both places.
  const struct {
    const char* name;
    float r, g, b, smooth, metal;
  } materials[] = {{"Paint", 0.75f, 0.08f, 0.1f, 0.8f, 0.2f}, {"Chrome", 0.75f, 0.76f, 0.78f, 0.85f, 0.9f},
                   {"Dark", 0.07f, 0.07f, 0.08f, 0.4f, 0.2f}};
  for (const auto& m : materials) {
    const json material = {{"type", "Material"},
                           {"fields", {{"Color", {m.r, m.g, m.b, 1.0f}}, {"Smoothness", m.smooth}, {"Metallic", m.metal}}}};
    if (!WriteManifestedFile(root, std::string("templates/Bike/") + m.name + ".json", material.dump(2) + "\n", files, error)) return false;
  }
  // A fresh Builder starts its ids at 1, so repeated runs number the objects alike.
  Builder builder;
  return WriteManifestedFile(root, "templates/Bike.json", builder.Build().dump(2) + "\n", files, error);
}

}  // namespace engine::content
