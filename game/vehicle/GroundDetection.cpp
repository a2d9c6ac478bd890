#include "game/vehicle/GroundDetection.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "game/core/B.h"

namespace Rovan {

namespace {
const std::shared_ptr<const GroundConfig> cNoConfig;
const std::shared_ptr<const GroundConfig> cEmptyConfig = std::make_shared<const GroundConfig>();
// The runtime for which a missing template was last reported: a wheel asks
// every step, so the fault is reported once per run instead of per call.
const engine::Runtime* gMissingTemplateReported = nullptr;

std::string_view GroundTypeName(Rovan::GroundType type) {
  const auto& names = engine::EnumNames<Rovan::GroundType>::names;
  const auto i = static_cast<size_t>(type);
  return i < names.size() ? names[i] : std::string_view("?");
}
}  // namespace

void GroundDetection::AwakeSingleton() {
  ConfigsDict.clear();
  for (const GroundConfig& config : Configs) {
    if (ConfigsDict.contains(config.GroundType)) {
      engine::Log::Error("Has duplicate type configs");
      continue;
    }
    ConfigsDict.emplace(config.GroundType, std::make_shared<const GroundConfig>(config));
  }
  auto it = ConfigsDict.find(DefaultGroundType);
  if (it != ConfigsDict.end()) {
    DefaultGroundConfig = it->second;
    return;
  }
  // Without a default every wheel on unconfigured ground would keep its
  // initial stiffness of 0 and the car could not move: a plain dry-road
  // stand-in (stiffness 1, no particles) is used instead, reported once here.
  engine::Log::Error("{0}: GroundDetection has no config of the default ground type {1}; wheels use stiffness 1",
                     Owner().Name(), GroundTypeName(DefaultGroundType));
  auto standIn = std::make_shared<GroundConfig>();
  standIn->Caption = "Default (no config)";
  standIn->GroundType = DefaultGroundType;
  standIn->WheelStiffness = 1.0f;
  DefaultGroundConfig = std::move(standIn);
}

const std::shared_ptr<const GroundConfig>& GroundDetection::GetDefaultGroundConfig() {
  if (GroundDetection* instance = Instance().Live()) return instance->DefaultGroundConfig;

  engine::Runtime* runtime = engine::Runtime::Current();
  const ResourcesSettings* resources = B::ResourcesSettings();
  const engine::Template* tmpl = resources ? resources->DefaultGroundDetection.Live() : nullptr;
  if (!tmpl || !runtime) {
    if (gMissingTemplateReported != runtime) {
      gMissingTemplateReported = runtime;
      engine::Log::Error("ResourcesSettings: DefaultGroundDetection: no template; wheels keep their stiffness");
    }
    return cNoConfig;
  }
  // The copy registers itself during this call, so Instance() can be tested right after it.
  engine::SceneObject* copy = engine::Instantiate(*tmpl);
  if (!Instance()) {
    // The copy is inactive or its root carries no GroundDetection: nothing registered.
    engine::Log::Error("{0}: DefaultGroundDetection: the template's root has no active GroundDetection",
                       runtime->Assets().PathOf(tmpl));
    // Without this, each further request would leave another useless copy in the scene.
    if (copy) runtime->Destroy(*copy);
    return cNoConfig;
  }
  engine::Log::Info("GroundDetection has been created");
  return Instance()->DefaultGroundConfig;
}

const std::shared_ptr<const GroundConfig>& GroundDetection::GetGroundConfig(Rovan::GroundType type) {
  GroundDetection* instance = Instance().Live();
  if (!instance) {
    engine::Log::Error("Scene without GroundDetection");
    return cEmptyConfig;
  }
  auto it = instance->ConfigsDict.find(type);
  return it != instance->ConfigsDict.end() ? it->second : instance->DefaultGroundConfig;
}

IGroundEntity* GroundDetection::GetGroundEntity(const engine::SceneObject* go) {
  GroundDetection* instance = Instance().Live();
  if (!instance) {
    engine::Log::Error("Scene without GroundDetection");
    return nullptr;
  }
  if (!go) return nullptr;
  // One hash lookup both finds and reserves the entry. A new id starts with an empty handle, so an
  // object without a ground entity is searched once and then answers null from the cache.
  auto [it, inserted] = instance->GroundsDictionary.try_emplace(go->InstanceId());
  if (inserted) it->second.Reset(go->GetComponent<IGroundEntity>());
  // An entity removed since its first lookup answers null, never a dead component.
  return it->second.Live();
}

}  // namespace Rovan
