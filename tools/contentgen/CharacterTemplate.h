#pragma once
/*
 * The on-foot player (templates/Character.json): a 1.8 m capsule mover with
 * the first-person SimpleCharacterController, its head point (the camera's
 * place, 1.62 m above the feet), a simple jointed walking figure built from
 * the primitive meshes (hips, torso, head, arms and legs on pivots) played by
 * an animator with an idle and a walk cycle ("Speed" parameter, m/s), and
 * the CharacterInput with the phone's on-screen controls: a walking stick
 * bottom left, a looking stick bottom right and an enter button.
 */
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

/// Writes templates/Character.json, its materials and its animator controller;
/// appends manifest entries to `files`.
bool WriteCharacterTemplate(const std::filesystem::path& root, nlohmann::json& files, std::string& error);

}  // namespace engine::content
