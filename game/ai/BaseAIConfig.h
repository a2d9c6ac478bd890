#pragma once
/*
 * Settings every AI driver shares: its speed range, how far ahead it aims and
 * looks for turns, and the timing of the stuck / reverse / reset scheme.
 * A plain record inside a BaseAIConfigAsset; read-only at run time.
 * The pursuit driver reads the four target-point settings as seconds of
 * extrapolation of the player's motion instead of metres.
 */
namespace Rovan {

struct BaseAIConfig {
  float MaxSpeed = 80.0f;                 ///< Upper bound of the target speed (m/s).
  float MinSpeed = 6.0f;                  ///< Lower bound of the target speed (m/s).
  /// Gain from (angle to the steering target / the car's MaxSteerAngle) to the steering command.
  float SetSteerAngleMultiplayer = 2.0f;
  float OffsetToTargetPoint = 5.0f;       ///< Steering target ahead of the progress point (m).
  float SpeedFactorToTargetPoint = 0.5f;  ///< Extra distance to the steering target per m/s (s).
  float OffsetTurnPrediction = 11.0f;     ///< Turn-prediction point ahead of the progress point (m).
  float SpeedFactorToTurnPrediction = 0.6f;  ///< Extra distance to the turn-prediction point per m/s (s).
  /// Angle (degrees) to the turn-prediction point at which the target speed is down to MinSpeed.
  float LookAngleSppedFactor = 30.0f;
  float ReverseWaitTime = 2.0f;           ///< Stuck this long (s) before reversing.
  float ReverseTime = 2.0f;               ///< Length of one reversing manoeuvre (s).
  /// Stuck again within this time (s) after the last manoeuvre ended: reset the car instead.
  float BetweenReverseTimeForReset = 6.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("MaxSpeed", &BaseAIConfig::MaxSpeed);
    b.Field("MinSpeed", &BaseAIConfig::MinSpeed);
    b.Field("SetSteerAngleMultiplayer", &BaseAIConfig::SetSteerAngleMultiplayer);
    b.Field("OffsetToTargetPoint", &BaseAIConfig::OffsetToTargetPoint);
    b.Field("SpeedFactorToTargetPoint", &BaseAIConfig::SpeedFactorToTargetPoint);
    b.Field("OffsetTurnPrediction", &BaseAIConfig::OffsetTurnPrediction);
    b.Field("SpeedFactorToTurnPrediction", &BaseAIConfig::SpeedFactorToTurnPrediction);
    b.Field("LookAngleSppedFactor", &BaseAIConfig::LookAngleSppedFactor);
    b.Field("ReverseWaitTime", &BaseAIConfig::ReverseWaitTime);
    b.Field("ReverseTime", &BaseAIConfig::ReverseTime);
    b.Field("BetweenReverseTimeForReset", &BaseAIConfig::BetweenReverseTimeForReset);
  }
};

}  // namespace Rovan
