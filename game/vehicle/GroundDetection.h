#pragma once
/*
 * The scene's ground configurations: one GroundConfig per GroundType plus a
 * default, and the cache that maps a touched scene object to its ground
 * entity. A scene singleton; every wheel asks it once per fixed step.
 *
 * Its creation call runs early (cExecutionOrder) so that a scene's own
 * ground detection registers before the wheels of the same scene ask for
 * the default and would otherwise instantiate the template.
 *
 * Configs are handed out as shared, read-only records: a wheel may keep the
 * last one across steps, also after the singleton has gone with its scene.
 *
 * The entity cache is keyed by the object's instance id (ids are never
 * reused). It only grows: every distinct object a wheel touches stays cached
 * for the singleton's life, also after the object is destroyed; components
 * added to an object after its first lookup are not seen. Keying by id keeps
 * destroyed objects without an entity from being held in memory by the cache.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/core/Singleton.h"
#include "game/vehicle/GroundConfig.h"
#include "game/vehicle/IGroundEntity.h"

namespace engine {
class SceneObject;
}

namespace Rovan {

class GroundDetection : public Singleton<GroundDetection> {
 public:
  static constexpr int cExecutionOrder = -1000;

  /// The instance's default config. Without an instance, the resources'
  /// DefaultGroundDetection template is instantiated first (it registers in its
  /// creation call) and "GroundDetection has been created" is logged. Null when
  /// no template exists. A detection without a config of DefaultGroundType
  /// reports it once at creation and hands out a stand-in of stiffness 1.
  static const std::shared_ptr<const GroundConfig>& GetDefaultGroundConfig();
  /// The config of type, else the default. Without an instance: the error
  /// "Scene without GroundDetection" and an empty config.
  static const std::shared_ptr<const GroundConfig>& GetGroundConfig(Rovan::GroundType type);
  /// The first ground entity of go (cached, null included). Without an instance:
  /// the error "Scene without GroundDetection" and null. Null go gives null.
  static IGroundEntity* GetGroundEntity(const engine::SceneObject* go);

  /// Number of objects in the entity cache (diagnostics and tests).
  size_t CachedGroundObjectCount() const { return GroundsDictionary.size(); }

  template <class B>
  static void Reflect(B& b) {
    Singleton<GroundDetection>::Reflect(b);
    b.Field("DefaultGroundType", &GroundDetection::DefaultGroundType);
    b.Field("Configs", &GroundDetection::Configs);
  }

 protected:
  /// Builds ConfigsDict from Configs (the first of duplicate types wins) and picks the default.
  void AwakeSingleton() override;

 private:
  Rovan::GroundType DefaultGroundType = Rovan::GroundType::Asphalt;
  std::vector<GroundConfig> Configs;
  std::unordered_map<uint64_t, engine::Ref<IGroundEntity>> GroundsDictionary;
  std::map<Rovan::GroundType, std::shared_ptr<const GroundConfig>> ConfigsDict;
  std::shared_ptr<const GroundConfig> DefaultGroundConfig;
};

}  // namespace Rovan
