#pragma once
/*
 * A ribbon of quads laid along the path of its object: skid marks, tyre
 * tracks, light streaks.
 *
 * While Emitting, the object's position becomes a new point of the ribbon
 * whenever it has moved MinVertexDistance metres from the last point. Each
 * point remembers the object's up axis; the ribbon runs across that axis,
 * Width metres wide, so a trail on a wheel lies flat on the road. A point
 * fades linearly from Color over FadeTime seconds of game time and is
 * dropped at the end; points live in a ring buffer of Capacity points, so a
 * full trail overwrites its oldest point and never allocates after enable.
 *
 * Who calls it: effect components (Clear, AddPosition, Emitting); the
 * RenderSystem updates every enabled trail once per rendered frame and draws
 * it into the world batch. Non-finite positions are ignored.
 */
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RenderSystem;

class TrailRenderer final : public Behaviour {
 public:
  struct Point {
    Vector3 position{0.0f};  ///< m, world
    Vector3 up{0.0f, 1.0f, 0.0f};
    double time = 0.0;       ///< game time the point was laid (s)
  };

  /// Removes every point.
  void Clear();
  /// Appends a point at a world position now (overwrites the oldest when full).
  void AddPosition(const Vector3& position);
  /// Samples the object's position and drops faded points; the render system
  /// calls it each frame with the game time.
  void UpdateTrail(double now);

  int PointCount() const { return mCount; }
  /// Point i, 0 the oldest.
  const Point& GetPoint(int i) const { return mPoints[(mHead + i) % mPoints.size()]; }
  /// Opacity factor of a point at a game time: 1 when laid, 0 after FadeTime.
  float FadeOf(const Point& p, double now) const;

  bool Emitting() const { return mEmitting; }
  void SetEmitting(bool on) { mEmitting = on; }
  /// Seconds a point takes to fade out.
  float FadeTime() const { return mFadeTime; }
  void SetFadeTime(float s) { mFadeTime = s; }
  float Width() const { return mWidth; }
  void SetWidth(float m) { mWidth = m; }
  float MinVertexDistance() const { return mMinVertexDistance; }
  void SetMinVertexDistance(float m) { mMinVertexDistance = m; }
  const engine::Color& TrailColor() const { return mColor; }
  void SetColor(const engine::Color& c) { mColor = c; }
  int Capacity() const { return mCapacity; }
  /// Clamped to [2, 65536]; clears the trail.
  void SetCapacity(int points);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("FadeTime", &TrailRenderer::mFadeTime)
        .Field("Width", &TrailRenderer::mWidth)
        .Field("MinVertexDistance", &TrailRenderer::mMinVertexDistance)
        .Field("Capacity", &TrailRenderer::mCapacity)
        .Field("Color", &TrailRenderer::mColor)
        .Field("Emitting", &TrailRenderer::mEmitting);
  }

 private:
  void Push(const Vector3& position, const Vector3& up, double time);

  float mFadeTime = 5.0f;             ///< s
  float mWidth = 0.2f;                ///< m
  float mMinVertexDistance = 0.1f;    ///< m
  int mCapacity = 256;                ///< points
  engine::Color mColor{0.05f, 0.05f, 0.05f, 0.8f};
  bool mEmitting = true;

  std::vector<Point> mPoints;  ///< Ring buffer of mCapacity points.
  int mHead = 0;               ///< Index of the oldest point.
  int mCount = 0;
  double mNow = 0.0;
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
