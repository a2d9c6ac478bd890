/*
 * Drives the dashboard of the bound vehicle in two ways. Gauges are polled: OnUpdate reads the
 * vehicle each frame and passes it to the speed, gear, tachometer and icon updates. Damage icons
 * are event driven: Initialize builds one icon per wheel and WatchPart subscribes each to its
 * part, with the handlers kept in ActionsDict. Uninitialize must undo both the subscriptions and
 * the cloned icons before another vehicle is bound. The rev colour runs as a sequence across
 * frames, at most one at a time.
 */
#include "game/ui/CarStateUI.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/B.h"
#include "game/damage/DamageableObject.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan::UI {

namespace {

using engine::math::Lerp;

constexpr float cDefaultChangeColorSpeed = 10.0f;  // 1/s
constexpr float cDefaultWheelDistance = 20.0f;     // layout units
/// Rate (1/s) at which the shown rpm fraction follows the engine.
constexpr float cRpmSmoothing = 15.0f;
/// Rev bands below CutOffRPM (rpm): High within 300, Medium within 1500.
constexpr float cHighBandBelowCutOff = 300.0f;
constexpr float cMediumBandBelowCutOff = 1500.0f;
/// Icon fade-out rate (alpha per second): a full fade takes 0.1 s.
constexpr float cIconFadeSpeed = 10.0f;

void SetAngle(engine::Transform* t, float degrees) {
  if (t) t->SetLocalRotation(engine::math::Euler(0.0f, 0.0f, degrees));
}

void SetAlpha(engine::ui::Image* image, float alpha) {
  if (!image) return;
  engine::Color c = image->GetColor();
  c.a = alpha;
  image->SetColor(c);
}

void SetObjectActive(engine::SceneObject* o, bool active) {
  if (o && o->ActiveSelf() != active) o->SetActive(active);
}

}  // namespace

void CarStateUI::OnCreate() {
  // Only NaN and infinity are replaced. A zero or negative rate passes, and DoSetColor treats it
  // as an immediate change.
  if (!std::isfinite(ChangeColorSpeed)) {
    engine::Log::Error("CarStateUI {0}: ChangeColorSpeed {1} is not a rate; using {2}", Owner().Name(),
                       ChangeColorSpeed, cDefaultChangeColorSpeed);
    ChangeColorSpeed = cDefaultChangeColorSpeed;
  }
  if (!std::isfinite(MaxLocalDistanceBetweenWheels)) {
    engine::Log::Error("CarStateUI {0}: MaxLocalDistanceBetweenWheels {1} is not a distance; using {2}", Owner().Name(),
                       MaxLocalDistanceBetweenWheels, cDefaultWheelDistance);
    MaxLocalDistanceBetweenWheels = cDefaultWheelDistance;
  }
  if (engine::ui::Label* units = MeasurementUnits.Live()) {
    const bool mile = B::Measurement() == MeasurementSystem::Mile;
    units->SetText(mile ? "mph" : "kmh");
  }
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) return false;
  // A vehicle that is not a CarController leaves car null: turbo, boost and engine displays are
  // hidden, while speed and wheel damage still work.
  auto* car = dynamic_cast<CarController*>(vehicle);
  SetObjectActive(TurboStateGO.Live(), car && car->Engine.EnableTurbo);
  SetObjectActive(BoostStateGO.Live(), car && car->Engine.EnableBoost);

  BuildDamageMap(*vehicle);

  engine::ui::Image* engineImage = EngineImage.Live();
  DamageableObject* enginePart = car ? car->EngineDamageableObject.Live() : nullptr;
  if (engineImage && enginePart) {
    // Shown again: the car bound before may have had no engine part.
    SetObjectActive(&engineImage->Owner(), true);
    WatchPart(*enginePart, *engineImage);
  } else if (engineImage) {
    SetObjectActive(&engineImage->Owner(), false);
  }

  // OnUpdate reaches UpdateIcons only for a CarController, so without this reset an icon lit by
  // the previous car could stay lit on another kind of vehicle.
  SetAlpha(HandbrakeIcon.Live(), 0.0f);
  SetAlpha(ABSIcon.Live(), 0.0f);
  SetAlpha(TCSIcon.Live(), 0.0f);
  return true;
}

