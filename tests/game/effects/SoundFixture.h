#pragma once
// The sound tests' fixture: the car fixture's runway and cars, an audio
// listener at the origin, and the null audio backend with a log of every
// sound it was asked to start (clip, gain, pitch), so a test can tell which
// one-shot played and how loud. Frames are one fixed step (0.02 s) each.
#include <memory>
#include <string>
#include <vector>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/SceneFile.h"
#include "engine/render/components/Camera.h"
#include "game/effects/CarSFX.h"
#include "game/effects/VehicleSFX.h"
#include "game/vehicle/ObjectGroundEntity.h"

namespace rovan_test {

/// The null backend, remembering each start: which clip data, at what gain and pitch.
class RecordingBackend : public engine::NullAudioBackend {
 public:
  struct Started {
    const engine::AudioClipData* clip;
    float gain, pitch;
    bool loop;
  };
  engine::AudioBufferId CreateBuffer(const engine::AudioClipData& data) override {
    const engine::AudioBufferId id = NullAudioBackend::CreateBuffer(data);
    if (id >= mClipOf.size()) mClipOf.resize(id + 1, nullptr);
    mClipOf[id] = &data;
    return id;
  }
  void Start(int voice, engine::AudioBufferId buffer, float offset, const engine::VoiceParams& params) override {
    NullAudioBackend::Start(voice, buffer, offset, params);
    starts.push_back({buffer < mClipOf.size() ? mClipOf[buffer] : nullptr, params.gain, params.pitch, params.loop});
  }
  /// Starts of `clip` since the log was last cleared.
  std::vector<Started> StartsOf(const engine::AudioClip* clip) const {
    std::vector<Started> out;
    for (const Started& s : starts)
      if (clip && s.clip == clip->Data().get()) out.push_back(s);
    return out;
  }
  std::vector<Started> starts;

 private:
  std::vector<const engine::AudioClipData*> mClipOf;
};

class SoundTest : public CarTest {
 protected:
  SoundTest() {
    RegisterGameDataTypes();  // the settings name the rig templates
    auto b = std::make_unique<RecordingBackend>();
    audio = b.get();
    engine::AudioSystem::Install(rt, std::move(b));
    listener = &Object("Listener").AddComponent<engine::AudioListener>();
  }

  /// A clip of the generated set ("tyre_asphalt_roll").
  engine::AudioClip* Clip(const std::string& name) {
    return rt.Assets().Load<engine::AudioClip>("generated/sounds/" + name + ".wav");
  }

  /// The runway of the car fixture, on `ground` ("Asphalt", "Gravel", ...).
  void RunwayOf(const char* ground) {
    Runway();
    engine::SceneObject* runway = rt.FindObjectByName("Runway");
    AddAuthored<Rovan::ObjectGroundEntity>(*runway, {{"GroundType", ground}});
  }

  /// Builds objects from scene-file JSON as children of `parent` (their
  /// references {"ref": id} resolve among them); the first root is returned.
  engine::SceneObject& Load(const engine::Json& objects, engine::SceneObject& parent, int expectedErrors = 0) {
    std::vector<engine::SceneObject*> before;
    for (const auto& r : rt.ActiveScene().Roots()) before.push_back(r.get());
    EXPECT_EQ(engine::SceneFile::Load(objects, "test", rt.Assets(), &rt.ActiveScene(), nullptr), expectedErrors);
    engine::SceneObject* first = nullptr;
    for (const auto& r : rt.ActiveScene().Roots()) {
      if (std::find(before.begin(), before.end(), r.get()) != before.end()) continue;
      if (!first) first = r.get();
    }
    if (!first) throw std::runtime_error("nothing loaded");
    first->GetTransform().SetParent(&parent.GetTransform(), false);
    return *first;
  }

  /// A camera 10 m behind `car` looking at it, so the car counts as visible.
  void Watch(Rovan::VehicleController& car) {
    auto& eye = Object("Eye");
    eye.GetTransform().SetPosition(car.GetTransform().Position() + engine::Vector3(0.0f, 3.0f, -10.0f));
    eye.GetTransform().LookAt(car.GetTransform().Position());
    eye.AddComponent<engine::Camera>();
  }

  static engine::AudioSource* SourceNamed(engine::SceneObject& root, const std::string& path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? t->Owner().GetComponent<engine::AudioSource>() : nullptr;
  }

  RecordingBackend* audio = nullptr;
  engine::AudioListener* listener = nullptr;
};

}  // namespace rovan_test
