#pragma once
/*
 * The three drivable cars the game ships, built on the car template
 * (CarTemplate.h): a front-driven hatchback, a rear-driven turbo sports car
 * and a four-wheel-driven SUV with boost. Each gets its mass, suspension,
 * brakes, tyres, a CarController with its engine, gearbox and steering
 * settings, and a CarSFX with its engine's synthesised clips. contentgen writes them as templates/NAME.json after the models'
 * meshes; scenes and tests instantiate "generated/templates/NAME.json".
 */
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content/CarModel.h"
#include "tools/content/SoundSynth.h"

namespace engine::content {

/// The template names, in the order the game lists the cars.
inline constexpr const char* cDrivableCarNames[3] = {"Hatchback", "SportsCar", "Suv"};

/// Writes the car template `name` (one of cDrivableCarNames) for `model`,
/// whose meshes are in cars/MODEL_DIR/, and appends its files to `files`.
/// False with `error` set for an unknown name or a file that cannot be written.
/// The engine sound family of each drivable car (cylinders and rpm range
/// from its engine), for the synthesiser: clips "engine_FAMILY_...".
std::vector<EngineSoundFamily> DrivableCarEngineSounds();

bool WriteDrivableCar(const std::filesystem::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error);

}  // namespace engine::content
