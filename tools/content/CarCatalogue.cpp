#include "tools/content/CarCatalogue.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace engine::content {

std::vector<CatalogueCar> LoadCarCatalogue(const std::filesystem::path& generatedRoot) {
  using nlohmann::json;
  std::vector<CatalogueCar> cars;
  const std::filesystem::path file = generatedRoot / "cars/catalogue.json";
  if (std::ifstream in(file); in) {
    try {
      json j;
      in >> j;
      for (const json& c : j.at("cars")) {
        CatalogueCar e;
        const std::string name = c.at("template").get<std::string>();
        e.templatePath = "generated/templates/" + name + ".json";
        e.name = c.value("name", name);
        if (c.contains("figures") && c["figures"].is_object()) {
          for (auto it = c["figures"].begin(); it != c["figures"].end(); ++it)
            e.figures += (e.figures.empty() ? "" : "\n") + it.key() + ": " +
                         (it->is_string() ? it->get<std::string>() : it->dump());
        }
        cars.push_back(e);
      }
    } catch (const json::exception& e) {
      std::fprintf(stderr, "%s: %s; using the built-in car list\n", file.string().c_str(), e.what());
      cars.clear();
    }
  }
  if (!cars.empty()) return cars;
  const CatalogueCar today[] = {
      {"generated/templates/Hatchback.json", "Hatchback", "Front-wheel drive\nAutomatic gearbox\nNimble in town"},
      {"generated/templates/SportsCar.json", "Sports car", "Rear-wheel drive, turbo\nAutomatic gearbox\nFastest of the three"},
      {"generated/templates/Suv.json", "SUV", "Four-wheel drive, boost\nAutomatic gearbox\nHeavy and sure-footed"}};
  for (int i = 0; i < 24; ++i) cars.push_back(today[i % 3]);
  return cars;
}

}  // namespace engine::content
