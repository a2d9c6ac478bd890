#pragma once
/*
 * The on-screen dashboard of the player rig: speed read-out with its unit,
 * gear letter, tachometer needle and bar tinted by the rev band, turbo needle,
 * boost bar, ABS / traction-control / hand-brake icons, and a damage map with
 * one icon per wheel plus the engine icon, coloured by the parts' health.
 *
 * A member of the rig (PlayerController.InitializeObjects): the rig binds it
 * with the car and unbinds it when the player leaves. It only reads the car's
 * public state and listens to the parts' health events.
 *
 * Binding builds the damage map: WheelImageRef is cloned once per wheel under
 * its own parent (named "<template>_<index>"), each clone placed as a top
 * view of the wheel layout scaled so the outermost wheel sits
 * MaxLocalDistanceBetweenWheels layout units from the centre; the template is
 * hidden. When every wheel sits at the car's origin there is no scale to take,
 * so the icons sit at the centre. Unbinding destroys the clones and drops the
 * health subscriptions; destruction drops them too.
 *
 * Every frame while bound: the read-out (every UpdateSpeedTime seconds),
 * then, for cars, the gear (0 while shifting; "R", "N" or the number), the
 * smoothed rpm fraction on needle and bar, the rev band (High above
 * CutOffRPM - 300, Medium above CutOffRPM - 1500), the turbo and boost gauges
 * and the icons (alpha 1 while active, else fading out at 10 per second).
 *
 * A band change stops the running colour fade and starts a new one from the
 * gear text's current colour to the band's colour; gear text, gear ring and
 * needle follow it together at ChangeColorSpeed per second. A speed that is
 * not positive jumps straight to the target.
 *
 * A part's colour: full health FullHPPartColor, dead DeadPartColor, else the
 * blend from LowHPPartColor (health 0) to HightHPPartColor (health 1). A part
 * killed outright (Kill raises the change event before its health drops) is
 * recoloured by its death event as well, so it never keeps a living colour.
 *
 * Virtual operations: the InitializePlayer slots (OnStart, Initialize,
 * Uninitialize), then OnCreate, OnUpdate, OnDestroy.
 */
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/player/InitializePlayer.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {
class CarController;
class DamageableObject;
}  // namespace Rovan

namespace Rovan::UI {

/// Rev band of the tachometer colour.
enum class RpmState { Low = 0, Medium = 1, High = 2 };

class CarStateUI : public InitializePlayer {
 public:
  static constexpr const char* NeutralGear = "N";
  static constexpr const char* RearGear = "R";

