#pragma once
/*
 * Registers the vehicle-folder components under the names data files use
 * ("GroundDetection", "ObjectGroundEntity", "TerrainGroundEntity"). Called
 * once at start-up.
 */
namespace Rovan {
void RegisterGameVehicleTypes();
}
