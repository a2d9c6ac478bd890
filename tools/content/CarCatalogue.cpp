/*
 * Turns the build's cars.json into the ordered list of cars that the menu shows, formatting each
 * entry's data into ready-made text lines on the way. Reading is all or nothing: a JSON error
 * anywhere discards the entries already read. An empty list, whatever the cause, is then replaced
 * by a built-in one of 24 places, so callers get at least one car.
 */
#include "tools/content/CarCatalogue.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace engine::content {

namespace {

// Rounds as printf does, so with no decimals 99.6 becomes "100".
std::string Fixed(double v, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

/// The menu's lines for one catalogue entry: drive and gearbox, power, the measured figures.
std::string Figures(const nlohmann::json& c) {
  std::string drive = c.value("drive", "");
  drive = drive == "front" ? "Front-wheel drive" : drive == "rear" ? "Rear-wheel drive" : drive == "all" ? "Four-wheel drive" : "";
  std::string extras;
  if (c.value("turbo", false)) extras += ", turbo";
  if (c.value("boost", false)) extras += ", boost";
  std::string lines = drive + extras;
  // Zero stands for an absent count and leaves the gearbox line out.
  const int gears = c.value("gears", 0);
  if (gears > 0) lines += "\n" + std::to_string(gears) + "-speed " + c.value("gearbox", std::string("automatic"));
  if (c.contains("powerKw")) lines += "\n" + Fixed(c.value("powerKw", 0.0), 0) + " kW, " + Fixed(c.value("torqueNm", 0.0), 0) + " Nm";
  if (c.contains("zeroTo100S")) lines += "\n0-100 km/h in " + Fixed(c.value("zeroTo100S", 0.0), 1) + " s";
  if (c.contains("topSpeedKph")) lines += "\nTop speed " + Fixed(c.value("topSpeedKph", 0.0), 0) + " km/h";
  if (c.contains("massKg")) lines += "\n" + Fixed(c.value("massKg", 0.0), 0) + " kg";
  return lines;
}

}  // namespace

std::vector<CatalogueCar> LoadCarCatalogue(const std::filesystem::path& generatedRoot) {
  using nlohmann::json;
  std::vector<CatalogueCar> cars;
  const std::filesystem::path file = generatedRoot / "templates/cars.json";
  if (std::ifstream in(file); in) {
    try {
      json j;
      in >> j;
      for (const json& c : j.at("cars")) {
        const std::string name = c.at("template").get<std::string>();
        CatalogueCar e;
        // Only "template" is required; the path and display name fall back to values made from it.
        e.templatePath = c.value("path", "generated/templates/" + name + ".json");
        e.name = c.value("name", name);
        e.figures = Figures(c);
        cars.push_back(e);
      }
    } catch (const json::exception& e) {
      std::fprintf(stderr, "%s: %s; using the built-in car list\n", file.string().c_str(), e.what());
      // Entries before the faulty one go too, so the built-in list below takes over whole.
      cars.clear();
    }
  }
  // Still empty after a missing file, an error above or an empty "cars" array.
  if (!cars.empty()) return cars;
  const CatalogueCar today[] = {
      {"generated/templates/Hatchback.json", "Hatchback", "Front-wheel drive\nAutomatic gearbox\nNimble in town"},
      {"generated/templates/SportsCar.json", "Sports car", "Rear-wheel drive, turbo\nAutomatic gearbox\nFastest of the three"},
      {"generated/templates/Suv.json", "SUV", "Four-wheel drive, boost\nAutomatic gearbox\nHeavy and sure-footed"}};
  for (int i = 0; i < 24; ++i) cars.push_back(today[i % 3]);
  return cars;
}

}  // namespace engine::content
