/*
 * Runs raw bytes through the engine's and game's file loaders, one function per kind of file,
 * reached by name through a constant table. Each function first wipes a per-process temporary
 * folder and writes the input there, then loads it back by path. Scenes, templates and other
 * assets go through a newly built runtime rooted at that folder, while input and prefs files are
 * handed straight to their own classes. Load results are not checked against expectations, so a
 * rejected input simply ends the run.
 */
#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputTimeline.h"
#include "engine/render/components/RenderSystem.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;

namespace rovan_fuzz {

namespace {

/// A private asset root per process, emptied for every input.
const fs::path& Root() {
  // The initialiser runs once per process, so the game types are registered a single time. Each
  // target reaches it through Fresh before building a runtime, so the types are known before
  // anything loads.
  static const fs::path root = [] {
    Rovan::RegisterGameTypes();
    // The process id keeps fuzzers running in parallel from deleting each other's files.
    fs::path p = fs::temp_directory_path() / ("rovan-fuzz-" + std::to_string(::getpid()));
    return p;
  }();
  return root;
}

// Clears the whole root, so it must come before any WriteText in the same target.
fs::path Fresh(std::string_view relative, const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::remove_all(Root(), ec);
  const fs::path file = Root() / relative;
  fs::create_directories(file.parent_path());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a loader opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

void WriteText(std::string_view relative, std::string_view text) {
  const fs::path file = Root() / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// A runtime over the fuzz root with the render and (silent) audio loaders.
struct FuzzRuntime {
  // Declared before rt, so it is constructed first and destroyed last, covering the runtime's
  // start-up and teardown too.
  engine::LogCapture quiet{false};  // keeps the log in memory instead of printing it
  engine::Runtime rt;
  FuzzRuntime() {
    rt.Assets().SetRoot(Root());
    engine::RenderSystem::Of(rt);
    engine::AudioSystem::Install(rt, std::make_unique<engine::NullAudioBackend>());
    engine::RegisterAudioAssets(rt.Assets());
  }
  /// Loads the scene at `path` as the only scene of the build list; true when it loaded.
  bool LoadScene(std::string_view path) {
    WriteText("scenes/index.json", "[{\"name\": \"fuzz\", \"path\": \"" + std::string(path) + "\"}]");
    // Order matters: the name must be listed before it is requested, and applying the pending load
    // here makes the scene current without running a frame.
    return rt.LoadBuildSceneList() && rt.LoadScene("fuzz") && rt.ApplyPendingSceneLoad();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.RunFrame(1.0f / 60.0f);
  }
};

void FuzzScene(const uint8_t* data, size_t size) {
  Fresh("scenes/fuzz.json", data, size);
  FuzzRuntime f;
  if (f.LoadScene("scenes/fuzz.json")) f.Frames(3);
}

void FuzzTemplate(const uint8_t* data, size_t size) {
  Fresh("templates/fuzz.json", data, size);
  FuzzRuntime f;
  // Instantiate is given no scene, so an empty one is loaded first to be the current scene.
  WriteText("scenes/empty.json", "{\"objects\": []}");
  if (!f.LoadScene("scenes/empty.json")) return;
  if (const auto* tmpl = f.rt.Assets().Load<engine::Template>("templates/fuzz.json")) {
    engine::Instantiate(*tmpl);
    f.Frames(3);
  }
}

void FuzzSettingsAsset(const uint8_t* data, size_t size) {
  Fresh("settings/fuzz.json", data, size);
  FuzzRuntime f;
  f.rt.Assets().Load("settings/fuzz.json", typeid(engine::Object));
}

void FuzzInputTimeline(const uint8_t* data, size_t size) {
  const fs::path file = Fresh("input/fuzz.json", data, size);
  engine::LogCapture quiet(false);
  const engine::InputConfig config = engine::InputConfig::Defaults();
  engine::InputTimeline timeline;
  // Only a timeline that loaded is written back as text, which exercises the serialiser on fuzzed
  // content.
  if (engine::InputTimeline::LoadFile(file, &config, timeline)) (void)timeline.ToText();
}

void FuzzInputBindings(const uint8_t* data, size_t size) {
  const fs::path file = Fresh("input.json", data, size);
  engine::LogCapture quiet(false);
  engine::InputConfig config;
  engine::InputConfig::LoadFile(file, config);
}

void FuzzPrefs(const uint8_t* data, size_t size) {
  const fs::path file = Fresh("data/prefs.json", data, size);
  engine::LogCapture quiet(false);
  engine::Prefs prefs(file);
  (void)prefs.GetInt("Quality", 1);
  // Changes a value and saves over the fuzzed file, so the second Prefs parses the output of Save
  // rather than the raw input.
  prefs.SetInt("CameraIndex0", 2);
  prefs.Save();
  engine::Prefs again(file);  // what was saved reads back
  (void)again.GetInt("CameraIndex0");
}

void FuzzAsset(const char* relative, const uint8_t* data, size_t size) {
  Fresh(relative, data, size);
  FuzzRuntime f;
  f.rt.Assets().Load(relative, typeid(engine::Object));
}

void FuzzMesh(const uint8_t* data, size_t size) { FuzzAsset("meshes/fuzz.mesh", data, size); }
void FuzzTexture(const uint8_t* data, size_t size) { FuzzAsset("textures/fuzz.png", data, size); }
void FuzzSoundClip(const uint8_t* data, size_t size) { FuzzAsset("sounds/fuzz.wav", data, size); }
void FuzzTerrain(const uint8_t* data, size_t size) { FuzzAsset("terrains/fuzz.terrain", data, size); }

// Static storage keeps the pointers handed out by Targets and FindTarget valid for the whole run.
constexpr Target cTargets[] = {
    {"scene", FuzzScene},
    {"template", FuzzTemplate},
    {"settings_asset", FuzzSettingsAsset},
    {"input_timeline", FuzzInputTimeline},
    {"input_bindings", FuzzInputBindings},
    {"prefs", FuzzPrefs},
    {"mesh", FuzzMesh},
    {"texture", FuzzTexture},
    {"sound_clip", FuzzSoundClip},
    {"terrain", FuzzTerrain},
};

}  // namespace

const Target* Targets(size_t& count) {
  count = std::size(cTargets);
  return cTargets;
}

const Target* FindTarget(std::string_view name) {
  for (const Target& t : cTargets)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace rovan_fuzz
