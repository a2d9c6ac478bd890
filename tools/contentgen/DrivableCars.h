#pragma once
/*
 * The 24 drivable cars the game ships, built on the car template
 * (CarTemplate.h): hatchbacks, saloons, estates, coupés, sports cars, SUVs,
 * two vans and two pickups, front-, rear- and four-wheel driven, some with a
 * turbo, some with boost. Each has its own body model, mass, suspension,
 * brakes, tyres, a CarController with its engine, gearbox and steering
 * settings, and a CarSFX with its engine's synthesised clips. contentgen
 * writes them as templates/NAME.json after the models' meshes (cars/MODEL/),
 * and the catalogue templates/cars.json that lists them by index with their
 * names and figures (docs/data-format.md); scenes and tests instantiate
 * "generated/templates/NAME.json".
 */
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content/CarModel.h"
#include "tools/content/SoundSynth.h"

namespace engine::content {

/// One car of the catalogue.
struct DrivableCar {
  std::string templateName;  ///< templates/NAME.json
  std::string displayName;   ///< What the player reads
  std::string carClass;      ///< "hatchback", "saloon", "estate", "coupe", "sports", "suv", "van", "pickup"
  std::string modelDir;      ///< cars/MODEL/
  CarParams body;            ///< Its model's parameters
};

/// The catalogue in index order (24 cars; the first three are the hatchback,
/// the sports car and the SUV of the test track).
const std::vector<DrivableCar>& DrivableCars();

/// The engine sound families of the drivable cars (cylinders and rpm range
/// of the engines that use them), for the synthesiser: clips "engine_FAMILY_...".
std::vector<EngineSoundFamily> DrivableCarEngineSounds();

/// Writes the car template `name` (a DrivableCar's templateName) for `model`,
/// whose meshes are in cars/MODEL_DIR/, and appends its files to `files`.
/// False with `error` set for an unknown name or a file that cannot be written.
bool WriteDrivableCar(const std::filesystem::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error);

/// Writes templates/cars.json, the catalogue, and appends it to `files`.
bool WriteCarCatalogue(const std::filesystem::path& root, nlohmann::json& files, std::string& error);

}  // namespace engine::content
