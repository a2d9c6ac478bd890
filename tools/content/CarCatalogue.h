#pragma once
/*
 * The player's cars in picker order, for the generators that place them (the
 * menu's picker, a level's GMYeni): template path, display name and the
 * figures the menu shows. Read from the build's car catalogue
 * (generated/cars/catalogue.json, docs/data-format.md) when it exists; else
 * the three cars of the game today, repeated to fill the 24 places that the
 * picker's wrap rules reach (indices 0-23).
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
