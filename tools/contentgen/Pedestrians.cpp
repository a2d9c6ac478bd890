/*
 * Generates the pedestrian content: a shared material and animator, one mesh file per body part
 * and one template per build, each recorded with its hash. WritePedestrians writes the two shared
 * files first, then makes one model per entry of Builds(), writes its meshes and passes the same
 * model to a fresh TemplateBuilder, whose Person() turns it into a tree of JSON objects. Objects
 * refer to one another by the ids that Object() hands out. Meshes, material and animator are
 * referred to by path strings, which must agree with the places they are written to.
 */
#include "tools/contentgen/Pedestrians.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tools/content/ContentHash.h"
#include "tools/content/MeshFile.h"
#include "tools/content/PeopleModel.h"

namespace fs = std::filesystem;

namespace engine::content {

namespace {

using json = nlohmann::ordered_json;

constexpr int cPeopleLayer = 9;   // the crowd kit's layers (kits/crowd/CrowdLayers.h)
constexpr int cRagdollLayer = 10;
// Both paths are "generated/" plus the relative path that WritePedestrians passes to Write, so a
// change on one side needs the same change on the other.
constexpr const char* cMaterial = "generated/templates/people/Person.json";
constexpr const char* cAnimator = "generated/templates/people/PersonAnimator.json";
constexpr float cPartMass = 7.0f;      ///< kg per ragdoll body (nine of them)
constexpr float cTimeToDestroy = 10.0f;  ///< s from the hit to removal

// The name becomes the root object's name, the mesh folder and the template's file name, so it has
// to be unique: two builds sharing one would overwrite each other's files.
struct Build {
  const char* name;
  PersonParams params;
  float walkSpeed;  ///< m/s
};

Color C(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Both the list of template names and the files written come from this table, so a build added
// here appears in both, in the same order.
std::vector<Build> Builds() {
  std::vector<Build> out;
  auto add = [&](const char* name, float height, float girth, Color skin, Color hair, Color shirt, Color legs,
                 Color shoes, bool sleeves, bool skirt, float speed) {
    PersonParams p;
    p.height = height;
    p.girth = girth;
    p.skin = skin;
    p.hair = hair;
    p.shirt = shirt;
    p.trousers = legs;
    p.shoes = shoes;
    p.longSleeves = sleeves;
    p.skirt = skirt;
    out.push_back({name, p, speed});
  };
  // The colours run skin, hair, shirt, legs, shoes, and the two flags are long sleeves and skirt.
  // This build is 1.78 m tall, has short sleeves and no skirt, and walks at 1.40 m/s.
  add("Pedestrian1", 1.78f, 1.0f, C(0.86f, 0.68f, 0.55f), C(0.22f, 0.14f, 0.08f), C(0.20f, 0.38f, 0.72f),
      C(0.16f, 0.17f, 0.24f), C(0.10f, 0.08f, 0.07f), false, false, 1.40f);
  add("Pedestrian2", 1.66f, 0.88f, C(0.95f, 0.80f, 0.68f), C(0.75f, 0.55f, 0.25f), C(0.80f, 0.18f, 0.22f),
      C(0.12f, 0.12f, 0.14f), C(0.55f, 0.10f, 0.12f), false, true, 1.30f);
  add("Pedestrian3", 1.84f, 1.22f, C(0.55f, 0.38f, 0.26f), C(0.06f, 0.05f, 0.05f), C(0.25f, 0.55f, 0.30f),
      C(0.55f, 0.48f, 0.35f), C(0.30f, 0.20f, 0.12f), true, false, 1.25f);
  add("Pedestrian4", 1.71f, 0.95f, C(0.72f, 0.53f, 0.40f), C(0.10f, 0.07f, 0.05f), C(0.92f, 0.86f, 0.30f),
      C(0.20f, 0.30f, 0.55f), C(0.90f, 0.90f, 0.88f), false, false, 1.45f);
  add("Pedestrian5", 1.62f, 1.12f, C(0.90f, 0.74f, 0.62f), C(0.62f, 0.62f, 0.64f), C(0.50f, 0.30f, 0.55f),
      C(0.28f, 0.22f, 0.20f), C(0.12f, 0.10f, 0.09f), true, true, 1.10f);
  add("Pedestrian6", 1.76f, 1.05f, C(0.40f, 0.27f, 0.18f), C(0.04f, 0.04f, 0.04f), C(0.92f, 0.92f, 0.90f),
      C(0.10f, 0.10f, 0.10f), C(0.15f, 0.15f, 0.15f), true, false, 1.35f);
  return out;
}

json Vec(const Vector3& v) { return {v.x, v.y, v.z}; }
json Ref(int id) { return {{"ref", id}}; }

/// Keys of a periodic channel: 16 per cycle with the curve's own slopes, so
/// the Hermite segments follow the cosine and the loop has no seam.
json Keys(const ClipChannel& c, float length) {
  json keys = json::array();
  // With harmonic 2 and a length of 1 s, n is 32, which gives 33 keys 1/32 s apart. The loop
  // includes i = n: there the angle has advanced by two whole turns, so the last key repeats the
  // first one's value and slope. The harmonic must be at least 1, since n is a divisor below.
  const int n = 16 * c.harmonic;
  const double w = 2.0 * 3.14159265358979 * c.harmonic / length;
  for (int i = 0; i <= n; ++i) {
    const double t = length * i / n;
    // The phase is a delay in radians: for a positive amplitude the peak comes at t = phase / w.
    const double a = w * t - c.phase;
    const double v = c.mean + c.amplitude * std::cos(a);
    // This is the derivative of v with respect to time, in units per second, which is why w
    // appears as a factor.
    const double slope = -c.amplitude * w * std::sin(a);
    keys.push_back({{"time", t}, {"value", v}, {"inTangent", slope}, {"outTangent", slope}});
  }
  return json{{"keys", keys}};
}

json Clip(const PersonClip& clip) {
  json curves = json::array();
  // One curve set per part and property, its axes from the channels.
  std::vector<std::pair<std::string, bool>> order;
  // Collects the distinct pairs of path and property in order of first appearance, so the output
  // follows the channel order and stays the same from run to run.
  for (const ClipChannel& c : clip.channels) {
    const std::pair<std::string, bool> key{c.path, c.position};
    if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
  }
  for (const auto& [path, position] : order) {
    json set = {{"Path", path}, {"Property", position ? "Position" : "Rotation"}};
    for (const ClipChannel& c : clip.channels) {
      if (c.path != path || c.position != position) continue;
      // Axis 0 is X, 1 is Y and anything else Z. Axes without a channel are left out of the set,
      // and a second channel for the same part, property and axis would replace the first.
      set[c.axis == 0 ? "X" : c.axis == 1 ? "Y" : "Z"] = Keys(c, clip.length);
    }
    curves.push_back(set);
  }
  return {{"Name", clip.name}, {"Length", clip.length}, {"Loop", true}, {"Additive", true}, {"Curves", curves}};
}

// Two states switched by the single parameter "Walking". States refer to clips by name, so the
// names carried by WalkClip() and IdleClip() have to match the "Walk" and "Idle" used here. The
// lists go through json::array because nlohmann reads a braced list made up of pairs that start
// with a string as an object.
json Animator() {
  auto cond = [](const char* mode) { return json::array({{{"Parameter", "Walking"}, {"Mode", mode}}}); };
  return {{"Parameters", json::array({{{"Name", "Walking"}, {"Type", "Bool"}}})},
          {"States", json::array({{{"Name", "Idle"}, {"Clip", "Idle"}}, {{"Name", "Walk"}, {"Clip", "Walk"}}})},
          {"DefaultState", "Idle"},
          {"Transitions", json::array({{{"From", "Idle"}, {"To", "Walk"}, {"Duration", 0.2f}, {"Conditions", cond("If")}},
                                       {{"From", "Walk"}, {"To", "Idle"}, {"Duration", 0.25f}, {"Conditions", cond("IfNot")}}})},
          {"Clips", json::array({Clip(WalkClip()), Clip(IdleClip())})}};
}

// Builds one template's object tree. Ids count up from 1 in the order of the Object() calls, so
// they are unique within one builder only, and 0 is free to mean "no object".
class TemplateBuilder {
 public:
  json Object(const std::string& name, const Vector3& pos, int layer) {
    return {{"id", ++mNextId}, {"name", name}, {"layer", layer}, {"position", Vec(pos)},
            {"components", json::array()}, {"children", json::array()}};
  }

  // Creates the root first, so it gets id 1, then Blood, Cry, the visible parts and the ragdoll.
  // JSON values are copied when pushed, so each object must be complete before it goes into its
  // parent. The trigger box reaches from 0.15 m to 5 cm above the model's height: for a height of
  // 1.78 its size is 1.68 and its centre 0.99, hence 0.15 to 1.83.
  json Person(const Build& build, const PersonModel& model) {
    json root = Object(build.name, Vector3(0.0f), cPeopleLayer);
    root["tag"] = "People";
    const int rootId = root["id"];
    // The trigger spans the person from 15 cm up, so it does not rest on the
    // ground (no pair with it); a car's body reaches it before the limbs.
    root["components"].push_back({{"type", "RigidBody"}, {"fields", {{"Mass", 70.0f}, {"IsKinematic", true}}}});
    // A box, not a capsule: against the boxes of cars and crossing approaches
    // Bullet tests box against box directly, where a capsule inside a box
    // costs a penetration search (GJK and EPA) every step.
    root["components"].push_back({{"type", "BoxCollider"},
                                  {"fields",
                                   {{"IsTrigger", true},
                                    {"Size", Vec(Vector3(0.7f, model.height - 0.1f, 0.7f))},
                                    {"Center", Vec(Vector3(0.0f, 0.15f + 0.5f * (model.height - 0.1f), 0.0f))}}}});
    root["components"].push_back({{"type", "Animator"}, {"fields", {{"Controller", cAnimator}}}});
    root["components"].push_back({{"type", "Walker"}, {"fields", {{"WalkSpeed", build.walkSpeed}}}});
    // The clip speed is one constant for every build, while WalkSpeed differs from 1.10 to 1.45
    // m/s.
    root["components"].push_back({{"type", "PeopleController"}, {"fields", {{"ClipWalkSpeed", cWalkClipSpeed}}}});

    // Blood: a dark red spray from the chest, a burst and then a stream for
    // as long as the hit reaction plays it (2 s).
    json blood = Object("Blood", Vector3(0.0f, 0.7f * model.height, 0.0f), cPeopleLayer);
    // In x, y, z, w order this is a turn of -90 degrees about x (sin of -45 degrees is -0.7071),
    // which takes +z to +y.
    blood["rotation"] = {-0.7071f, 0.0f, 0.0f, 0.7071f};  // forward turned up
    // At 35 particles per second living 0.9 s, the stream keeps about 32 alive; with the burst of
    // 40 that makes some 72, well under the limit of 160.
    blood["components"].push_back({{"type", "ParticleSystem"},
                                   {"fields",
                                    {{"MaxParticles", 160},
                                     {"PlayOnCreation", false},
                                     {"Looping", true},
                                     {"Duration", 1.0f},
                                     {"Bursts", json::array({{{"Time", 0.0f}, {"Count", 40}}})},
                                     {"EmissionRate", 35.0f},
                                     {"StartLifetime", 0.9f},
                                     {"StartSpeed", 2.8f},
                                     {"StartSize", 0.07f},
                                     {"StartColor", {0.55f, 0.02f, 0.02f, 1.0f}},
                                     {"ColorOverLifetimeStart", {1.0f, 1.0f, 1.0f, 1.0f}},
                                     {"ColorOverLifetimeEnd", {0.6f, 0.3f, 0.3f, 0.0f}},
                                     {"SizeOverLifetimeStart", 1.0f},
                                     {"SizeOverLifetimeEnd", 0.5f},
                                     {"GravityModifier", 1.0f},
                                     {"ConeAngle", 55.0f}}}});
    json cry = Object("Cry", Vector3(0.0f, 0.9f * model.height, 0.0f), cPeopleLayer);
    cry["components"].push_back({{"type", "AudioSource"},
                                 {"fields",
                                  {{"Clip", "generated/sounds/people_cry.wav"},
                                   {"SpatialBlend", 1.0f},
                                   {"MinDistance", 3.0f},
                                   {"MaxDistance", 60.0f}}}});
    // The ids are kept for NPCStats, which is added last and refers to both objects.
    const int bloodId = blood["id"], cryId = cry["id"];
    root["children"].push_back(blood);
    root["children"].push_back(cry);

    // The visible parts, each under its parent part, animated while walking.
    std::vector<int> visualIds;
    // parts, rootPos and visualIds run parallel to model.parts, and the loops below rely on the
    // shared index.
    std::vector<json> parts;
    std::vector<Vector3> rootPos;  // each part's joint in the root's frame (rest rotations are identity)
    for (const PersonPart& p : model.parts) {
      json o = Object(p.name, p.position, cRagdollLayer);
      const std::string mesh = fmt::format("generated/people/{0}/{1}.mesh", build.name, p.name);
      o["components"].push_back({{"type", "MeshFilter"}, {"fields", {{"Mesh", mesh}}}});
      o["components"].push_back({{"type", "MeshRenderer"}, {"fields", {{"Materials", json::array({cMaterial})}}}});
      // A part's position is relative to its parent, whose root-frame position is already known
      // because parents come first. With a parent at y = 1.0, a child offset by 0.2 lands at 1.2,
      // and its own child offset by 0.1 at 1.3.
      Vector3 at = p.position;
      for (size_t j = 0; j < parts.size(); ++j)
        if (model.parts[j].name == p.parent) at += rootPos[j];
      rootPos.push_back(at);
      visualIds.push_back(o["id"].get<int>());
      parts.push_back(o);
    }
    // Nest the parts: children first into their parents, walking backwards
    // (parents come before children in the model).
    for (size_t i = parts.size(); i-- > 0;) {
      const PersonPart& p = model.parts[i];
      if (p.parent.empty()) continue;
      for (size_t j = 0; j < i; ++j) {
        if (model.parts[j].name != p.parent) continue;
        // Going backwards, part i already holds its own children when it is copied into its
        // parent. Inserting at the front restores the model's order: children 3, 4 and 5 arrive as
        // 5, 4, 3 and end up as 3, 4, 5.
        parts[j]["children"].insert(parts[j]["children"].begin(), parts[i]);
        break;
      }
    }
    // Only parts without a parent go under the root, since the others are already nested inside
    // them.
    for (size_t i = 0; i < parts.size(); ++i)
      if (model.parts[i].parent.empty()) root["children"].push_back(parts[i]);

    // The ragdoll: a body per part that has one, flat under an inactive
    // "Ragdoll" object, each jointed to the body of its parent part (a
    // forearm's parent body is its upper arm's). RagdollRig hands the visible
    // parts over to these bodies at the hit.
    json ragdoll = Object("Ragdoll", Vector3(0.0f), cRagdollLayer);
    ragdoll["active"] = false;
    json bones = json::array();
    // Name and id of each body made so far. The visible part of the same name has a different id,
    // so the two must not be mixed up.
    std::vector<std::pair<std::string, int>> bodyIds;
    for (size_t i = 0; i < model.parts.size(); ++i) {
      const PersonPart& p = model.parts[i];
      if (!p.body) continue;
      // The bodies lie flat under "Ragdoll", which sits at the root's origin, so they take the
      // summed position and not the one relative to the parent part.
      json o = Object(p.name, rootPos[i], cRagdollLayer);
      o["components"].push_back({{"type", "RigidBody"},
                                 {"fields", {{"Mass", cPartMass}, {"IsKinematic", true}, {"AngularDrag", 0.5f}}}});
      o["components"].push_back({{"type", "CapsuleCollider"},
                                 {"fields",
                                  {{"Radius", p.capsuleRadius},
                                   {"Height", p.capsuleHeight},
                                   {"Center", Vec(p.capsuleCenter)},
                                   {"Material", {{"DynamicFriction", 0.7f}, {"StaticFriction", 0.8f}}}}}});
      // Stays 0 for a part with no parent, or whose direct parent has no body; such a body gets no
      // joint. The search sees only bodies already made, which again needs parents to come first.
      int parentBody = 0;
      for (const auto& [name, id] : bodyIds)
        if (name == p.parent) parentBody = id;
      if (parentBody) {
        // Twist about the bone (the joint's x axis = the part's up), swing
        // about its forward axis (sideways) and the other horizontal one.
        o["components"].push_back({{"type", "ConfigurableJoint"},
                                   {"fields",
                                    {{"ConnectedBody", Ref(parentBody)},
                                     {"Axis", Vec(Vector3(0.0f, 1.0f, 0.0f))},
                                     {"XMotion", 0},
                                     {"YMotion", 0},
                                     {"ZMotion", 0},
                                     {"AngularXMotion", 1},
                                     {"AngularYMotion", 1},
                                     {"AngularZMotion", 1},
                                     {"LowAngularXLimit", {{"Limit", -p.twist}}},
                                     {"HighAngularXLimit", {{"Limit", p.twist}}},
                                     {"AngularYLimit", {{"Limit", p.swingSide}}},
                                     {"AngularZLimit", {{"Limit", p.swingForward}}}}}});
      }
      bodyIds.emplace_back(p.name, o["id"].get<int>());
      // visualIds is indexed by model part and not by body, so the pairing holds even when parts
      // without a body are skipped.
      bones.push_back({{"Body", Ref(o["id"].get<int>())}, {"Visual", Ref(visualIds[i])}});
      ragdoll["children"].push_back(o);
    }
    const int ragdollId = ragdoll["id"];
    root["children"].push_back(ragdoll);
    root["components"].push_back(
        {{"type", "RagdollRig"}, {"fields", {{"Container", Ref(ragdollId)}, {"Bones", bones}}}});

    // boundsMass repeats the mass given to each ragdoll body, and "col" points at the root, the
    // object that carries the trigger box.
    root["components"].push_back({{"type", "NPCStats"},
                                  {"fields",
                                   {{"bloolParticle", Ref(bloodId)},
                                    {"deadSound", Ref(cryId)},
                                    {"destroy", true},
                                    {"timeToDestroy", cTimeToDestroy},
                                    {"boundsMass", cPartMass},
                                    {"col", json::array({Ref(rootId)})}}}});
    return root;
  }

 private:
  int mNextId = 0;
};

uint64_t HashText(const std::string& text) {
  ContentHasher h;
  h.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return h.Value();
}

// Adds the manifest entry only after the whole text was accepted, so a failed write leaves the
// list as it was. The result of creating folders is not checked here, because a missing folder
// makes fopen fail and that is reported.
bool Write(const fs::path& root, const std::string& relative, const std::string& text, nlohmann::json& files,
           std::string& error) {
  const fs::path path = root / relative;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    error = path.string() + ": cannot open for writing";
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  std::fclose(f);
  if (!ok) {
    error = path.string() + ": write failed";
    return false;
  }
  // The hash is padded to 16 hex digits, so a value of 0xab is stored as 00000000000000ab.
  files.push_back(nlohmann::json{{"path", relative}, {"hash", fmt::format("{:016x}", HashText(text))}});
  return true;
}

}  // namespace

std::vector<std::string> PedestrianTemplateNames() {
  std::vector<std::string> out;
  for (const Build& b : Builds()) out.push_back(b.name);
  return out;
}

// Stops at the first failure and returns false with `error` set; files written before that stay on
// disk and in `files`.
bool WritePedestrians(const fs::path& root, nlohmann::json& files, std::string& error) {
  const json material = {{"type", "Material"}, {"fields", {{"Color", {1.0f, 1.0f, 1.0f, 1.0f}}, {"Smoothness", 0.25f}}}};
  if (!Write(root, "templates/people/Person.json", material.dump(2) + "\n", files, error)) return false;
  const json animator = {{"type", "AnimatorController"}, {"fields", Animator()}};
  if (!Write(root, "templates/people/PersonAnimator.json", animator.dump(2) + "\n", files, error)) return false;
  for (const Build& b : Builds()) {
    const PersonModel model = GeneratePerson(b.params);
    for (const PersonPart& p : model.parts) {
      // Must stay the path that Person() puts into MeshFilter, less its "generated/" prefix.
      const std::string relative = fmt::format("people/{0}/{1}.mesh", b.name, p.name);
      const fs::path path = root / relative;
      std::error_code ec;
      fs::create_directories(path.parent_path(), ec);
      if (!WriteMeshFile(p.mesh, path.string(), error)) return false;
      // The hash is taken from the mesh in memory, unlike in Write, where it covers the text of
      // the file.
      files.push_back(nlohmann::json{{"path", relative}, {"hash", fmt::format("{:016x}", HashMesh(p.mesh))}});
    }
    // A new builder for each pedestrian starts the ids at 1 again, so adding a build does not
    // renumber the other templates.
    TemplateBuilder builder;
    const json tmpl = builder.Person(b, model);
    const json file = {{"template", tmpl}};
    if (!Write(root, "templates/" + std::string(b.name) + ".json", file.dump(1) + "\n", files, error)) return false;
  }
  return true;
}

}  // namespace engine::content
