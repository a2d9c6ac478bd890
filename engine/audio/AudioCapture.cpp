/*
 * Sends the runtime's audio mix into a WAV file. Start writes a header for zero frames and hands a
 * loopback backend to the audio system; from then on the backend's mix passes through Sink to
 * Write, which converts and appends it. Finish detaches the sink and writes the header again with
 * the real length. A failed write only sets a flag on the way, and Finish turns it into the
 * result.
 */
#include "engine/audio/AudioCapture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// Being nested, it can reach the private Write. It holds a plain reference to the capture, so it
// must be detached before the capture goes away, which Finish does.
class AudioCapture::Sink final : public MixSink {
 public:
  explicit Sink(AudioCapture& owner) : mOwner(owner) {}
  void Write(const float* stereo, int frames) override { mOwner.Write(stereo, frames); }

 private:
  AudioCapture& mOwner;
};

namespace {
// Shifting writes the lowest byte first on any host: 48000 (0xBB80) becomes 80 BB 00 00.
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

/// A 44-byte canonical header of 16-bit stereo PCM holding `frames` frames.
std::array<unsigned char, 44> Header(int64_t frames) {
  std::array<unsigned char, 44> h{};
  // A frame takes 4 bytes, two channels of 16 bits. The size fields have 32 bits, and the cap
  // leaves room for the 36 added below so that the sum cannot wrap.
  const uint32_t data = static_cast<uint32_t>(std::min<int64_t>(frames * 4, 0xFFFFFFFFll - 36));
  std::copy_n("RIFF", 4, h.begin());
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data; 48000 frames
  // give 192036.
  Put32(&h[4], 36 + data);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], 2);
  Put32(&h[24], AudioCapture::cSampleRate);
  Put32(&h[28], AudioCapture::cSampleRate * 4);
  Put16(&h[32], 4);
  Put16(&h[34], 16);
  std::copy_n("data", 4, h.begin() + 36);
  Put32(&h[40], data);
  return h;
}
}  // namespace

std::unique_ptr<AudioCapture> AudioCapture::Start(Runtime& runtime, const std::filesystem::path& file,
                                                  std::string& error) {
  // Opened before the file, so a missing loopback device leaves an existing file untouched.
  std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::OpenLoopback(cSampleRate);
  if (!backend) {
    error = "OpenAL has no loopback device (ALC_SOFT_loopback with stereo float output) to mix into " + file.string();
    return nullptr;
  }
  std::unique_ptr<AudioCapture> c(new AudioCapture());
  c->mPath = file;
  c->mFile = std::fopen(file.string().c_str(), "wb");
  if (!c->mFile) {
    error = "cannot open " + file.string() + " for writing";
    return nullptr;
  }
  // Holds the place of the 44 header bytes until the frame count is known.
  const auto header = Header(0);
  if (std::fwrite(header.data(), 1, header.size(), c->mFile) != header.size()) c->mFailed = true;
  c->mSink = std::make_unique<Sink>(*c);
  // Ownership moves to the audio system below, so only a plain pointer stays here. The runtime and
  // this backend must still exist when Finish runs.
  c->mBackend = backend.get();
  c->mRuntime = &runtime;
  backend->SetMixSink(c->mSink.get());
  AudioSystem::Install(runtime, std::move(backend));
  Log::Info("Audio: the mix goes to {0} (48 kHz stereo WAV, through the loopback device)", file.string());
  return c;
}

AudioCapture::~AudioCapture() { Finish(); }

void AudioCapture::Write(const float* stereo, int frames) {
  if (!mFile || mFinished) return;
  // Holds 512 stereo frames, so a block of 800 goes out as 512 and then 288.
  std::array<int16_t, 1024> pcm{};
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, static_cast<int>(pcm.size() / 2));
    for (int i = 0; i < 2 * n; ++i) {
      const float s = stereo[2 * done + i];
      // Taken before clamping, so the peak can exceed 1 and show how far the mix went over.
      mPeak = std::max(mPeak, std::fabs(s));
      // The clamp keeps the result within 16 bits: 1.0 gives 32767, 0.5 gives 16384.
      pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    }
    // WAV is little-endian, as every target of the game.
    if (std::fwrite(pcm.data(), sizeof(int16_t), static_cast<size_t>(2 * n), mFile) != static_cast<size_t>(2 * n))
      mFailed = true;
    done += n;
  }
  mFrames += frames;
}

bool AudioCapture::Finish() {
  // A repeated call, such as the destructor's after an explicit Finish, leaves the file alone.
  if (mFinished) return !mFailed;
  mFinished = true;
  int64_t stolen = 0, refused = 0;
  if (AudioSystem* audio = mRuntime ? mRuntime->FindSystem<AudioSystem>() : nullptr) {
    stolen = audio->VoicesStolen();
    refused = audio->VoicesRefused();
  }
  if (mBackend) {
    // Detached before the file closes, so no further mix arrives; the limiter's figures are copied
    // while the backend is still at hand.
    mBackend->SetMixSink(nullptr);
    mLimitedFrames = mBackend->Bus().LimitedFrames();
    mLowestGain = mBackend->Bus().LowestGain();
  }
  mBackend = nullptr;
  // Reached when Start could not open the file and drops the half-built capture.
  if (!mFile) return false;
  const auto header = Header(mFrames);
  if (std::fseek(mFile, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), mFile) != header.size())
    mFailed = true;
  // Closing flushes buffered samples, so a full disk may show up only here.
  if (std::fclose(mFile) != 0) mFailed = true;
  mFile = nullptr;
  if (mFailed) {
    Log::Error("Audio: {0} could not be written whole ({1} frames of mix)", mPath.string(), mFrames);
  } else {
    // Silence has no logarithm and is reported as -120; a peak of 0.5 gives about -6.02.
    const float db = mPeak > 0.0f ? 20.0f * std::log10(mPeak) : -120.0f;
    Log::Info("Audio: wrote {0} ({1} frames, {2} s, peak {3} dBFS; the limiter acted on {4} frames, down to {5} dB; "
              "{6} voices taken from quieter sounds, {7} sounds refused a voice)",
              mPath.string(), mFrames, FormatFloat(static_cast<double>(mFrames) / cSampleRate, 4), FormatFloat(db, 3),
              mLimitedFrames, FormatFloat(20.0f * std::log10(std::max(mLowestGain, 1e-6f)), 3), stolen, refused);
  }
  return !mFailed;
}

}  // namespace engine
