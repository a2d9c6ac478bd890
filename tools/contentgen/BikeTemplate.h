#pragma once
/*
 * The motorbike template (templates/Bike.json): a 230 kg bike with its rider
 * on two BikeWheels (front steered and braked, rear driven and braked), a
 * BikeController with its engine, five-speed automatic gearbox, steering,
 * lean curves and centre-of-mass points, and the moving parts the controller
 * animates: the handlebar, the front fork riding with the front suspension
 * and the rear swing arm. Built from the primitive meshes in meshes/.
 */
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

/// Writes templates/Bike.json and its materials; appends manifest entries to `files`.
bool WriteBikeTemplate(const std::filesystem::path& root, nlohmann::json& files, std::string& error);

}  // namespace engine::content
