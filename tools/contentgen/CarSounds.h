#pragma once
/*
 * The sound objects of the generated car templates. The template writer
 * (CarTemplate.cpp) gives every car a "Sounds" child with a VehicleSFX and
 * its sources (tyres, scraping, one-shots); the drivable cars
 * (DrivableCars.cpp) turn it into a CarSFX with the engine, turbo, boost and
 * wind sources and their engine's clips. Clips are the files contentgen
 * synthesises into generated/sounds/ (SoundSynth.h).
 */
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

/// "generated/sounds/NAME.wav": the asset path of a synthesised clip.
std::string SoundAsset(const std::string& name);

/// The "Sounds" object (local ids from ++nextId): VehicleSFX with per-ground
/// tyre clips, impact and scraping bands, suspension and glass clips, and its
/// child sources "WheelsEffectSource", "FrictionEffectSource", "OtherEffectsSource".
nlohmann::ordered_json VehicleSoundsObject(int& nextId);

/// What a car's power train sounds like.
struct EngineSoundChoice {
  std::string engine;  ///< Engine family: clips "engine_ENGINE_low|medium|high|start|stop".
  bool turbo = false;  ///< Adds "TurboSource" (whistle) and the blow-off clip.
  bool boost = false;  ///< Adds "BoostSource".
  float minRpm = 800.0f;   ///< The car's MinRPM and MaxRPM: the loops' pitch range follows from them.
  float maxRpm = 7000.0f;
  int cylinders = 4;       ///< For the synthesised engine's voice.
};

/// Turns a "Sounds" object made by VehicleSoundsObject into a car's: the
/// component becomes a CarSFX with the engine clips and backfires, and the
/// "SpeedWindSource" (and turbo / boost) sources are added. The engine
/// template source "Engine" sits in a holder "EngineSource", where CarSFX puts
/// its copies too, so deactivating "Sounds/EngineSource" silences the
/// recorded engine. "EngineSoundBridge" (with kit components "Exterior" and
/// "Interior", disabled) makes the car sound through the engine-sound kit when
/// the player chooses the synthesised engine.
void AddEngineSounds(nlohmann::ordered_json& sounds, int& nextId, const EngineSoundChoice& choice);

}  // namespace engine::content
