#pragma once
/*
 * The player's cars in picker order, for the generators that place them (the
 * menu's picker, a level's GMYeni): template path, display name and the
 * figures the menu shows (drive, gearbox, power, the measured 0-100 km/h and
 * top speed, mass). Read from the build's car catalogue
 * (generated/templates/cars.json, docs/data-format.md); without one (a
 * build that has not written it) the three first cars, repeated to fill the
 * 24 places that the picker's wrap rules reach (indices 0-23).
 */
#include <filesystem>
#include <string>
#include <vector>

namespace engine::content {

struct CatalogueCar {
  std::string templatePath;  ///< "generated/templates/NAME.json"
  std::string name;          ///< shown in the menu
  std::string figures;       ///< lines separated by "\n"
};

/// `generatedRoot` is assets/generated of the build. Problems with the file
/// are reported on stderr and the built-in list is used.
std::vector<CatalogueCar> LoadCarCatalogue(const std::filesystem::path& generatedRoot);

}  // namespace engine::content
