#pragma once
/*
 * Registers the damage components under the names data files use
 * ("DamageableObject", "MoveableDO", "VehicleDamageController"). Called once at start-up.
 */
namespace Rovan {
void RegisterGameDamageTypes();
}
