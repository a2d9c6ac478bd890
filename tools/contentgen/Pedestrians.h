#pragma once
/*
 * The crowd's pedestrian templates: generated people (PeopleModel.h) of a
 * few builds and colours, each a template "Pedestrian1".."PedestrianN" that
 * scenes and walking paths place by name. A template's root (tag "People",
 * layer People) carries the kinematic body with its trigger, the animator
 * with the shared walk/idle controller, the crowd kit's Walker,
 * PeopleController and RagdollRig, and the hit reaction (NPCStats) with its
 * blood burst ("Blood") and cry ("Cry"). The visible body parts are its
 * children, animated while walking; the ragdoll is the inactive child
 * "Ragdoll" (layer Ragdoll): a kinematic body with a capsule per part,
 * jointed to its parent part's body with limited swing and twist (forearms
 * ride on the upper arms), which takes the parts over at the hit.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::content {

/// The template names written, in order ("Pedestrian1", ...).
std::vector<std::string> PedestrianTemplateNames();

/// Writes the people's meshes (people/NAME/PART.mesh), the shared material and
/// animator (templates/people/), and templates/NAME.json for every pedestrian
/// under `root`; appends a manifest entry per file. False with `error` set
/// when a file cannot be written.
bool WritePedestrians(const std::filesystem::path& root, nlohmann::json& files, std::string& error);

}  // namespace engine::content
