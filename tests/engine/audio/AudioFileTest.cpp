// Clip files through the asset database: a valid WAV decodes to the right
// samples; missing and corrupt files name the file and load nothing; the
// default backend falls back to the null one when no device opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes the lowest byte first, as WAV requires: 22050 is 0x5622, so four bytes come out as 22 56
// 00 00. `bytes` may be at most 4, since a larger shift would exceed the width of `v`.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

/// A 16-bit PCM WAV with the given samples.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, int channels, int rate) {
  std::vector<uint8_t> w;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  for (char c : std::string("RIFF")) w.push_back(static_cast<uint8_t>(c));
  // The RIFF size leaves out its own 8 leading bytes, hence 36 of the 44 header bytes plus the
  // data. Six samples give 12 data bytes, a size field of 48 and a file of 56 bytes.
  PutLe(w, 36 + data, 4);
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
  PutLe(w, 16, 4);
  PutLe(w, 1, 2);  // PCM
  PutLe(w, static_cast<uint32_t>(channels), 2);
  PutLe(w, static_cast<uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame: 22050 Hz stereo gives 88200 and 4. Both must agree
  // with the rate, channel count and 16-bit width written around them.
  PutLe(w, static_cast<uint32_t>(rate * channels * 2), 4);
  PutLe(w, static_cast<uint32_t>(channels * 2), 2);
  PutLe(w, 16, 2);
  for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
  PutLe(w, data, 4);
  for (int16_t s : samples) PutLe(w, static_cast<uint16_t>(s), 2);
  return w;
}

// Gives each test its own runtime and asset root on disk. TearDown deletes the folder while the
// runtime still exists, so the files are gone before the runtime is destroyed.
class AudioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("rovan_audio_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(root / "sounds");
    rt.Assets().SetRoot(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // Does not create folders, and an ofstream on a missing folder fails silently. SetUp makes only
  // `sounds`; a test that writes elsewhere must create the folder first.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root / path) << text;
  }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(root / path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
  }

  Runtime rt;
  fs::path root;
};

TEST_F(AudioFileTest, WavDecodesToClipSamples) {
  // Six interleaved values in two channels make three frames. Samples are scaled by 32768, so
  // 16384 reads back as 0.5 and -32768 as -1.0; index 5 is the right channel of the last frame.
  Write("sounds/click.wav", Wav({0, 16384, -16384, 32767, 0, -32768}, 2, 22050));
  // A device name that cannot be opened selects the null backend, so the result does not depend on
  // the machine's sound hardware.
  AudioSystem::Install(rt, CreateDefaultAudioBackend("no such device"));
  AudioClip* clip = rt.Assets().Load<AudioClip>("sounds/click.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "click");
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), 22050);
  ASSERT_EQ(clip->Frames(), 3u);
  EXPECT_NEAR(clip->Samples()[1], 0.5f, 1e-4f);
  EXPECT_NEAR(clip->Samples()[2], -0.5f, 1e-4f);
  EXPECT_NEAR(clip->Samples()[5], -1.0f, 1e-4f);
}

