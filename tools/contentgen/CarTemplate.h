#pragma once
/*
 * The drivable car template built from a generated car model: the model's
 * parts as named child objects (meshes from generated/cars/MODEL/), a
 * 1 300 kg rigid body with its centre of mass below the body's centre, box
 * colliders for the body, four wheels (wheel collider + Wheel, each with
 * its view, hub and anti-roll partner), the in-car gauge's dials and
 * needles behind the steering wheel, the "Sounds" object (CarSounds.h),
 * and crash damage: a VehicleDamageController that dents every body mesh
 * but the wheels', and head and brake lamps that take damage. Every object
 * below the root that holds a collider is tagged "Car", as a traffic car
 * tags its own, so pedestrians and crossings tell it is a car; the root is
 * left for the scene to tag ("Player"). contentgen writes it after the car
 * model's meshes; tests and scenes instantiate "generated/templates/NAME.json".
 */
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/content/CarModel.h"

namespace engine::content {

/// Name of the in-car gauge object in the template (the needles are its
/// children "SpeedNeedle" and "RpmNeedle"); the drivable cars put their
/// DashboardInsideCar on it.
inline constexpr const char* cDashboardObject = "Dashboard";

/// Writes templates/NAME.json and its materials (templates/NAME/*.json) under
/// `root` (the generated directory) for `model`, whose meshes were written to
/// cars/MODEL_DIR/. Appends a manifest entry per file to `files`. False with
/// `error` set when a file cannot be written.
bool WriteCarTemplate(const std::filesystem::path& root, const std::string& name, const std::string& modelDir,
                      const CarModel& model, nlohmann::json& files, std::string& error);

}  // namespace engine::content
