#include "tools/contentgen/CarTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "tools/content/ContentHash.h"
#include "tools/contentgen/CarEffects.h"
#include "tools/contentgen/CarSounds.h"

namespace engine::content {

namespace fs = std::filesystem;
// Ordered, so the written template reads in authoring order (name before children).
using json = nlohmann::ordered_json;

namespace {

// Chassis and suspension of the test car. A 1 300 kg saloon carries about
// 325 kg per corner; k = 35 kN/m gives sqrt(4k/m) / 2pi = 1.65 Hz body bounce
// and c = 4.5 kN s/m a damping ratio of c / (2 sqrt(k m)) = 0.67.
constexpr float cMass = 1300.0f;           // kg
constexpr float cTravel = 0.2f;            // m of suspension travel
constexpr float cTarget = 0.5f;            // rest point, fraction of travel
constexpr float cSpring = 35000.0f;        // N/m
constexpr float cDamper = 4500.0f;         // N s/m
constexpr float cWheelMass = 20.0f;        // kg (also the loose wheel's body)
// About 1 g of braking with a 60/40 front bias: 12.7 kN x 0.32 m over four wheels.
constexpr float cFrontBrake = 1500.0f;     // N m
constexpr float cRearBrake = 1000.0f;      // N m
// Anti-roll force = dPos x bar x 3 x m: with bar 1.5 a 5 cm roll difference
// (dPos 0.25) pushes with 1.5 kN; stiffer at the front for stable understeer.
constexpr float cFrontAntiRoll = 1.5f;
constexpr float cRearAntiRoll = 1.0f;
constexpr float cCamber = 3.0f;            // degrees of visual tilt over the travel
constexpr float cNeedleRestRad = 30.0f * 3.14159265f / 180.0f;
// A head-on hit at 15 m/s offers a lamp at the impact about 15 x 0.6 / 3 = 3
// per contact and pass; a few such passes break it.
constexpr float cLampHealth = 10.0f;
// Windows take a little more than lamps; a windscreen sounds hardest.
constexpr float cWindowHealth = 15.0f;
// Panels loosen once about this much impact force has reached their centre,
// then hang on their hinge at the part's origin until 2 kN tears it or they
// are torn 0.5 m away. Measured head-on into a wall: a 50 km/h hit takes
// about 3 of it from the bonnet, a 100 km/h hit over 60 (the reach of an
// impact grows with its speed, so the bonnet's centre gets a larger share).
constexpr float cPanelLooseForce = 45.0f;
constexpr float cPanelMass = 12.0f;          // kg
constexpr float cPanelBreakForce = 2000.0f;  // N
// Broken glass: the crazed-glass texture repeated about 6 times over the
// body's uv square (u runs along the car's length, v round its section), so
// a pebble of the windscreen is about 5 cm across.
constexpr float cBrokenGlassTiling = 6.0f;
constexpr const char* cBrokenGlassMaterial = "BrokenGlass";
constexpr const char* cCrackedGlassTexture = "generated/textures/cracked_glass.png";
// A broken lamp's lens keeps this much of its colour, crazed and dark.
constexpr float cBrokenLampShade = 0.35f;
// A lamp's broken material is its own name + "Broken": "HeadLampBroken".
constexpr const char* cBrokenSuffix = "Broken";
// A lamp's lit material is its own material with the emission keyword on: "HeadLamp" + "On".
constexpr const char* cLitSuffix = "On";
// Each lamp kind's animator controller: "HeadLamp" + "Animator".
constexpr const char* cAnimatorSuffix = "Animator";
// A filament's glow rises over about 80 ms; the lens goes dark at once (the
// lamp swaps in its unlit lens), so the way back needs no blend.
constexpr float cLampWarmUp = 0.08f;  // s

json Vec(const Vector3& v) { return {v.x, v.y, v.z}; }
json Quat(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
json Ref(int id) { return {{"ref", id}}; }

/// Material name for a part: body panels share the paint; other roles one each.
std::string MaterialName(PartRole role) {
  switch (role) {
    case PartRole::Body:
    case PartRole::Door:
    case PartRole::Bonnet:
    case PartRole::BootLid:
    case PartRole::Bumper:
      return "Paint";
    default: {
      std::string n(PartRoleName(role));
      if (!n.empty()) n[0] = static_cast<char>(n[0] - 'a' + 'A');
      return n;
    }
  }
}

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    error = path.string() + ": cannot open for writing";
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  std::fclose(f);
  if (!ok) error = path.string() + ": write failed";
  return ok;
}

uint64_t HashText(const std::string& text) {
  ContentHasher h;
  h.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return h.Value();
}

class Builder {
 public:
  Builder(const std::string& name, const std::string& modelDir, const CarModel& model)
      : mName(name), mModelDir(modelDir), mModel(model) {}