  /// Interval between speed read-out refreshes (s); 0 refreshes every frame.
  float UpdateSpeedTime = 0.0f;
  engine::Ref<engine::ui::Label> CurrentSpeedText;
  engine::Ref<engine::ui::Label> CurrentGearText;
  /// Shows "kmh" or "mph" after the game settings' measurement system.
  engine::Ref<engine::ui::Label> MeasurementUnits;
  /// Ring around the gear letter, tinted with the rev colour.
  engine::Ref<engine::ui::Image> GearCircleImage;
  /// Tachometer needle, tinted with the rev colour.
  engine::Ref<engine::ui::Image> ArrowImage;
  /// Pivot the tachometer needle turns about (local z, counter-clockwise positive).
  engine::Ref<engine::Transform> ArrowRotateTransform;
  /// Needle angle at 0 rpm (degrees).
  float ZeroRpmArrowAngle = 0.0f;
  /// Needle angle at the engine's MaxRPM (degrees).
  float MaxRpmArrowAnle = 0.0f;
  /// Tachometer bar (a filled image).
  engine::Ref<engine::ui::Image> FillTachometrImage;
  /// Bar fill (0..1) at 0 rpm and at MaxRPM.
  float ZeroRpmFill = 0.0f;
  float MaxRpmFill = 0.0f;
  engine::Color LowRpmColor = engine::Color::cClear;
  engine::Color MediumRpmColor = engine::Color::cClear;
  engine::Color HighRpmColor = engine::Color::cClear;
  /// Rate of the colour fade (1/s): the fade takes 1 / ChangeColorSpeed seconds.
  float ChangeColorSpeed = 10.0f;
  /// Turbo gauge group, shown only for engines with a turbo.
  engine::Ref<engine::SceneObject> TurboStateGO;
  engine::Ref<engine::Transform> TurboArrowTransform;
  /// Turbo needle angle at pressure 0 and 1 (degrees).
  float ZeroTurboAngle = 0.0f;
  float MaxTurboAngle = -90.0f;
  /// Boost gauge group, shown only for engines with boost.
  engine::Ref<engine::SceneObject> BoostStateGO;
  engine::Ref<engine::ui::Image> BoostFillImage;
  /// Boost bar fill with the reserve empty and full.
  float ZeroBoostFillAmount = 0.0f;
  float MaxBoostFillAmount = 1.0f;
  /// Assist and hand-brake icons; each optional.
  engine::Ref<engine::ui::Image> ABSIcon;
  engine::Ref<engine::ui::Image> TCSIcon;
  engine::Ref<engine::ui::Image> HandbrakeIcon;
  /// Template of a wheel icon in the damage map, hidden once the clones exist.
  engine::Ref<engine::ui::Image> WheelImageRef;
  /// Engine icon in the damage map; hidden for vehicles without an engine part.
  engine::Ref<engine::ui::Image> EngineImage;
  engine::Color FullHPPartColor = engine::Color::cClear;
  engine::Color HightHPPartColor = engine::Color::cClear;
  engine::Color LowHPPartColor = engine::Color::cClear;
  engine::Color DeadPartColor = engine::Color::cClear;
  /// Distance (layout units) from the map's centre to the outermost wheel icon.
  float MaxLocalDistanceBetweenWheels = 20.0f;
  /// Split-screen placement per player; split screen is never active.
  engine::Vector2 AnchorMinP1{1.0f, 0.5f};
  engine::Vector2 AnchorMaxP1{1.0f, 0.5f};
  engine::Vector2 AnchorPosP1{-20.0f, 20.0f};
  engine::Vector2 AnchorMinP2{1.0f, 0.0f};
  engine::Vector2 AnchorMaxP2{1.0f, 0.0f};
  engine::Vector2 AnchorPosP2{-20.0f, 20.0f};
  float SplitScreenLocalScaleMultiplier = 0.7f;

  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// Colours `image` by the part's HealthPercent (see the file comment).
  void OnChangeHealthPart(DamageableObject* part, engine::ui::Image* image);

  // Read-outs of the dashboard's state, for tests and the debug inspector.
  int CurrentGear() const { return mCurrentGear; }
  float RPMPercent() const { return mRPMPercent; }
  RpmState CurrentRpmState() const { return mCurrentRpmState; }
  /// True while a colour fade runs.
  bool IsFadingColor() const { return mSetColorRoutine.Running(); }
  /// Fades started since creation (a restart counts again).
  int ColorFadesStarted() const { return mColorFadesStarted; }
  const std::vector<engine::Ref<engine::ui::Image>>& WheelImages() const { return mWheelImages; }

