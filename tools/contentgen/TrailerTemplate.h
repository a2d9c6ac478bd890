#pragma once
/*
 * The towable trailer template (templates/Trailer.json): a 300 kg open box
 * trailer on one axle (two braked, undriven wheels), a drawbar with the
 * hitch point "TrailerConnector" at its tip (a trigger sphere of 0.8 m on
 * cTrailerConnectorLayer that a car's triggers detect), a support leg that
 * stands on the ground while parked and is raised 25 cm while coupled, and
 * brake, tail and indicator lamps that follow the towing car's through the
 * trailer's CarLighting. Built from the primitive meshes in meshes/ and the
 * hatchback's lamp materials.
 */
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

/// Layer of trailer hitch points; cars' TrailerConnectorMask selects it.
inline constexpr int cTrailerConnectorLayer = 9;
/// Height of the hitch above the ground (m), on the trailer and on every car.
inline constexpr float cHitchHeight = 0.45f;

/// Writes templates/Trailer.json and its materials; appends manifest entries to `files`.
bool WriteTrailerTemplate(const std::filesystem::path& root, nlohmann::json& files, std::string& error);

}  // namespace engine::content