// Works in two passes, because the scale needs the farthest wheel and that is known only after all
// wheels are visited. mWheelImages must be empty on entry: the second pass pairs icon i with
// wheelPositions[i].
void CarStateUI::BuildDamageMap(VehicleController& vehicle) {
  engine::ui::Image* tmpl = WheelImageRef.Live();
  if (!tmpl) return;
  mWheelImages.reserve(vehicle.Wheels.size());
  std::vector<engine::Vector3> wheelPositions;  // car-local (m), one per icon
  wheelPositions.reserve(vehicle.Wheels.size());
  // Shown while cloning: the clones copy the template's active flag.
  engine::SceneObject& tmplObject = tmpl->Owner();
  SetObjectActive(&tmplObject, true);
  engine::Transform* parent = tmplObject.GetTransform().Parent();
  float maxDistance = 0.0f;  // m, the farthest wheel from the car's origin
  for (size_t i = 0; i < vehicle.Wheels.size(); ++i) {
    Wheel* wheel = vehicle.Wheels[i].Live();
    // A missing wheel or failed clone adds to neither list, which keeps their indices matched. The
    // name keeps the wheel's own index: with wheel 1 missing, the suffixes run 0, 2, 3.
    if (!wheel) continue;
    engine::ui::Image* clone = engine::Instantiate(*tmpl, parent);
    if (!clone) continue;
    clone->Owner().SetName(engine::Format("{0}_{1}", tmplObject.Name(), i));
    mWheelImages.emplace_back(clone);
    wheelPositions.push_back(wheel->LocalPositionOnAwake());
    WatchPart(*wheel, *clone);
    const float d = engine::math::Magnitude(wheel->LocalPositionOnAwake());
    if (d > maxDistance) maxDistance = d;
  }
  SetObjectActive(&tmplObject, false);

  // Top view: the car's x to the map's x, its z (forward) to the map's y
  // (up), scaled so the farthest wheel lands MaxLocalDistanceBetweenWheels
  // from the centre. Wheels all at the origin give no scale: the icons stack
  // on the centre instead of dividing by zero.
  const float scale =
      maxDistance > 0.0f && std::isfinite(maxDistance) ? MaxLocalDistanceBetweenWheels / maxDistance : 0.0f;
  // With a distance of 20 and the farthest wheel at x 0.9, y 0, z 1.2, maxDistance is 1.5 and the
  // scale 13.33, so its icon lands at (12, 16). Height counts in maxDistance but is dropped from
  // the map.
  for (size_t i = 0; i < mWheelImages.size(); ++i) {
    if (engine::ui::Image* image = mWheelImages[i].Live()) {
      const engine::Vector3& p = wheelPositions[i];
      image->GetTransform().SetLocalPosition(engine::Vector3(p.x * scale, p.z * scale, 0.0f));
    }
  }
}

// Both events lead to the same recolour, which reads the part's health afresh and ignores the
// event's argument. The handlers hold the part and image as weak handles but capture this
// directly, so they must be removed before this object goes away; OnDestroy does that.
void CarStateUI::WatchPart(DamageableObject& part, engine::ui::Image& image) {
  engine::Ref<DamageableObject> partRef(&part);
  engine::Ref<engine::ui::Image> imageRef(&image);
  auto recolour = [this, partRef, imageRef]() { OnChangeHealthPart(partRef.Live(), imageRef.Live()); };
  PartHandlers handlers;
  handlers.part = partRef;
  handlers.onChange = part.OnChangeHealthAction.Add([recolour](float) { recolour(); }, this);
  handlers.onDeath = part.OnDeathAction.Add([recolour]() { recolour(); }, this);
  ActionsDict.push_back(std::move(handlers));
  // Colours the icon at once, since a part that is already damaged raises no event until its
  // health changes again.
  recolour();
}

void CarStateUI::OnChangeHealthPart(DamageableObject* part, engine::ui::Image* image) {
  if (!part || !image) return;
  const float h = part->HealthPercent();
  engine::Color c;
  // Full and dead parts have colours of their own outside the blend: 0.5 gives the midpoint of the
  // low and high colours, while 1 switches to FullHPPartColor.
  if (h >= 1.0f) {
    c = FullHPPartColor;
  } else if (h <= 0.0f) {
    c = DeadPartColor;
  } else {
    c = engine::math::Lerp(LowHPPartColor, HightHPPartColor, h);
  }
  image->SetColor(c);
}

