#pragma once
/*
 * Base of every component that serves the player's vehicle: the rig root,
 * the driver input, the camera and the dashboard. The game controller (or an
 * on-foot character getting in) calls Initialize(vehicle) on the rig root,
 * which initializes its members; Uninitialize() unbinds.
 *
 * A bound component has its own object active; an unbound one has it
 * inactive, so it neither updates nor draws until something binds it.
 *
 * Start call: with TargetVehicle authored and not yet bound, binds to it;
 * with none authored and not bound, deactivates its own object.
 *
 * Virtual operations in slot order: OnStart, Initialize, Uninitialize.
 * Subclasses call the base first.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Rovan {

class VehicleController;

class InitializePlayer : public engine::Behaviour {
 public:
  void OnStart() override;
  /// Unbinds first when bound; activates this object. False (with the error
  /// "Error initialize player: Car is null") when vehicle is not alive.
  virtual bool Initialize(VehicleController* vehicle);
  /// Clears the binding and deactivates this object.
  virtual void Uninitialize();

  VehicleController* Vehicle() const { return mVehicle.Live(); }
  /// The bound vehicle also after its destruction was requested (zombie access).
  const engine::Ref<VehicleController>& VehicleRef() const { return mVehicle; }
  bool IsInitialized() const { return mIsInitialized; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("TargetVehicle", &InitializePlayer::TargetVehicle);
  }

 protected:
  /// Bound at start when the component sits directly in a scene.
  engine::Ref<VehicleController> TargetVehicle;

 private:
  engine::Ref<VehicleController> mVehicle;
  bool mIsInitialized = false;
};

}  // namespace Rovan
