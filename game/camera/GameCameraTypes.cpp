/*
 * Adds the camera controller class to the engine's type registry under the name by which data
 * refers to it.
 */
#include "game/camera/GameCameraTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/render/components/Camera.h"
#include "game/camera/CameraController.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void RegisterGameCameraTypes() { engine::TypeRegistry::Register<CameraController>("CameraController"); }

}  // namespace Rovan