  json Object(const std::string& name, const Vector3& pos, const Quaternion& rot = Quaternion(1, 0, 0, 0)) {
    return {{"id", ++mNextId}, {"name", name}, {"position", Vec(pos)}, {"rotation", Quat(rot)},
            {"components", json::array()}, {"children", json::array()}};
  }

  /// A part's shown mesh: MeshFilter + MeshRenderer, one material slot per submesh.
  void AddVisual(json& obj, const CarPart& part) {
    const std::string material = MaterialPath(part);
    json slots = json::array();
    for (size_t i = 0; i < std::max<size_t>(1, part.mesh.SubMeshCount()); ++i) slots.push_back(material);
    obj["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", MeshPath(part)}}}});
    obj["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", slots}}}});
  }

  json Build() {
    const CarParams& p = mModel.params;
    json root = Object(mName, Vector3(0.0f));

    // Centre of mass below the body's middle (about 0.3 of the height, a
    // saloon's) and slightly forward: the engine sits at the front.
    json com = Object("COM", Vector3(0.0f, 0.3f * p.height, 0.05f * p.wheelbase));
    const int comId = com["id"];
    root["children"].push_back(com);

    // Body colliders, clear of the tyres so a wheel that comes loose falls free:
    // a keel between the wheels from the underbody up, the full-width body
    // above the tyres up to the waist, and the cabin. Boxes, so the body's
    // inertia follows its volume.
    json colliders = Object("Colliders", Vector3(0.0f));
    const float waist = 0.66f * p.height;
    // 8 cm clear of the tyre: a loose wheel's convex hull grows by its collision margin.
    const float overTyres = std::min(2.0f * mModel.wheelRadius + 0.08f, waist - 0.05f);
    const float keelWidth = p.track - mModel.tyreWidth - 0.16f;
    auto box = [&](const Vector3& centre, const Vector3& size) {
      colliders["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"Center", Vec(centre)}, {"Size", Vec(size)}}}});
    };
    box({0.0f, 0.5f * (p.groundClearance + overTyres), 0.0f}, {keelWidth, overTyres - p.groundClearance, p.length});
    box({0.0f, 0.5f * (overTyres + waist), 0.0f}, {p.width, waist - overTyres, p.length});
    box({0.0f, 0.5f * (waist + p.height - 0.03f), -0.065f * p.length}, {0.85f * p.width, p.height - 0.03f - waist, 0.47f * p.length});
    root["children"].push_back(colliders);

    int eyeId = 0;
    // Side windows sit in their doors (the model lists each door before its
    // window; neither is rotated), so a door that comes loose takes its glass.
    std::map<Corner, std::pair<size_t, Vector3>> doors;  // corner -> (child index, position)
    for (const CarPart& part : mModel.parts) {
      if (part.role == PartRole::WheelTyre || part.role == PartRole::WheelRim || part.role == PartRole::WheelHub)
        continue;
      if (part.role == PartRole::SeatPoint) {
        json seat = Object(part.name, part.position, part.rotation);
        root["children"].push_back(seat);
        json eye = Object("FirstPersonCameraPos", part.position + Vector3(0.0f, cDriverEyeAboveSeat, 0.0f));
        eyeId = eye["id"];
        root["children"].push_back(eye);
        continue;
      }
      if (part.role == PartRole::GaugeNeedle) continue;  // under the gauge below
      if (part.role == PartRole::GaugeCluster) {
        root["children"].push_back(Gauge(part));
        continue;
      }
      const auto door = part.role == PartRole::Window ? doors.find(part.corner) : doors.end();
      const Vector3 position = door != doors.end() ? part.position - door->second.second : part.position;
      json obj = Object(part.name, position, part.rotation);
      AddVisual(obj, part);
      if (!part.deforms) mKeepShapeIds.push_back(obj["id"].get<int>());
      if (const char* type = LampType(part)) AddLamp(root, obj, part, type);
      if (part.role == PartRole::Window) {
        AddGlass(obj, part);
        AddShards(obj, part, 30, 2.5f, Color{0.80f, 0.88f, 0.92f, 0.9f});
      }
      if (part.role == PartRole::Door || part.role == PartRole::Bonnet || part.role == PartRole::BootLid)
        AddPanel(obj, part);
      if (door != doors.end()) {
        root["children"][door->second.first]["children"].push_back(obj);
        continue;
      }
      if (part.role == PartRole::Door && part.corner != Corner::None)
        doors[part.corner] = {root["children"].size(), part.position};
      root["children"].push_back(obj);
    }
    // The lighting switches the lamps above as groups.
    root["components"].push_back({{"type", "CarLighting"}, {"fields", {{"TurnsSwitchHalfRepeatTime", 0.5f}}}});

    // Wheels FL, FR, RL, RR. Each wheel object sits at the model's wheel centre,
    // which is where the collider poses the wheel at rest: Center is cTravel x
    // (1 - cTarget) above it, so SuspensionPos reads cTarget when parked.
    static constexpr const char* cCorners[4] = {"FL", "FR", "RL", "RR"};
    int wheelIds[4];
    json wheels[4];
    for (int i = 0; i < 4; ++i) {
      wheels[i] = Object(std::string("Wheel_") + cCorners[i], mModel.wheelCentres[static_cast<size_t>(i)]);
      wheelIds[i] = wheels[i]["id"];
    }
    for (int i = 0; i < 4; ++i) {
      const bool front = i < 2;
      const std::string corner = cCorners[i];
      json& w = wheels[i];
      json view = Object("View", Vector3(0.0f));
      const int viewId = view["id"];
      int hubId = 0;
      json hub;
      for (const CarPart& part : mModel.parts) {
        if (part.corner == Corner::None || std::string(CornerName(part.corner)) != corner) continue;
        if (part.role != PartRole::WheelTyre && part.role != PartRole::WheelRim && part.role != PartRole::WheelHub)
          continue;
        const Vector3 local = part.position - mModel.wheelCentres[static_cast<size_t>(i)];
        json obj = Object(part.name, local, part.rotation);
        AddVisual(obj, part);
        if (part.role == PartRole::WheelHub) {
          hub = obj;
          hubId = obj["id"];
          continue;
        }
        // The tyre's collider stays off until the wheel comes loose.
        if (part.role == PartRole::WheelTyre)
          obj["components"].push_back({{"type", "MeshCollider"}, {"enabled", false}, {"fields", {{"Convex", true}}}});
        view["children"].push_back(obj);
      }
      w["components"].push_back(
          {{"type", "WheelCollider"},
           {"fields",
            {{"Center", Vec({0.0f, cTravel * (1.0f - cTarget), 0.0f})},
             {"SuspensionDistance", cTravel},
             {"Radius", mModel.wheelRadius},
             {"Mass", cWheelMass},
             {"SuspensionSpring", {{"Spring", cSpring}, {"Damper", cDamper}, {"TargetPosition", cTarget}}}}}});
      json wheelFields = {{"Health", 100.0f},
                          {"SteerPercent", front ? 1.0f : 0.0f},
                          {"DriveWheel", !front},
                          {"MaxBrakeTorque", front ? cFrontBrake : cRearBrake},
                          {"HandBrakeWheel", !front},
                          {"WheelView", Ref(viewId)},
                          {"WheelHub", hubId ? Ref(hubId) : json(nullptr)},
                          {"MaxVisualDamageAngle", 5.0f},
                          {"AntiRollBar", front ? cFrontAntiRoll : cRearAntiRoll},
                          {"AntiRollWheel", Ref(wheelIds[i ^ 1])},
                          {"MaxSuspensionWheelAngle", cCamber},
                          {"DependentSuspension", false}};
      w["components"].push_back({{"type", "Wheel"}, {"fields", wheelFields}});
      w["children"].push_back(view);
      if (hubId) w["children"].push_back(hub);
    }
    json wheelRefs = json::array();
    for (int i = 0; i < 4; ++i) {
      root["children"].push_back(wheels[i]);
      wheelRefs.push_back(Ref(wheelIds[i]));
    }

    root["children"].push_back(VehicleSoundsObject(mNextId));
    root["children"].push_back(VehicleEffectsObject(mNextId, p.length, p.height, mModel.wheelRadius));

    root["components"].push_back(
        {{"type", "RigidBody"}, {"fields", {{"Mass", cMass}, {"Drag", 0.0f}, {"AngularDrag", 0.05f}}}});
    // Crash damage dents every body mesh; the wheels (tyres, rims, hubs) keep
    // their shape and take damage as parts instead, and the parts built not
    // to deform (the headliner) stay out of it, and out of its centre.
    root["components"].push_back(
        {{"type", "VehicleDamageController"},
         {"fields",
          {{"DamageDistanceCurve", {{0.0f, 1.0f}, {1.0f, 0.0f}}},
           {"IgnoreFindInChildsMeshesAndColliders", wheelRefs},
           {"IgnoreDeformMeshes", KeepShapeRefs()},
           {"IgnoreDeformColliders", PanelColliderRefs()}}}});
    root["components"].push_back({{"type", "VehicleController"},
                                  {"fields",
                                   {{"VehicleName", mName},
                                    {"Wheels", wheelRefs},
                                    {"COM", Ref(comId)},
                                    {"BaseViews", json::array()},
                                    {"FirstPersonCameraPos", eyeId ? Ref(eyeId) : json(nullptr)}}}});
    for (json& child : root["children"]) TagColliderObjects(child);
    return {{"template", root}};
  }

  /// Tags every object below the root that carries a collider "Car" (the
  /// body's boxes, the panels' and tyres' hulls), as traffic cars tag theirs:
  /// a pedestrian's trigger and the crossings tell a car by the collider's
  /// object. The root stays untagged here; scenes tag it "Player" to pick the
  /// player's car. Wheel colliders are ray casts, not colliders.
  static void TagColliderObjects(json& obj) {
    static constexpr std::string_view cColliders[] = {"BoxCollider", "SphereCollider", "CapsuleCollider",
                                                      "MeshCollider"};
    bool hasCollider = false;
    if (auto comps = obj.find("components"); comps != obj.end())
      for (const json& c : *comps)
        hasCollider |= std::find(std::begin(cColliders), std::end(cColliders), c.value("type", "")) != std::end(cColliders);
    if (hasCollider && !obj.contains("tag")) obj["tag"] = "Car";
    if (auto children = obj.find("children"); children != obj.end())
      for (json& child : *children) TagColliderObjects(child);
  }

  /// The lighting group of a lamp part, or null for other parts.
  static const char* LampType(const CarPart& part) {
    switch (part.role) {
      case PartRole::HeadLamp: return "Main";
      case PartRole::BrakeLamp: return "Brake";
      case PartRole::ReverseLamp: return "Reverse";
      case PartRole::Indicator: return part.name.back() == 'L' ? "TurnLeft" : "TurnRight";
      default: return nullptr;
    }
  }

  /// Makes a lamp part a LightObject: lit, its lens takes the lamp's "On"
  /// material. Only the head lamps carry a real light (a spot each, two per
  /// car); the other lamps only glow. Lamps break in a crash; their health is
  /// measured at the lamp's origin.
  void AddLamp(json& root, json& lamp, const CarPart& part, const char* type) {
    const std::string material = MaterialName(part.role);
    json fields = {{"Health", cLampHealth},
                   {"CarLightType", type},
                   {"BrokenGlassMaterial", "generated/" + MaterialFile(material + cBrokenSuffix)},
                   {"OnLightMaterial", "generated/" + MaterialFile(material + cLitSuffix)}};
    mBrokenMaterials.emplace(material + cBrokenSuffix,
                             Color{part.color.r * cBrokenLampShade, part.color.g * cBrokenLampShade,
                                   part.color.b * cBrokenLampShade, 1.0f});
    if (part.role == PartRole::HeadLamp) {
      // Aimed 4 degrees down from just ahead of the lens: the beam meets the
      // road about 0.7 m / tan(4 deg) = 10 m ahead and fades out by 35 m.
      const float tilt = 4.0f * 3.14159265f / 180.0f;
      json beam = Object(part.name + "_Beam", part.position + Vector3(0.0f, 0.0f, 0.05f),
                         Quaternion(std::cos(0.5f * tilt), std::sin(0.5f * tilt), 0.0f, 0.0f));
      beam["active"] = false;
      beam["components"].push_back({{"type", "Light"},
                                    {"fields",
                                     {{"Type", "Spot"},
                                      {"Color", {1.0f, 0.95f, 0.85f, 1.0f}},
                                      {"Intensity", 2.5f},
                                      {"Range", 35.0f},
                                      {"SpotAngle", 50.0f}}}});
      fields["LightGO"] = Ref(beam["id"].get<int>());
      root["children"].push_back(beam);
    }
    // The animator comes first on the object, so the lamp finds it when it initialises.
    lamp["components"].push_back(
        {{"type", "Animator"},
         {"fields", {{"Controller", "generated/" + MaterialFile(MaterialName(part.role) + cAnimatorSuffix)}}}});
    lamp["components"].push_back({{"type", "LightObject"}, {"fields", fields}});
    // A broken lens throws a few chips of its own colour.
    AddShards(lamp, part, 12, 1.5f, Color{part.color.r, part.color.g, part.color.b, 0.9f});
  }

  /// Makes a window part breakable glass: broken, it shows the crazed-glass
  /// material in place of its own, with the car's breaking sound.
  void AddGlass(json& window, const CarPart& part) {
    const char* sound = part.name == "Windscreen" ? "Hard" : "Medium";
    mBrokenMaterials.emplace(cBrokenGlassMaterial, Color{0.86f, 0.89f, 0.91f, 1.0f});
    window["components"].push_back({{"type", "GlassDO"},
                                    {"fields",
                                     {{"Health", cWindowHealth},
                                      {"SoundShardsType", sound},
                                      {"BrokenGlassMaterial", "generated/" + MaterialFile(cBrokenGlassMaterial)}}}});
  }

  /// Gives a window or lamp a burst of `count` shards for its breaking, thrown
  /// out at `speed` (m/s) over a wide cone and falling under gravity, gone in
  /// 1.2 s. The glass keeps the system inactive until it breaks.
  void AddShards(json& glass, const CarPart& part, int count, float speed, const Color& color) {
    json shards = Object(part.name + "_Shards", Vector3(0.0f));
    shards["components"].push_back({{"type", "ParticleSystem"},
                                    {"fields",
                                     {{"MaxParticles", count + 10},
                                      {"PlayOnCreation", true},
                                      {"Looping", false},
                                      {"Duration", 0.1f},
                                      {"Bursts", json::array({{{"Time", 0.0f}, {"Count", count}}})},
                                      {"EmissionRate", 0.0f},
                                      {"StartLifetime", 1.2f},
                                      {"StartSpeed", speed},
                                      {"StartSize", 0.04f},
                                      {"StartColor", {color.r, color.g, color.b, color.a}},
                                      {"ColorOverLifetimeStart", {1.0f, 1.0f, 1.0f, 1.0f}},
                                      {"ColorOverLifetimeEnd", {1.0f, 1.0f, 1.0f, 0.0f}},
                                      {"SizeOverLifetimeStart", 1.0f},
                                      {"SizeOverLifetimeEnd", 0.6f},
                                      {"GravityModifier", 1.0f},
                                      {"ConeAngle", 70.0f}}}});
    for (json& c : glass["components"])
      if (c["type"] == "GlassDO" || c["type"] == "LightObject") c["fields"]["ShardsParticles"] = Ref(shards["id"].get<int>());
    glass["children"].push_back(shards);
  }

  /// Makes a door, bonnet or boot lid a detachable panel hinged at the part's
  /// origin: doors about the vertical, bonnet and boot lid about the car's x
  /// axis. Impacts are measured at the panel's mean vertex. Its convex hull
  /// stays off while the panel is fixed (the body's boxes stand for it) and
  /// gives the loose panel its weight and shape; it keeps the undented form,
  /// so a crash does not rebuild it.
  void AddPanel(json& panel, const CarPart& part) {
    panel["components"].push_back({{"type", "MeshCollider"}, {"enabled", false}, {"fields", {{"Convex", true}}}});
    panel["components"].push_back({{"type", "MeshColliderSource"}});
    mPanelIds.push_back(panel["id"].get<int>());
    Vector3 centre(0.0f);
    const auto positions = part.mesh.Positions();
    for (const Vector3& v : positions) centre += v;
    if (!positions.empty()) centre /= static_cast<float>(positions.size());
    const Vector3 axis = part.role == PartRole::Door ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    json hinge = {{"hingeAnchor", Vec(Vector3(0.0f))}, {"hingeAxis", Vec(axis)}};
    panel["components"].push_back({{"type", "DetachableObject"},
                                   {"fields",
                                    {{"Mass", cPanelMass},
                                     {"LooseForce", cPanelLooseForce},
                                     {"BreakForce", cPanelBreakForce},
                                     {"Joints", json::array({hinge})},
                                     {"DamageCheckPoints", json::array({Vec(centre)})}}}});
  }

  /// The in-car gauge "Dashboard": the dial faces and the needles as its children.
  /// It is turned half a turn about y so that its forward axis points at the
  /// driver: a positive needle angle about that axis then sweeps clockwise as
  /// the driver sees it. The needles rest at 30 degrees, the gauge's stop.
  json Gauge(const CarPart& cluster) {
    const Quaternion flip(0.0f, 0.0f, 1.0f, 0.0f);  // w, x, y, z: 180 degrees about y
    json gauge = Object(cDashboardObject, cluster.position, flip);
    json faces = Object(cluster.name, Vector3(0.0f), flip * cluster.rotation);
    AddVisual(faces, cluster);
    gauge["children"].push_back(faces);
    for (const CarPart& part : mModel.parts) {
      if (part.role != PartRole::GaugeNeedle) continue;
      const Vector3 d = part.position - cluster.position;
      const Quaternion rest(std::cos(0.5f * cNeedleRestRad), 0.0f, 0.0f, std::sin(0.5f * cNeedleRestRad));
      json needle = Object(part.name, Vector3(-d.x, d.y, -d.z), rest);
      AddVisual(needle, part);
      gauge["children"].push_back(needle);
    }
    return gauge;
  }

  const std::map<std::string, Color>& Materials() const { return mMaterials; }
  /// Broken glass and the broken lamp lenses, by material name.
  const std::map<std::string, Color>& BrokenMaterials() const { return mBrokenMaterials; }
  std::string MaterialFile(const std::string& material) const {
    return "templates/" + mName + "/" + material + ".json";
  }

 private:
  std::string MeshPath(const CarPart& part) const { return "generated/cars/" + mModelDir + "/" + part.name + ".mesh"; }
  std::string MaterialPath(const CarPart& part) {
    const std::string material = MaterialName(part.role);
    mMaterials.emplace(material, part.color);  // the first part of a material gives its colour
    return "generated/" + MaterialFile(material);
  }

  json KeepShapeRefs() const {
    json refs = json::array();
    for (int id : mKeepShapeIds) refs.push_back(Ref(id));
    return refs;
  }

  json PanelColliderRefs() const {
    json refs = json::array();
    for (int id : mPanelIds) refs.push_back(Ref(id));
    return refs;
  }

  std::string mName, mModelDir;
  const CarModel& mModel;
  int mNextId = 0;
  std::map<std::string, Color> mMaterials;
  std::map<std::string, Color> mBrokenMaterials;
  std::vector<int> mPanelIds;
  std::vector<int> mKeepShapeIds;  ///< parts crash damage leaves as built
};

