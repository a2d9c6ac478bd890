#pragma once
/*
 * A kinematic capsule for walking characters. SimpleMove(velocity) moves the
 * object by the horizontal part of the velocity over the frame time, slides
 * along colliders, climbs steps up to StepOffset and slopes up to SlopeLimit,
 * and applies gravity internally (the fall speed grows while airborne and
 * resets on ground). It does not push bodies. For the rest of the world it is
 * a collider: rays hit it (except rays starting inside it) and it counts as a
 * body for triggers. Disabled with its object like any collider.
 *
 * The capsule stands upright: Height (m, caps included) along local y around
 * Center; Radius (m). Called by the player and pedestrian scripts.
 */
#include "engine/physics/Collider.h"

namespace engine {

class CharacterMover : public Collider {
 public:
  float Radius() const { return mRadius; }
  void SetRadius(float r);
  float Height() const { return mHeight; }
  void SetHeight(float h);
  float StepOffset() const { return mStepOffset; }
  void SetStepOffset(float m);
  /// Degrees from horizontal that still count as ground.
  float SlopeLimit() const { return mSlopeLimit; }
  void SetSlopeLimit(float degrees);
  bool IsGrounded() const { return mGrounded; }
  bool IsMover() const override { return true; }
  /// Velocity of the last move (m/s), fall included.
  Vector3 Velocity() const { return mVelocity; }

  /// Moves by velocity (y ignored) over the frame time plus gravity; returns IsGrounded().
  bool SimpleMove(const Vector3& velocity);
  /// Moves by a displacement (m) with sliding and steps, no gravity; returns IsGrounded().
  bool Move(const Vector3& displacement);

  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Radius", &CharacterMover::mRadius);
    b.Field("Height", &CharacterMover::mHeight);
    b.Field("StepOffset", &CharacterMover::mStepOffset);
    b.Field("SlopeLimit", &CharacterMover::mSlopeLimit);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;

 private:
  /// Sweeps the capsule from `from` by `delta` (world); returns the safe fraction and the hit normal.
  float Sweep(const Vector3& from, const Vector3& delta, Vector3& normal) const;
  void Place(const Vector3& objectPos);

  float mRadius = 0.5f;
  float mHeight = 2.0f;
  float mStepOffset = 0.3f;
  float mSlopeLimit = 45.0f;
  float mFallSpeed = 0.0f;
  bool mGrounded = false;
  Vector3 mVelocity{0.0f};
};

}  // namespace engine
