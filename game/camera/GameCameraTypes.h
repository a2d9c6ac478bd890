#pragma once
/*
 * Registers the camera-folder components under the names data files use
 * ("CameraController"). Called once at start-up by the app and the tests.
 */
namespace Rovan {
void RegisterGameCameraTypes();
}
