/*
 * Turns a bound car's collisions, gear changes and wheel state into rumble requests. Bind
 * subscribes to the car's events, which arrive in OnImpact and OnGear and go out through Pulse,
 * while OnFixedStep polls ABS and the wheels and sends one continuous level. The two paths share
 * the motors through mPulseUntil: the fixed step sends nothing before that time. Times run on
 * mClock, which only OnFixedStep advances, and mSentLow and mSentHigh hold the last continuous
 * level, with -1 marking it as out of date.
 */
#include "game/player/CarHaptics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/input/Haptics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/GroundConfig.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {

namespace {
constexpr float cImpactMin = 1.5f;    // m/s: below, a touch is not felt
constexpr float cImpactFull = 15.0f;  // m/s: full pulse
constexpr double cImpactGap = 0.15;   // s between impact pulses
constexpr float cGearTick = 0.35f;
constexpr uint32_t cGearTickMs = 40;
constexpr float cAbsBuzz = 0.25f;
constexpr float cSlideHigh = 0.2f, cSlideLow = 0.1f;
constexpr float cSlideMinSpeed = 2.0f;  // m/s
constexpr float cRoughLow = 0.3f;
constexpr float cRoughFullSpeed = 20.0f;  // m/s
constexpr double cRefresh = 0.1;          // s between continuous requests
constexpr uint32_t cContinuousMs = 150;

// std::clamp passes NaN through, so NaN is turned into 0 first.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

engine::Haptics* RuntimeHaptics() {
  engine::Runtime* rt = engine::Runtime::Current();
  return rt ? &engine::Haptics::Of(*rt) : nullptr;
}
}  // namespace

void CarHaptics::ApplyStored() {
  engine::Runtime* rt = engine::Runtime::Current();
  if (!rt) return;
  const engine::Prefs& prefs = rt->GetPrefs();
  engine::Haptics& h = engine::Haptics::Of(*rt);
  h.SetEnabled(prefs.GetInt(cEnabledKey, 1) != 0);
  h.SetStrength(static_cast<float>(std::clamp(prefs.GetInt(cStrengthKey, 100), 0, 100)) / 100.0f);
}

float CarHaptics::ImpactLevel(float speed) {
  // Written as a negated >= so that NaN also gives 0. The level starts with a step: 1.5 m/s
  // already gives 0.1, and 7.5 m/s gives 0.5.
  if (!(speed >= cImpactMin)) return 0.0f;
  return Clamp01(speed / cImpactFull);
}

void CarHaptics::OnStart() { ApplyStored(); }

void CarHaptics::Bind(CarController* car) {
  CarController* old = mCar.Live();
  if (old == car) return;
  if (old) {
    old->CollisionAction.RemoveAll(this);
    old->OnChangeGearAction.RemoveAll(this);
  }
  mCar.Reset(car);
  if (engine::Haptics* h = RuntimeHaptics()) h->Stop();
  // Zero matches the motors just stopped, and clearing the hold lets the new car's continuous
  // level start at once.
  mSentLow = mSentHigh = 0.0f;
  mPulseUntil = 0.0;
  if (!car) return;
  car->CollisionAction.Add([this](VehicleController* v, const engine::Collision& c) { OnImpact(v, c); }, this);
  car->OnChangeGearAction.Add([this](int gear) { OnGear(gear); }, this);
}

void CarHaptics::Pulse(float low, float high, uint32_t durationMs) {
  engine::Haptics* h = RuntimeHaptics();
  if (!h || !h->Rumble(low, high, durationMs)) return;
  // The later end wins, so a 40 ms tick during a 200 ms impact does not shorten the hold.
  mPulseUntil = std::max(mPulseUntil, mClock + static_cast<double>(durationMs) / 1000.0);
  // The continuous level is sent afresh once the pulse is over.
  mSentLow = mSentHigh = -1.0f;
  mNextRefresh = mPulseUntil;
}

void CarHaptics::OnImpact(VehicleController* vehicle, const engine::Collision& collision) {
  if (!IsActiveAndEnabled() || mClock < mImpactReady) return;
  float speed = glm::length(collision.relativeVelocity);
  const engine::RigidBody* own = vehicle ? vehicle->RB() : nullptr;
  // Between two bodies the speed comes from their own velocities; otherwise the collision's
  // relative velocity stands.
  if (collision.rigidBody && own) speed = glm::length(own->Velocity() - collision.rigidBody->Velocity());
  const float level = ImpactLevel(speed);
  if (level <= 0.0f) return;
  // Set only for an impact that is felt, so a faint touch does not swallow a hard hit right after
  // it.
  mImpactReady = mClock + cImpactGap;
  Pulse(level, 0.5f * level, 80 + static_cast<uint32_t>(120.0f * level));
}

void CarHaptics::OnGear(int /*gear*/) {
  if (!IsActiveAndEnabled()) return;
  Pulse(0.0f, cGearTick, cGearTickMs);
}

void CarHaptics::OnFixedStep() {
  mClock += GetRuntime().GetTime().FixedDelta();
  CarController* car = mCar.Live();
  if (!car || mClock < mPulseUntil) return;
  const float speed = car->CurrentSpeed();
  float low = 0.0f, high = 0.0f;
  if (car->ABSIsActive()) high = std::max(high, cAbsBuzz);
  for (const engine::Ref<Wheel>& ref : car->Wheels) {
    const Wheel* w = ref.Live();
    if (!w || !w->IsGrounded()) continue;
    if (speed > cSlideMinSpeed && (w->HasSideSlip() || w->HasForwardSlip())) {
      high = std::max(high, cSlideHigh);
      low = std::max(low, cSlideLow);
    }
    const GroundConfig* ground = w->CurrentGroundConfig().get();
    const GroundType type = ground ? ground->GroundType : GroundType::Default;
    // A wheel without a ground config counts as Default and stays quiet. On rough ground 10 m/s
    // gives 0.3 x 0.5 = 0.15.
    if (type != GroundType::Asphalt && type != GroundType::Default)
      low = std::max(low, cRoughLow * Clamp01(speed / cRoughFullSpeed));
  }
  // Changes of up to 0.02 wait for the next refresh, so a slowly rising speed does not cause a
  // request every step.
  const bool changed = std::fabs(low - mSentLow) > 0.02f || std::fabs(high - mSentHigh) > 0.02f;
  if (!changed && mClock < mNextRefresh) return;
  if (low <= 0.0f && high <= 0.0f && mSentLow <= 0.0f && mSentHigh <= 0.0f) {
    mSentLow = mSentHigh = 0.0f;
    return;  // quiet, and nothing to stop
  }
  engine::Haptics* h = RuntimeHaptics();
  if (!h) return;
  if (low <= 0.0f && high <= 0.0f)
    h->Stop();
  else
    h->Rumble(low, high, cContinuousMs);
  mSentLow = low;
  mSentHigh = high;
  // Refreshing after 0.1 s overlaps the 150 ms request, which keeps a steady buzz free of gaps.
  mNextRefresh = mClock + cRefresh;
}

void CarHaptics::OnApplicationFocus(bool focused) {
  if (engine::Haptics* h = RuntimeHaptics()) h->SetFocused(focused);
  mSentLow = mSentHigh = -1.0f;  // resend the level when focus returns
}

void CarHaptics::OnDisable() {
  if (engine::Haptics* h = RuntimeHaptics()) h->Stop();
}

// The car's events hold lambdas that capture this, so they must be removed before the component
// goes.
void CarHaptics::OnDestroy() { Bind(nullptr); }

}  // namespace Rovan