/// The lamp's states as the lamp sets them: "Off", "On" while "LightIsOn",
/// and "Broken" once "IsBroken" (from any state, for good). The lit lens's
/// emission follows the weight of "On", so it eases in over the warm-up and
/// equals the lit material's own emission once on; off, the lens's own
/// material decides alone.
json LampAnimator(const Color& emission) {
  auto cond = [](const char* parameter, const char* mode) {
    return json::array({{{"Parameter", parameter}, {"Mode", mode}}});
  };
  return {{"Parameters",
           json::array({{{"Name", "LightIsOn"}, {"Type", "Bool"}}, {{"Name", "IsBroken"}, {"Type", "Bool"}}})},
          {"States", json::array({{{"Name", "Off"}}, {{"Name", "On"}}, {{"Name", "Broken"}}})},
          {"DefaultState", "Off"},
          {"Transitions",
           json::array({{{"To", "Broken"}, {"Duration", 0.0f}, {"Conditions", cond("IsBroken", "If")}},
                        {{"From", "Off"}, {"To", "On"}, {"Duration", cLampWarmUp}, {"Conditions", cond("LightIsOn", "If")}},
                        {{"From", "On"}, {"To", "Off"}, {"Duration", 0.0f}, {"Conditions", cond("LightIsOn", "IfNot")}}})},
          {"Bindings", json::array({{{"Kind", "Emission"},
                                     {"State", "On"},
                                     {"Path", ""},
                                     {"OnColor", {emission.r, emission.g, emission.b, emission.a}},
                                     {"OffColor", {0.0f, 0.0f, 0.0f, 1.0f}},
                                     {"ClearWhenOff", true}}})}};
}

}  // namespace

