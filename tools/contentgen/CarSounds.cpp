/*
 * Builds, as JSON, the object holding a vehicle's sound sources and the component that names their
 * clips. VehicleSoundsObject makes the part any vehicle has: tyres, scraping, impacts, suspension
 * and glass. AddEngineSounds then extends that same object for a car with an engine, turning its
 * component into a CarSFX and adding recorded engine loops, wind, a synthesised engine and, where
 * chosen, turbo and boost. Both take ids from one running counter, and the component points at its
 * sources by id, so the second call must continue with the counter the first one left.
 */
#include "tools/contentgen/CarSounds.h"

#include "tools/content/SoundSynth.h"

namespace engine::content {

using json = nlohmann::ordered_json;

namespace {

json Vec(float x, float y, float z) { return {x, y, z}; }
json Ref(int id) { return {{"ref", id}}; }

// Increments before use, so nextId is the last id taken. The rotation is fixed at identity, as the
// sources differ in position but not in facing.
json Object(int& nextId, const std::string& name, const json& position) {
  return {{"id", ++nextId}, {"name", name}, {"position", position}, {"rotation", {0.0f, 0.0f, 0.0f, 1.0f}},
          {"components", json::array()}, {"children", json::array()}};
}

/// A source object. 3D sounds are full within `near` metres and fall off to `far`.
json Source(int& nextId, const std::string& name, const json& position, const json& clip, bool loop,
            bool playOnCreation, float volume, float blend, float nearM, float farM, int priority) {
  json o = Object(nextId, name, position);
  // A blend of 0 gives a 2D sound and 1 a fully positioned one. A clip of nullptr is written as
  // JSON null, leaving the source without a sound of its own.
  o["components"].push_back({{"type", "AudioSource"},
                             {"fields",
                              {{"Clip", clip},
                               {"Loop", loop},
                               {"Volume", volume},
                               {"Pitch", 1.0f},
                               {"SpatialBlend", blend},
                               {"MinDistance", nearM},
                               {"MaxDistance", farM},
                               {"PlayOnCreation", playOnCreation},
                               {"Priority", priority}}}});
  return o;
}

// JSON has no literal for infinity, so an upper limit above 1e30 is written as the string
// "Infinity"; the heavy band passes 1e31 to get it. The mask has all 32 bits set, so it excludes
// no layer.
json Band(const std::string& clip, float lo, float hi) {
  json max = hi > 1e30f ? json("Infinity") : json(hi);
  return {{"AudioClip", SoundAsset(clip)}, {"CollisionMask", 0xFFFFFFFFu}, {"MinMagnitudeCollision", lo},
          {"MaxMagnitudeCollision", max}};
}

// Returns a pointer into the components array, or nullptr when no component has the type. Pushing
// another component may reallocate the array and leave the pointer dangling.
json* FindComponent(json& obj, const char* type) {
  for (json& c : obj["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

/// The synthesised engine: a bridge over an exterior and an interior kit
/// component of the car's engine (a cross-plane V8 for eight cylinders; the
/// pipe's resonance a little higher for a faster-revving engine).
json EngineSoundBridgeObject(int& nextId, const EngineSoundChoice& choice) {
  json bridge = Object(nextId, "EngineSoundBridge", Vec(0.0f, 0.0f, 0.0f));
  bridge["components"].push_back(
      {{"type", "EngineSoundBridge"}, {"fields", {{"releaseLoadDuringShifting", true}, {"maxSpeed", 300.0f}}}});
  // The resonance rises by 12 Hz per 1000 rpm: a limit of 7000 gives 90 + 84 = 174 Hz.
  json voice = {{"cylinders", choice.cylinders},
                {"exhaustHz", 90.0f + 12.0f * choice.maxRpm / 1000.0f},
                {"maxRpm", choice.maxRpm},
                {"aggressiveness", choice.turbo || choice.boost ? 0.6f : 0.45f}};
  // Both lists have eight entries and suit no other cylinder count; other engines are written
  // without these keys.
  if (choice.cylinders == 8) {
    voice["firingOrder"] = {1, 8, 4, 3, 6, 5, 7, 2};
    voice["banks"] = {0, 1, 0, 1, 0, 1, 0, 1};
  }
  for (const bool inside : {false, true}) {
    json o = Object(nextId, inside ? "Interior" : "Exterior", inside ? Vec(0.0f, 0.6f, 0.3f) : Vec(0.0f, 0.1f, -1.5f));
    // A copy for each kit, so that setting the interior flag on one leaves the shared voice
    // unchanged.
    json f = voice;
    f["interior"] = inside;
    // Between the engine and the tail pipe outside; a 2D sound in the cabin.
    o["components"].push_back({{"type", "AudioSource"},
                               {"fields",
                                {{"Loop", false},
                                 {"SpatialBlend", inside ? 0.0f : 1.0f},
                                 {"MinDistance", 4.0f},
                                 {"MaxDistance", 300.0f},
                                 {"PlayOnCreation", false},
                                 {"Priority", 64}}}});
    // Written disabled, and its AudioSource has no clip and does not play on creation, so neither
    // kit sounds just by being loaded.
    o["components"].push_back({{"type", "EngineSound"}, {"enabled", false}, {"fields", f}});
    bridge["children"].push_back(o);
  }
  return bridge;
}

}  // namespace

// Takes the bare name without folder or extension: "wind" becomes "generated/sounds/wind.wav".
// Nothing here checks that the file exists.
std::string SoundAsset(const std::string& name) { return "generated/sounds/" + name + ".wav"; }

json VehicleSoundsObject(int& nextId) {
  // The parent takes its id first, then the sources in the order they are made: from nextId 10,
  // Sounds is 11 and the three sources are 12, 13 and 14.
  json sounds = Object(nextId, "Sounds", Vec(0.0f, 0.5f, 0.0f));
  // Priorities: the engine (64) over tyres and one-shots (128) over scraping (160).
  json wheels = Source(nextId, "WheelsEffectSource", Vec(0.0f, -0.3f, 0.0f), SoundAsset("tyre_asphalt_roll"), true,
                       false, 0.0f, 1.0f, 3.0f, 150.0f, 128);
  json friction = Source(nextId, "FrictionEffectSource", Vec(0.0f, 0.0f, 0.0f), SoundAsset("scrape"), true, false,
                         1.0f, 1.0f, 3.0f, 120.0f, 160);
  // Has no clip and does not loop, unlike the tyre and scrape sources, which each carry a looping
  // one.
  json other = Source(nextId, "OtherEffectsSource", Vec(0.0f, 0.0f, 0.0f), nullptr, false, false, 1.0f, 1.0f, 3.0f,
                      200.0f, 100);
  // Loose grounds share clips: dirt crunches like gravel, desert hisses like sand.
  const std::pair<const char*, const char*> grounds[] = {{"Asphalt", "asphalt"}, {"Gravel", "gravel"},
                                                         {"Dirt", "gravel"},     {"Sand", "sand"},
                                                         {"Desert", "sand"},     {"Ground", "grass"}};
  json groundSounds = json::array();
  for (const auto& [type, clip] : grounds) {
    // Each ground needs a roll and a skid recording: Dirt maps to gravel and so gets
    // tyre_gravel_roll and tyre_gravel_skid. A new clip name in the table needs both files.
    groundSounds.push_back({{"GroundType", type},
                            {"IdleGroundClip", SoundAsset(std::string("tyre_") + clip + "_roll")},
                            {"SlipGroundClip", SoundAsset(std::string("tyre_") + clip + "_skid")}});
  }
  // Impact strengths are relative speeds (m/s): a kerb tap, a parking knock, a crash.
  json fields = {{"LowSuspensionForce", 0.2f},
                 {"LowSuspensionClip", SoundAsset("suspension_low")},
                 {"MediumSuspensionForce", 0.4f},
                 {"MediumSuspensionClip", SoundAsset("suspension_medium")},
                 {"HighSuspensionForce", 0.6f},
                 {"HighSuspensionClip", SoundAsset("suspension_high")},
                 {"MinTimeBetweenSuspensionSounds", 0.2f},
                 {"WheelsEffectSourceRef", Ref(wheels["id"])},
                 {"GroundSounds", groundSounds},
                 {"MinTimeBetweenCollisions", 0.1f},
                 {"DefaultMagnitudeDivider", 20.0f},
                 {"DefaultCollisionClip", SoundAsset("impact_light")},
                 {"CollisionEvents",
                  {Band("impact_light", 0.0f, 4.0f), Band("impact_medium", 4.0f, 10.0f),
                   Band("impact_heavy", 10.0f, 1e31f)}},
                 {"FrictionEffectSourceRef", Ref(friction["id"])},
                 {"PlayFrictionTime", 0.5f},
                 {"DefaultFrictionClip", SoundAsset("scrape")},
                 {"FrictionEvents", json::array()},
                 {"EasyShardsClip", SoundAsset("glass_easy")},
                 {"MediumShardsClip", SoundAsset("glass_medium")},
                 {"HardShardsClip", SoundAsset("glass_hard")},
                 {"OtherEffectsSource", Ref(other["id"])}};
  sounds["components"].push_back({{"type", "VehicleSFX"}, {"fields", fields}});
  // push_back copies the object, so a source has to be complete by now; later changes to the local
  // would not reach the template.
  sounds["children"].push_back(wheels);
  sounds["children"].push_back(friction);
  sounds["children"].push_back(other);
  return sounds;
}

// Without a VehicleSFX it returns before touching the object or the counter. That also makes a
// second call harmless, since the first has renamed the component to CarSFX.
void AddEngineSounds(json& sounds, int& nextId, const EngineSoundChoice& choice) {
  json* sfx = FindComponent(sounds, "VehicleSFX");
  if (!sfx) return;
  (*sfx)["type"] = "CarSFX";
  // Stays valid to the end of the function, because the code below adds to the children and to
  // these fields but not to the components.
  json& f = (*sfx)["fields"];
  const std::string e = "engine_" + choice.engine + "_";
  // The template source carries the medium recording and is reused for it;
  // copies of it play the low and high ones. Ahead of the front axle, where the engine is.
  json engineHolder = Object(nextId, "EngineSource", Vec(0.0f, 0.1f, 1.2f));
  json engine = Source(nextId, "Engine", Vec(0.0f, 0.0f, 0.0f), SoundAsset(e + "medium"), true, true, 1.0f, 1.0f, 4.0f,
                       300.0f, 64);
  // Loops in 2D at volume 0 and does not start on creation, so it is silent until something both
  // plays it and raises the volume.
  json wind = Source(nextId, "SpeedWindSource", Vec(0.0f, 0.5f, 0.0f), SoundAsset("wind"), true, false, 0.0f, 0.0f,
                     1.0f, 500.0f, 140);
  f["EngineSourceRef"] = Ref(engine["id"]);
  f["StartEngineClip"] = SoundAsset(e + "start");
  f["StopEngineClip"] = SoundAsset(e + "stop");
  f["LowEngineClip"] = SoundAsset(e + "low");
  f["MediumEngineClip"] = SoundAsset(e + "medium");
  f["HighEngineClip"] = SoundAsset(e + "high");
  // The loops are made at EngineLoopRpm: these pitches give the true firing frequency at every rpm.
  const float loopRpm = EngineLoopRpm(choice.minRpm, choice.maxRpm);
  // For example, a loop made at 3000 rpm for an engine running from 900 to 6000 gets pitches of
  // 0.3 and 2.0.
  f["MinEnginePitch"] = choice.minRpm / loopRpm;
  f["MaxEnginePitch"] = choice.maxRpm / loopRpm;
  // The turbo and boost references start as null so that the keys exist for each car; the blocks
  // at the end replace them when the choice asks for it.
  f["TurboSource"] = nullptr;
  f["TurboBlowOffClip"] = nullptr;
  f["MaxBlowOffVolume"] = 0.5f;
  f["MinTimeBetweenBlowOffSounds"] = 1.0f;
  f["MaxTurboVolume"] = 0.5f;
  f["MinTurboPith"] = 0.5f;
  f["MaxTurboPith"] = 1.5f;
  f["BoostSource"] = nullptr;
  // A draw from [0, n - 1) never picks the last clip: the third is a spare.
  f["BackFireClips"] = {SoundAsset("backfire_1"), SoundAsset("backfire_2"), SoundAsset("backfire_3")};
  f["SpeedWindSource"] = Ref(wind["id"]);
  f["WindSoundStartSpeed"] = 20.0f;
  f["WindSoundMaxSpeed"] = 100.0f;
  f["WindSoundStartPitch"] = 0.4f;
  f["WindSoundMaxPitch"] = 1.5f;
  // The engine goes into its holder before the holder goes into sounds. In the other order the
  // copy in sounds would lack the engine, and EngineSourceRef would point at nothing.
  engineHolder["children"].push_back(engine);
  sounds["children"].push_back(engineHolder);
  sounds["children"].push_back(wind);
  sounds["children"].push_back(EngineSoundBridgeObject(nextId, choice));
  // Made after the bridge, so leaving out turbo or boost does not shift the ids of the sources
  // before them. The whistle starts on creation at volume 0, running unheard until its volume is
  // raised.
  if (choice.turbo) {
    json turbo = Source(nextId, "TurboSource", Vec(0.0f, 0.1f, 1.0f), SoundAsset("turbo_whistle"), true, true, 0.0f,
                        1.0f, 3.0f, 150.0f, 100);
    f["TurboSource"] = Ref(turbo["id"]);
    f["TurboBlowOffClip"] = SoundAsset("turbo_blowoff");
    sounds["children"].push_back(turbo);
  }
  // Independent of the turbo; a car may have both. Unlike the whistle it is written at full volume
  // but not started, and it sits behind the car's centre.
  if (choice.boost) {
    json boost = Source(nextId, "BoostSource", Vec(0.0f, -0.1f, -2.0f), SoundAsset("boost"), true, false, 1.0f,
                        1.0f, 3.0f, 200.0f, 90);
    f["BoostSource"] = Ref(boost["id"]);
    sounds["children"].push_back(boost);
  }
}

}  // namespace engine::content