void CarStateUI::UnsubscribeAll() {
  for (const PartHandlers& h : ActionsDict) {
    // A part destroyed earlier took its events with it, so only live parts need removal. Clearing
    // the list lets OnDestroy follow Uninitialize without removing anything twice.
    if (DamageableObject* part = h.part.Live()) {
      part->OnChangeHealthAction.Remove(h.onChange);
      part->OnDeathAction.Remove(h.onDeath);
    }
  }
  ActionsDict.clear();
}

void CarStateUI::Uninitialize() {
  // Handlers go before the icons, so no health change can recolour a clone that is being
  // destroyed.
  UnsubscribeAll();
  for (const engine::Ref<engine::ui::Image>& icon : mWheelImages) {
    if (engine::ui::Image* image = icon.Live()) GetRuntime().Destroy(image->Owner());
  }
  mWheelImages.clear();
  InitializePlayer::Uninitialize();
}

void CarStateUI::OnDestroy() { UnsubscribeAll(); }

void CarStateUI::OnUpdate() {
  if (!IsInitialized()) return;
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return;
  const float dt = GetTime().Delta();
  UpdateSpeed(*vehicle, dt);
  const auto* car = dynamic_cast<const CarController*>(vehicle);
  if (!car) return;
  UpdateGear(*car);
  UpdateTachometer(*car, dt);
  if (car->Engine.EnableTurbo) SetAngle(TurboArrowTransform.Live(), Lerp(ZeroTurboAngle, MaxTurboAngle, car->CurrentTurbo()));
  if (car->Engine.EnableBoost) {
    if (engine::ui::Image* bar = BoostFillImage.Live()) {
      // A car with no boost capacity shows an empty bar instead of dividing by zero; 30 left of
      // 120 gives 0.25.
      const float reserve = car->Engine.BoostAmount > 0.0f ? car->BoostAmount() / car->Engine.BoostAmount : 0.0f;
      bar->SetFillAmount(Lerp(ZeroBoostFillAmount, MaxBoostFillAmount, reserve));
    }
  }
  UpdateIcons(*car, dt);
}

void CarStateUI::UpdateSpeed(const VehicleController& vehicle, float dt) {
  // The frame that runs the timer out still returns, and the next one refreshes. With
  // UpdateSpeedTime 0.1 and frames of 0.04 s, the timer goes 0.06, 0.02, -0.02, and the fourth
  // frame writes.
  if (mUpdateSpeedTimer > 0.0f) {
    mUpdateSpeedTimer -= dt;
    return;
  }
  mUpdateSpeedTimer = UpdateSpeedTime;
  const float speed = vehicle.SpeedInHour();
  // Converting NaN or infinity to an integer is undefined, so such a speed is shown as 0.
  const int shown = std::isfinite(speed) ? engine::math::RoundToInt(speed) : 0;
  engine::ui::Label* label = CurrentSpeedText.Live();
  // mSpeedShown forces the first write even if the number equals the initial mShownSpeed.
  if (!label || (mSpeedShown && shown == mShownSpeed)) return;
  // A handful of digits stays inside the string's small buffer: no allocation per refresh.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), shown).ptr;
  label->SetText(std::string(digits, end));
  mShownSpeed = shown;
  mSpeedShown = true;
}

void CarStateUI::UpdateGear(const CarController& car) {
  // Neutral stands in during a shift, so going from 2 to 3 shows 2, the neutral text, then 3.
  const int gear = car.InChangeGear() ? 0 : car.CurrentGear();
  if (gear == mCurrentGear) return;
  mCurrentGear = gear;
  engine::ui::Label* label = CurrentGearText.Live();
  if (!label) return;
  if (gear < 0) {
    label->SetText(RearGear);
  } else if (gear == 0) {
    label->SetText(NeutralGear);
  } else {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), gear).ptr;
    label->SetText(std::string(digits, end));
  }
}