TEST_F(AudioFileTest, MissingOrCorruptFileNamesTheFileAndLoadsNothing) {
  AudioSystem::Install(rt, CreateDefaultAudioBackend("no such device"));
  std::vector<uint8_t> truncated = Wav(std::vector<int16_t>(100, 1000), 1, 8000);
  // The complete file would be 244 bytes; 30 ends inside the format chunk, before any data chunk.
  // The other bad files fail differently: one has no Ogg header, one has a valid header but no
  // samples, and one stops partway through its samples.
  truncated.resize(30);
  Write("sounds/truncated.wav", truncated);
  Write("sounds/noise.ogg", std::vector<uint8_t>(500, 0x5a));
  Write("sounds/empty.wav", Wav({}, 1, 8000));
  // A header and 16 bytes of the 200 its data chunk announces.
  std::vector<uint8_t> cut = Wav(std::vector<int16_t>(100, 1000), 1, 8000);
  cut.resize(60);
  Write("sounds/cut.wav", cut);

  for (const char* path :
       {"sounds/missing.wav", "sounds/truncated.wav", "sounds/noise.ogg", "sounds/empty.wav", "sounds/cut.wav"}) {
    // A fresh capture for each path keeps the counts separate. Exactly one error must carry the
    // file name, so both silence and a duplicate report fail.
    LogCapture log;
    EXPECT_EQ(rt.Assets().Load<AudioClip>(path), nullptr) << path;
    EXPECT_EQ(log.Count(LogLevel::Error, fs::path(path).filename().string()), 1) << path;
  }
  // A source whose clip did not load stays silent and harmless.
  AudioSource& s = SceneObject::Create("Horn").AddComponent<AudioSource>();
  s.SetClip(Ref<AudioClip>(rt.Assets().Load<AudioClip>("sounds/missing.wav")));
  // Neither call has a clip to play, and the frame that follows checks that updating such a source
  // is harmless too.
  s.Play();
  s.PlayOneShot(nullptr);
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioFileTest, ScenesAuthorSourcesWithClipFilesAndListeners) {
  // The scene below names its components by type string, so the audio types have to be registered
  // before it is loaded.
  RegisterAudioTypes();
  AudioSystem::Install(rt, CreateDefaultAudioBackend("no such device"));
  // 8000 samples at 8000 Hz last one second, far longer than the single frame run below.
  Write("sounds/idle.wav", Wav(std::vector<int16_t>(8000, 1000), 1, 8000));
  fs::create_directories(root / "scenes");
  Write("scenes/index.json", R"([{"name": "s", "path": "scenes/s.json"}])");
  Write("scenes/s.json", R"({"objects": [
    {"name": "Camera", "components": [{"type": "AudioListener"}]},
    {"name": "Engine", "components": [{"type": "AudioSource", "fields": {"Clip": "sounds/idle.wav",
        "Loop": true, "Volume": 0.5, "Pitch": 1.5, "SpatialBlend": 1, "MinDistance": 2, "MaxDistance": 50,
        "Priority": 10}}]},
    {"name": "Horn", "components": [{"type": "AudioSource", "fields": {"Clip": "sounds/horn.wav"}}]}
  ]})");
  // LoadScene is given the name `s`, which the index maps to a path, so the list must be read
  // first.
  ASSERT_TRUE(rt.LoadBuildSceneList());
  ASSERT_TRUE(rt.LoadScene("s"));
  // The capture starts after LoadScene and still sees the clip errors, because the scene is built
  // during the next RunFrame. The object lookups below depend on that frame as well.
  LogCapture log;
  rt.RunFrame(1.0f / 60.0f);
  // One bad clip gives two errors: the reader names the file, and the scene loader names the
  // object, component and field that asked for it.
  EXPECT_EQ(log.Count(LogLevel::Error, "sounds/horn.wav: cannot read audio file"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "s.json: Horn (AudioSource): Clip"), 1);

  AudioSource* engine = rt.FindObjectByName("Engine")->GetComponent<AudioSource>();
  ASSERT_NE(engine->Clip(), nullptr);
  EXPECT_EQ(engine->Clip()->Frames(), 8000u);
  EXPECT_TRUE(engine->Loop());
  EXPECT_FLOAT_EQ(engine->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(engine->Pitch(), 1.5f);
  EXPECT_FLOAT_EQ(engine->SpatialBlend(), 1.0f);
  EXPECT_FLOAT_EQ(engine->MinDistance(), 2.0f);
  EXPECT_FLOAT_EQ(engine->MaxDistance(), 50.0f);
  EXPECT_EQ(engine->Priority(), 10);
  EXPECT_TRUE(engine->IsPlaying()) << "play-on-creation";
  EXPECT_TRUE(rt.FindObjectByName("Camera")->GetComponent<AudioListener>()->IsHeard());
  AudioSource* horn = rt.FindObjectByName("Horn")->GetComponent<AudioSource>();
  // The failed clip costs only that field: the object and its component still exist, without a
  // clip and not playing.
  EXPECT_EQ(horn->Clip(), nullptr);
  EXPECT_FALSE(horn->IsPlaying());
}

TEST(AudioBackendChoice, NoDeviceGivesTheNullBackendWithOneInfoLine) {
  // The capture must exist before the backend is created, as the message is logged during
  // creation. Having no device is a normal condition, so it is reported as information and not as
  // an error.
  LogCapture log;
  auto backend = CreateDefaultAudioBackend("no such device");
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->Name(), "null");
  EXPECT_EQ(log.Count(LogLevel::Info, "null backend"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  Runtime rt;
  AudioSystem& audio = AudioSystem::Install(rt, std::move(backend));
  // 800 samples at 8000 Hz last 0.1 s, and ten frames cover about 0.167 s. The null backend must
  // therefore keep time and end the voice itself, although nothing is heard.
  AudioClip& clip = rt.Assets().Create<AudioClip>("beep", std::vector<float>(800, 0.1f), 1, 8000);
  AudioSource& s = SceneObject::Create("Beeper").AddComponent<AudioSource>();
  s.SetClip(Ref<AudioClip>(clip));
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  rt.RunFrames(10, 1.0f / 60.0f);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(audio.ActiveVoices(), 0);
}

}  // namespace
}  // namespace engine
