#pragma once
/*
 * The three drivable cars the game ships, built on the car template
 * (CarTemplate.h): a front-driven hatchback, a rear-driven turbo sports car
 * and a four-wheel-driven SUV with boost. Each gets its mass, suspension,
 * brakes, tyres and a CarController with its engine, gearbox and steering
 * settings. contentgen writes them as templates/NAME.json after the models'
 * meshes; scenes and tests instantiate "generated/templates/NAME.json".
 */
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/content/CarModel.h"

namespace engine::content {

/// The template names, in the order the game lists the cars.
inline constexpr const char* cDrivableCarNames[3] = {"Hatchback", "SportsCar", "Suv"};

/// Writes the car template `name` (one of cDrivableCarNames) for `model`,
/// whose meshes are in cars/MODEL_DIR/, and appends its files to `files`.
/// False with `error` set for an unknown name or a file that cannot be written.
bool WriteDrivableCar(const std::filesystem::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error);

}  // namespace engine::content
