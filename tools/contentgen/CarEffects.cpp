/*
 * Builds, as JSON, the object holding a vehicle's visual effects: a skid-mark trail, impact
 * sparks, and emitters at the tail pipe and the bonnet. Objects draw ids from the caller's counter
 * and the component refers to its children by those ids, so the children are attached before the
 * component is written. AddCarEffects then works on the finished object, finding the emitters by
 * name and rewriting the component in place.
 */
#include "tools/contentgen/CarEffects.h"

#include <string>

namespace engine::content {

using json = nlohmann::ordered_json;

namespace {

json Vec(float x, float y, float z) { return {x, y, z}; }
json Ref(int id) { return {{"ref", id}}; }

// The counter is raised before use, so nextId holds the last id given out: passing 10 makes object
// 11. The default rotation is the identity quaternion in x, y, z, w order.
json Object(int& nextId, const std::string& name, const json& position, const json& rotation = {0.0f, 0.0f, 0.0f, 1.0f}) {
  return {{"id", ++nextId}, {"name", name}, {"position", position}, {"rotation", rotation},
          {"components", json::array()}, {"children", json::array()}};
}

// Filled by position in the brace lists below, so swapping two floats here would still compile and
// change the emitters.
struct Emitter {
  float lifetime, speed, size;
  json color, endColor;
  float sizeEnd, gravity, cone;
  int maxParticles;
  float rate = 0.0f;  ///< per second while playing; 0 for emitters fed one particle at a time
};

json Particles(int& nextId, const std::string& name, const json& position, const json& rotation, const Emitter& e,
               bool playOnCreation = false) {
  json o = Object(nextId, name, position, rotation);
  // The object's one component, which lets a caller reach it as components[0].
  o["components"].push_back({{"type", "ParticleSystem"},
                             {"fields",
                              {{"MaxParticles", e.maxParticles},
                               {"PlayOnCreation", playOnCreation},
                               {"EmissionRate", e.rate},
                               {"StartLifetime", e.lifetime},
                               {"StartSpeed", e.speed},
                               {"StartSize", e.size},
                               {"StartColor", e.color},
                               {"ColorOverLifetimeStart", {1.0f, 1.0f, 1.0f, 1.0f}},
                               {"ColorOverLifetimeEnd", e.endColor},
                               {"SizeOverLifetimeStart", 1.0f},
                               {"SizeOverLifetimeEnd", e.sizeEnd},
                               {"GravityModifier", e.gravity},
                               {"ConeAngle", e.cone}}}});
  return o;
}

// Searches direct children and takes the first match. A miss gives 0, an id Object never hands out
// while the counter starts at 0 or above.
int IdOf(const json& parent, const std::string& name) {
  for (const json& child : parent["children"])
    if (child["name"] == name) return child["id"];
  return 0;
}

}  // namespace

json VehicleEffectsObject(int& nextId, float length, float height, float wheelRadius) {
  json effects = Object(nextId, "Effects", Vec(0.0f, 0.0f, 0.0f));
  // Skid marks: 20 cm of dark rubber, a point every 10 cm, fading over 5 s;
  // 256 points hold 25 m of one slide.
  json trail = Object(nextId, "SkidMark", Vec(0.0f, 0.0f, 0.0f));
  trail["components"].push_back({{"type", "TrailRenderer"},
                                 {"fields",
                                  {{"FadeTime", 5.0f},
                                   {"Width", 0.2f},
                                   {"MinVertexDistance", 0.1f},
                                   {"Capacity", 256},
                                   {"Color", {0.04f, 0.04f, 0.04f, 0.85f}}}}});
  // For a car 4.5 m long, rear is -2.15 and front is 1.55, both inside the body's ends at -2.25
  // and 2.25.
  const float rear = -0.5f * length + 0.1f;
  const float front = 0.5f * length - 0.7f;
  const json backwards = {0.0f, 1.0f, 0.0f, 0.0f};  // 180 degrees about y: forward is the car's rear
  const json none = {0.0f, 0.0f, 0.0f, 1.0f};
  // Impact sparks: hot yellow, fast, falling, a burst of 40 each time an
  // impact plays them, where the impact's last contact put them. The play
  // lasts 0.1 s, the impacts' minimum spacing, so the next impact plays anew.
  Emitter sparks{0.4f, 6.0f, 0.12f, {1.0f, 0.8f, 0.3f, 1.0f}, {1.0f, 0.3f, 0.1f, 0.0f}, 0.5f, 1.0f, 80.0f, 60};
  json impact = Particles(nextId, "ImpactSparks", Vec(0.0f, 0.5f, 0.0f), none, sparks);
  impact["components"][0]["fields"]["Looping"] = false;
  impact["components"][0]["fields"]["Duration"] = 0.1f;
  // With a rate of 0, this burst is what a play emits; its 40 particles fit within the emitter's
  // limit of 60.
  impact["components"][0]["fields"]["Bursts"] = json::array({{{"Time", 0.0f}, {"Count", 40}}});
  // Speed times lifetime gives the rough reach: 1.1 m for exhaust, 0.6 m for the flame, 1.05 m for
  // the boost.
  Emitter exhaust{0.9f, 1.2f, 0.25f, {0.6f, 0.6f, 0.62f, 0.35f}, {1.0f, 1.0f, 1.0f, 0.0f}, 3.0f, -0.05f, 12.0f, 80};
  Emitter flame{0.12f, 5.0f, 0.35f, {1.0f, 0.55f, 0.15f, 0.9f}, {1.0f, 0.9f, 0.4f, 0.0f}, 0.3f, 0.0f, 8.0f, 30};
  Emitter boost{0.15f, 7.0f, 0.3f, {0.35f, 0.55f, 1.0f, 0.9f}, {1.0f, 1.0f, 1.0f, 0.0f}, 0.4f, 0.0f, 6.0f, 40};
  const json pipe = Vec(0.35f, wheelRadius * 0.8f, rear);
  // Engine smoke rises from the bonnet: grey at three quarters, darker and
  // denser as the engine's health drops.
  auto smoke = [&](const char* name, float grey, float alpha, float rate) {
    Emitter s{2.5f, 0.6f, 0.5f, {grey, grey, grey, alpha}, {1.0f, 1.0f, 1.0f, 0.0f}, 4.0f, -0.08f, 35.0f, 200, rate};
    // The rotation is -90 degrees about x, turning forward to up. At 2.5 s of life, rates of 6, 12
    // and 20 settle near 15, 30 and 50 live particles, under the limit of 200.
    json o = Particles(nextId, name, Vec(0.0f, height * 0.75f, front), {-0.7071f, 0.0f, 0.0f, 0.7071f}, s, true);
    return o;
  };
  // A braced list is evaluated left to right, so ids follow the written order: from nextId 10,
  // Exhaust is 14 and EngineSmoke25 is 19.
  for (json child : {trail, impact, Particles(nextId, "Exhaust", pipe, backwards, exhaust),
                     Particles(nextId, "BackFire", pipe, backwards, flame), Particles(nextId, "Boost", pipe, backwards, boost),
                     smoke("EngineSmoke75", 0.75f, 0.35f, 6.0f), smoke("EngineSmoke50", 0.4f, 0.5f, 12.0f),
                     smoke("EngineSmoke25", 0.12f, 0.7f, 20.0f)})
    effects["children"].push_back(child);
  // Has to follow the loop: IdOf searches effects itself and would give 0 before the children are
  // attached.
  effects["components"].push_back({{"type", "VehicleVFX"},
                                   {"fields",
                                    {{"MinTimeBetweenCollisions", 0.1f},
                                     {"DefaultCollisionParticles", Ref(IdOf(effects, "ImpactSparks"))},
                                     {"CollisionParticlesList", json::array()},
                                     {"TrailRef", Ref(IdOf(effects, "SkidMark"))}}}});
  return effects;
}

// Keeps the fields already present and adds the emitter references. A second call changes nothing,
// because the type is CarVFX by then.
void AddCarEffects(json& effects) {
  for (json& c : effects["components"]) {
    if (c["type"] != "VehicleVFX") continue;
    c["type"] = "CarVFX";
    // ordered_json keeps members in a vector, so adding a key to c could move its fields and leave
    // f dangling. Adding keys to f itself is fine.
    json& f = c["fields"];
    f["ExhaustParticles"] = json::array({Ref(IdOf(effects, "Exhaust"))});
    f["BackFireParticles"] = json::array({Ref(IdOf(effects, "BackFire"))});
    f["BoostParticles"] = json::array({Ref(IdOf(effects, "Boost"))});
    f["EngineHealth75Particles"] = Ref(IdOf(effects, "EngineSmoke75"));
    f["EngineHealth50Particles"] = Ref(IdOf(effects, "EngineSmoke50"));
    f["EngineHealth25Particles"] = Ref(IdOf(effects, "EngineSmoke25"));
  }
}

}  // namespace engine::content
