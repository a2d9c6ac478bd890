#pragma once
/*
 * Registers the traffic-light components under the names data files use
 * ("TLGraphicsControl", "ViewCarSemaphore", "ViewPeopleSemaphore",
 * "OneWaySemaphoreSystem", "StandardSemaphoreSystem",
 * "TogetherArrowSemaphoreSystem", "SemaphoreMovementSide"). Called from RegisterGameTypes().
 */
namespace Rovan {
void RegisterGameTrafficTypes();
}