void CarStateUI::UpdateTachometer(const CarController& car, float dt) {
  const float maxRpm = car.MaxRPM();
  const float fraction = maxRpm > 0.0f ? car.EngineRPM() / maxRpm : 0.0f;
  // The needle closes part of the gap each frame: at 0.02 s the weight is 0.3, so from 0 towards
  // 0.5 it moves to 0.15.
  mRPMPercent = Lerp(mRPMPercent, fraction, dt * cRpmSmoothing);
  SetAngle(ArrowRotateTransform.Live(), Lerp(ZeroRpmArrowAngle, MaxRpmArrowAnle, mRPMPercent));
  if (engine::ui::Image* bar = FillTachometrImage.Live()) bar->SetFillAmount(Lerp(ZeroRpmFill, MaxRpmFill, mRPMPercent));

  const float rpm = car.EngineRPM();
  const float cutOff = car.Engine.CutOffRPM;
  RpmState band = RpmState::Low;
  // The bands use the engine's rpm rather than the smoothed needle. With CutOffRPM 6500, High
  // starts above 6200 and Medium above 5000; exactly 6200 is still Medium.
  if (rpm > cutOff - cHighBandBelowCutOff) {
    band = RpmState::High;
  } else if (rpm > cutOff - cMediumBandBelowCutOff) {
    band = RpmState::Medium;
  }
  // A fade starts only when the band changes; starting one every frame would keep restarting it
  // from the current colour.
  if (band == mCurrentRpmState) return;
  mCurrentRpmState = band;
  StartColorFade(band == RpmState::High ? HighRpmColor : band == RpmState::Medium ? MediumRpmColor : LowRpmColor);
}

void CarStateUI::UpdateIcons(const CarController& car, float dt) {
  const float fade = cIconFadeSpeed * dt;
  auto show = [fade](engine::ui::Image* icon, bool on) {
    if (!icon) return;
    // Lights at once but fades out, using the icon's current alpha as the only fade state.
    SetAlpha(icon, on ? 1.0f : engine::math::MoveTowards(icon->GetColor().a, 0.0f, fade));
  };
  show(HandbrakeIcon.Live(), car.InHandBrake());
  show(ABSIcon.Live(), car.ABSIsActive());
  show(TCSIcon.Live(), car.Steer.TCS > 0.0f && car.TCSMultiplayer() < 1.0f);
}

void CarStateUI::StartColorFade(const engine::Color& target) {
  // The running fade must stop first, or two sequences would write different colours to the same
  // widgets. The new one begins at the colour the gear text has reached, so an interrupted fade
  // does not jump back.
  StopSequence(mSetColorRoutine);
  mSetColorRoutine.Reset();
  ++mColorFadesStarted;
  mSetColorRoutine = StartSequence(DoSetColor(target));
}

void CarStateUI::SetRevColor(const engine::Color& c) {
  if (engine::ui::Label* text = CurrentGearText.Live()) text->SetColor(c);
  if (engine::ui::Image* ring = GearCircleImage.Live()) ring->SetColor(c);
  if (engine::ui::Image* needle = ArrowImage.Live()) needle->SetColor(c);
}

engine::Sequence CarStateUI::DoSetColor(engine::Color target) {
  const engine::ui::Label* text = CurrentGearText.Live();
  // The gear text supplies the start colour for the ring and needle as well. Without that text the
  // start equals the target and the colour changes in one step.
  const engine::Color from = text ? text->GetColor() : target;
  float t = 0.0f;
  while (t < 1.0f) {
    // A rate that is not positive would never arrive: jump to the target.
    t = ChangeColorSpeed > 0.0f ? t + GetTime().Delta() * ChangeColorSpeed : 1.0f;
    SetRevColor(engine::math::Lerp(from, target, t));
    // One step per frame: a fade started in the update phase would otherwise
    // take its second step at this frame's own resumption point.
    const uint64_t stepFrame = GetTime().FrameCount();
    do {
      co_await engine::NextFrame();
    } while (GetTime().FrameCount() == stepFrame);
  }
  // Sets the exact target, since the last t may have passed 1.
  SetRevColor(target);
  // The loop waits at least one frame before this point, so StartColorFade has already stored the
  // handle that is cleared here.
  mSetColorRoutine.Reset();
}

}  // namespace Rovan::UI