  template <class B>
  static void Reflect(B& b) {
    InitializePlayer::Reflect(b);
    b.Field("UpdateSpeedTime", &CarStateUI::UpdateSpeedTime);
    b.Field("CurrentSpeedText", &CarStateUI::CurrentSpeedText);
    b.Field("CurrentGearText", &CarStateUI::CurrentGearText);
    b.Field("MeasurementUnits", &CarStateUI::MeasurementUnits);
    b.Field("GearCircleImage", &CarStateUI::GearCircleImage);
    b.Field("ArrowImage", &CarStateUI::ArrowImage);
    b.Field("ArrowRotateTransform", &CarStateUI::ArrowRotateTransform);
    b.Field("ZeroRpmArrowAngle", &CarStateUI::ZeroRpmArrowAngle);
    b.Field("MaxRpmArrowAnle", &CarStateUI::MaxRpmArrowAnle);
    b.Field("FillTachometrImage", &CarStateUI::FillTachometrImage);
    b.Field("ZeroRpmFill", &CarStateUI::ZeroRpmFill);
    b.Field("MaxRpmFill", &CarStateUI::MaxRpmFill);
    b.Field("LowRpmColor", &CarStateUI::LowRpmColor);
    b.Field("MediumRpmColor", &CarStateUI::MediumRpmColor);
    b.Field("HighRpmColor", &CarStateUI::HighRpmColor);
    b.Field("ChangeColorSpeed", &CarStateUI::ChangeColorSpeed);
    b.Field("TurboStateGO", &CarStateUI::TurboStateGO);
    b.Field("TurboArrowTransform", &CarStateUI::TurboArrowTransform);
    b.Field("ZeroTurboAngle", &CarStateUI::ZeroTurboAngle);
    b.Field("MaxTurboAngle", &CarStateUI::MaxTurboAngle);
    b.Field("BoostStateGO", &CarStateUI::BoostStateGO);
    b.Field("BoostFillImage", &CarStateUI::BoostFillImage);
    b.Field("ZeroBoostFillAmount", &CarStateUI::ZeroBoostFillAmount);
    b.Field("MaxBoostFillAmount", &CarStateUI::MaxBoostFillAmount);
    b.Field("ABSIcon", &CarStateUI::ABSIcon);
    b.Field("TCSIcon", &CarStateUI::TCSIcon);
    b.Field("HandbrakeIcon", &CarStateUI::HandbrakeIcon);
    b.Field("WheelImageRef", &CarStateUI::WheelImageRef);
    b.Field("EngineImage", &CarStateUI::EngineImage);
    b.Field("FullHPPartColor", &CarStateUI::FullHPPartColor);
    b.Field("HightHPPartColor", &CarStateUI::HightHPPartColor);
    b.Field("LowHPPartColor", &CarStateUI::LowHPPartColor);
    b.Field("DeadPartColor", &CarStateUI::DeadPartColor);
    b.Field("MaxLocalDistanceBetweenWheels", &CarStateUI::MaxLocalDistanceBetweenWheels);
    b.Field("AnchorMinP1", &CarStateUI::AnchorMinP1);
    b.Field("AnchorMaxP1", &CarStateUI::AnchorMaxP1);
    b.Field("AnchorPosP1", &CarStateUI::AnchorPosP1);
    b.Field("AnchorMinP2", &CarStateUI::AnchorMinP2);
    b.Field("AnchorMaxP2", &CarStateUI::AnchorMaxP2);
    b.Field("AnchorPosP2", &CarStateUI::AnchorPosP2);
    b.Field("SplitScreenLocalScaleMultiplier", &CarStateUI::SplitScreenLocalScaleMultiplier);
  }

 private:
  /// A part's health subscriptions (change and death events), kept for unsubscribing.
  struct PartHandlers {
    engine::Ref<DamageableObject> part;
    engine::EventHandle onChange = 0;
    engine::EventHandle onDeath = 0;
  };

  void BuildDamageMap(VehicleController& vehicle);
  /// Subscribes the part's colour to `image`, colours it once and records the handlers.
  void WatchPart(DamageableObject& part, engine::ui::Image& image);
  void UnsubscribeAll();
  void UpdateSpeed(const VehicleController& vehicle, float dt);
  void UpdateGear(const CarController& car);
  void UpdateTachometer(const CarController& car, float dt);
  void UpdateIcons(const CarController& car, float dt);
  void StartColorFade(const engine::Color& target);
  engine::Sequence DoSetColor(engine::Color target);
  void SetRevColor(const engine::Color& c);

  int mCurrentGear = 0;
  float mUpdateSpeedTimer = 0.0f;
  float mRPMPercent = 0.0f;
  RpmState mCurrentRpmState = RpmState::Low;
  engine::SequenceHandle mSetColorRoutine;
  int mColorFadesStarted = 0;
  /// Whole speed units on the read-out; refreshed text only when it changes.
  int mShownSpeed = 0;
  bool mSpeedShown = false;
  std::vector<engine::Ref<engine::ui::Image>> mWheelImages;
  /// In subscription order (wheels, then the engine part).
  std::vector<PartHandlers> ActionsDict;
};

}  // namespace Rovan::UI
