#pragma once
/*
 * Finding the camera the player's rigs drive: the scene's main camera, else
 * one tagged "MainCamera" (inactive ones too), else one made from the
 * resources' VelanMainCamera template or the stock "templates/MainCamera.json".
 */
namespace engine {
class Camera;
class Runtime;
}  // namespace engine

namespace Rovan {

/// The main camera, made and tagged "MainCamera" when the scene has none; null
/// when there is none and no usable template. `made` (optional) is set to
/// whether the camera was made here.
engine::Camera* FindOrMakeMainCamera(engine::Runtime& rt, bool* made = nullptr);

}  // namespace Rovan
