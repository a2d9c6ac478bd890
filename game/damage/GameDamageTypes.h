#pragma once
/*
 * Registers the damage components under the names data files use
 * ("DamageableObject", "MoveableDO"). Called once at start-up.
 */
namespace Rovan {
void RegisterGameDamageTypes();
}
