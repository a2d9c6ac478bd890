#pragma once
/*
 * Writes the final mix to a WAV file: the runtime's audio system is given a
 * loopback OpenAL device (ALC_SOFT_loopback) whose mix, after the master bus,
 * goes to the file instead of a sound card, in headless runs too. Each audio
 * frame renders exactly the samples of the frame's time (48 kHz stereo, 16-bit
 * PCM), so the file is sample-exact with the game's frame clock: in a headless
 * run at 1/60 s frames, frame k starts at sample 800 k.
 */
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class Runtime;
class OpenAlBackend;

class AudioCapture {
 public:
  static constexpr int cSampleRate = 48000;

  /// Installs the capturing backend; null with `error` set when the file
  /// cannot be opened or OpenAL has no loopback device.
  static std::unique_ptr<AudioCapture> Start(Runtime& runtime, const std::filesystem::path& file, std::string& error);
  ~AudioCapture();

  /// Detaches from the backend and completes the file. False (with an error
  /// line naming the file) when any part of it could not be written.
  bool Finish();

  int64_t Frames() const { return mFrames; }
  float Peak() const { return mPeak; }  ///< Largest |sample| written.
  /// The master bus's limiter: frames it turned down and its lowest gain (after Finish()).
  int64_t LimitedFrames() const { return mLimitedFrames; }
  float LowestGain() const { return mLowestGain; }

 private:
  class Sink;
  AudioCapture() = default;
  void Write(const float* stereo, int frames);

  std::filesystem::path mPath;
  std::FILE* mFile = nullptr;
  OpenAlBackend* mBackend = nullptr;
  Runtime* mRuntime = nullptr;
  std::unique_ptr<Sink> mSink;
  int64_t mFrames = 0;
  float mPeak = 0.0f;
  int64_t mLimitedFrames = 0;
  float mLowestGain = 1.0f;
  bool mFailed = false;
  bool mFinished = false;
};

}  // namespace engine
