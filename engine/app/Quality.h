#pragma once
/*
 * Quality levels: an authored list of named render settings (shadow map
 * resolution and distance, MSAA samples, resolution scale), the current
 * level, and Set(i) to switch.
 *
 * The list comes from assets/settings/QualitySettings.json, a data asset:
 *   {"type": "QualitySettings", "fields": {"Default": 2, "Levels": [
 *     {"Name": "Low", "ShadowResolution": 0, "ShadowDistance": 40, "Msaa": 1, "ResolutionScale": 0.75}, ...]}}
 * Without the file (or with an empty list) the built-in Low / Medium / High
 * levels are used. The application loads the list at start-up and installs
 * the applier that hands the chosen settings to the renderer; Set() applies
 * at once.
 *
 * Set(i) with i out of range clamps to the nearest level (below 0 gives 0,
 * past the end gives the last) without an error, so "current + 1" saturates at
 * the top level; code that cycles wraps the index itself. Persisting the
 * choice is the game's business (its settings screen stores the index).
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class AssetDatabase;

struct QualityLevel {
  std::string name;
  int shadowResolution = 2048;   ///< Texels per side; 0 turns sun shadows off.
  float shadowDistance = 80.0f;  ///< Metres covered by the shadow map.
  int msaa = 1;                  ///< Samples; 1 = off.
  float resolutionScale = 1.0f;  ///< 3D scene size relative to the output.

  RenderSettings ToSettings() const;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Name", &QualityLevel::name)
        .Field("ShadowResolution", &QualityLevel::shadowResolution)
        .Field("ShadowDistance", &QualityLevel::shadowDistance)
        .Field("Msaa", &QualityLevel::msaa)
        .Field("ResolutionScale", &QualityLevel::resolutionScale);
  }
};

/// The authored file's contents.
class QualitySettings final : public DataAsset {
 public:
  int defaultLevel = -1;  ///< -1: the last (highest) level.
  std::vector<QualityLevel> levels;

  template <class B>
  static void Reflect(B& b) {
    DataAsset::Reflect(b);
    b.Field("Default", &QualitySettings::defaultLevel).Field("Levels", &QualitySettings::levels);
  }
};

class Quality {
 public:
  static constexpr const char* cSettingsPath = "settings/QualitySettings.json";

  static std::vector<std::string> Names();
  static int Count() { return static_cast<int>(Levels().size()); }
  static int Current() { return sCurrent; }
  /// Clamped to [0, Count() - 1]; applies the level's settings at once.
  static void Set(int index);
  static const QualityLevel& CurrentLevel() { return Levels()[sCurrent]; }
  static RenderSettings CurrentSettings() { return CurrentLevel().ToSettings(); }

  /// Reads cSettingsPath from the database when it exists, else keeps the
  /// built-in levels; selects the file's default level (without applying).
  static void Load(AssetDatabase& assets);
  /// Replaces the list; an empty list restores the built-in levels.
  static void SetLevels(std::vector<QualityLevel> levels, int defaultLevel = -1);
  /// Who receives the settings when the level changes (the application's renderer).
  static void SetApplier(std::function<void(const RenderSettings&)> apply);

  static std::vector<QualityLevel> BuiltInLevels();

 private:
  static std::vector<QualityLevel>& Levels();
  static inline int sCurrent = 2;
  static std::function<void(const RenderSettings&)>& Applier();
};

}  // namespace engine
