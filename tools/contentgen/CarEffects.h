#pragma once
/*
 * The visual effects of the generated cars: the "Effects" object under a car
 * root with its VehicleVFX (skid-mark trail template, impact sparks), and for
 * drivable cars the CarVFX additions (exhaust, backfire, boost and
 * engine-smoke emitters). Called by the car template builder and by the
 * drivable-car tuning step of contentgen.
 */
#include <nlohmann/json.hpp>

namespace engine::content {

/// The "Effects" object (local ids from ++nextId) for a car of the given size (m):
/// VehicleVFX with its children "SkidMark" (the trail template), "ImpactSparks",
/// "Exhaust", "BackFire", "Boost", "EngineSmoke75", "EngineSmoke50", "EngineSmoke25".
nlohmann::ordered_json VehicleEffectsObject(int& nextId, float length, float height, float wheelRadius);

/// Turns an "Effects" object made by VehicleEffectsObject into a car's: the
/// component becomes a CarVFX that uses the power-train emitters.
void AddCarEffects(nlohmann::ordered_json& effects);

}  // namespace engine::content