bool WriteCarTemplate(const fs::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error) {
  Builder builder(name, modelDir, model);
  const json tmpl = builder.Build();
  for (const auto& [material, color] : builder.Materials()) {
    json fields = {{"Color", {color.r, color.g, color.b, color.a}}, {"Smoothness", 0.5f}};
    if (material == "Window") fields["Alpha"] = "Blend";
    if (material == "Paint") fields["Smoothness"] = 0.8f;
    // Lamps glow in HDR (values above 1 bloom) once the lights switch their
    // emission keyword on; they are authored off.
    static const std::map<std::string, Color> cLampEmission = {{"HeadLamp", {4.0f, 3.9f, 3.5f, 1.0f}},
                                                               {"ReverseLamp", {4.0f, 3.9f, 3.5f, 1.0f}},
                                                               {"BrakeLamp", {5.0f, 0.15f, 0.08f, 1.0f}},
                                                               {"Indicator", {4.0f, 1.8f, 0.1f, 1.0f}}};
    if (auto lamp = cLampEmission.find(material); lamp != cLampEmission.end()) {
      const Color& e = lamp->second;
      fields["EmissionColor"] = {e.r, e.g, e.b, e.a};
      fields["Keywords"] = json::array();
    }
    auto write = [&](const std::string& file, const json& f) {
      const char* type = file.ends_with(std::string(cAnimatorSuffix) + ".json") ? "AnimatorController" : "Material";
      const std::string text = json{{"type", type}, {"fields", f}}.dump(2) + "\n";
      if (!WriteText(root / file, text, error)) return false;
      files.push_back(nlohmann::json{{"path", file}, {"hash", fmt::format("{:016x}", HashText(text))}});
      return true;
    };
    if (!write(builder.MaterialFile(material), fields)) return false;
    if (auto lamp = cLampEmission.find(material); lamp != cLampEmission.end()) {
      fields["Keywords"] = json::array({"_EMISSION"});
      if (!write(builder.MaterialFile(material + cLitSuffix), fields)) return false;
      if (!write(builder.MaterialFile(material + cAnimatorSuffix), LampAnimator(lamp->second))) return false;
    }
  }
  for (const auto& [material, color] : builder.BrokenMaterials()) {
    json fields = {{"Color", {color.r, color.g, color.b, color.a}},
                   {"MainTexture", cCrackedGlassTexture},
                   {"TextureScale", {cBrokenGlassTiling, cBrokenGlassTiling}},
                   {"Smoothness", 0.3f}};
    // Window glass stays see-through between its cracks, seen from both
    // sides (the driver looks at it from the seat); a lamp lens is opaque.
    if (material == cBrokenGlassMaterial) {
      fields["Alpha"] = "Blend";
      fields["DoubleSided"] = true;
    }
    const std::string text = json{{"type", "Material"}, {"fields", fields}}.dump(2) + "\n";
    const std::string file = builder.MaterialFile(material);
    if (!WriteText(root / file, text, error)) return false;
    files.push_back(nlohmann::json{{"path", file}, {"hash", fmt::format("{:016x}", HashText(text))}});
  }
  const std::string text = tmpl.dump(2) + "\n";
  const std::string file = "templates/" + name + ".json";
  if (!WriteText(root / file, text, error)) return false;
  files.push_back(nlohmann::json{{"path", file}, {"hash", fmt::format("{:016x}", HashText(text))}});
  return true;
}

}  // namespace engine::content
