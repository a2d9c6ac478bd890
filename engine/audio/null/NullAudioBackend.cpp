/*
 * Simulates playback as bookkeeping: starting a voice records its buffer or stream, and Advance()
 * is where time moves it on. A buffer is reduced to its length in seconds, which is enough to tell
 * when a voice ends or wraps. Streams are really rendered, into a scratch block that is measured
 * and then overwritten. Assigning a default VoiceInfo is how a voice becomes stopped and forgets
 * its sound.
 */
#include "engine/audio/null/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

NullAudioBackend::NullAudioBackend(int voices) : mVoices(static_cast<size_t>(std::max(voices, 1))) {}

AudioBufferId NullAudioBackend::CreateBuffer(const AudioClipData& data) {
  mBufferLengths.push_back(data.Length());
  // Ids are the index plus one, so 0 never names a buffer.
  return static_cast<AudioBufferId>(mBufferLengths.size());
}

void NullAudioBackend::DestroyBuffer(AudioBufferId buffer) {
  // The entry stays in place so that other ids keep their meaning; Advance() resets a voice it
  // finds playing a destroyed buffer.
  if (buffer >= 1 && buffer <= mBufferLengths.size()) mBufferLengths[buffer - 1] = -1.0f;
}

int NullAudioBackend::BufferCount() const {
  return static_cast<int>(std::count_if(mBufferLengths.begin(), mBufferLengths.end(), [](float l) { return l >= 0.0f; }));
}

float NullAudioBackend::LengthOf(AudioBufferId buffer) const {
  if (buffer < 1 || buffer > mBufferLengths.size()) return -1.0f;
  return mBufferLengths[buffer - 1];
}

void NullAudioBackend::Start(int voice, AudioBufferId buffer, float offset, const VoiceParams& params) {
  if (!Valid(voice)) return;
  VoiceInfo& v = mVoices[static_cast<size_t>(voice)];
  const float length = LengthOf(buffer);
  // An unknown, destroyed or empty buffer also ends whatever the voice was playing.
  if (length <= 0.0f) {
    v = VoiceInfo{};
    return;
  }
  v.state = VoiceState::Playing;
  v.buffer = buffer;
  v.params = params;
  v.offset = std::clamp(offset, 0.0f, length);
}

void NullAudioBackend::StartStream(int voice, AudioStream& stream, const VoiceParams& params) {
  if (!Valid(voice)) return;
  VoiceInfo& v = mVoices[static_cast<size_t>(voice)];
  v = VoiceInfo{};
  v.state = VoiceState::Playing;
  v.params = params;
  v.params.loop = false;
  // Only the address is kept, so the stream must stay alive until the voice is stopped.
  v.stream = &stream;
}

void NullAudioBackend::SetParams(int voice, const VoiceParams& params) {
  if (Valid(voice)) mVoices[static_cast<size_t>(voice)].params = params;
}

void NullAudioBackend::Stop(int voice) {
  if (Valid(voice)) mVoices[static_cast<size_t>(voice)] = VoiceInfo{};
}

void NullAudioBackend::SetPaused(int voice, bool paused) {
  if (!Valid(voice)) return;
  VoiceInfo& v = mVoices[static_cast<size_t>(voice)];
  if (v.state == VoiceState::Stopped) return;
  v.state = paused ? VoiceState::Paused : VoiceState::Playing;
}

VoiceState NullAudioBackend::State(int voice) const {
  return Valid(voice) ? mVoices[static_cast<size_t>(voice)].state : VoiceState::Stopped;
}

float NullAudioBackend::Offset(int voice) const {
  return Valid(voice) ? mVoices[static_cast<size_t>(voice)].offset : 0.0f;
}

void NullAudioBackend::Seek(int voice, float offset) {
  if (!Valid(voice)) return;
  VoiceInfo& v = mVoices[static_cast<size_t>(voice)];
  // A stream voice has buffer 0 and so length -1; the inner max keeps the clamp's upper bound from
  // falling below its lower one.
  if (v.state != VoiceState::Stopped) v.offset = std::clamp(offset, 0.0f, std::max(LengthOf(v.buffer), 0.0f));
}

void NullAudioBackend::Advance(float realSeconds) {
  if (!(realSeconds > 0.0f) || !std::isfinite(realSeconds)) return;
  // The fraction is carried over so that short steps lose no samples: steps of 0.01001 s are
  // 480.48 samples each and yield 480, 480, then 481.
  mStreamClock += static_cast<double>(realSeconds) * cSampleRate;
  const int64_t streamFrames = static_cast<int64_t>(mStreamClock);
  mStreamClock -= static_cast<double>(streamFrames);
  for (VoiceInfo& v : mVoices) {
    if (v.state != VoiceState::Playing) continue;
    if (v.stream) {
      // A held stream skips these samples for good; they are not owed when it resumes. A pitch
      // above 0 does not change how many are pulled.
      if (mDevicePaused || !(v.params.pitch > 0.0f)) continue;
      // 800 samples are pulled as three blocks of 256 and one of 32.
      for (int64_t left = streamFrames; left > 0;) {
        const int n = static_cast<int>(std::min<int64_t>(left, static_cast<int64_t>(mStreamScratch.size())));
        v.stream->Render(mStreamScratch.data(), n, cSampleRate);
        for (int i = 0; i < n; ++i) v.streamPeak = std::max(v.streamPeak, std::fabs(mStreamScratch[static_cast<size_t>(i)]));
        v.streamFrames += n;
        left -= n;
      }
      continue;
    }
    const float length = LengthOf(v.buffer);
    if (length <= 0.0f) {
      v = VoiceInfo{};
      continue;
    }
    v.offset += realSeconds * std::max(v.params.pitch, 0.0f);
    if (v.offset < length) continue;
    if (v.params.loop) {
      // The remainder copes with a step longer than the loop: 2.5 s in a clip of 1 s becomes 0.5
      // s.
      v.offset = std::fmod(v.offset, length);
    } else {
      v = VoiceInfo{};
    }
  }
}

}  // namespace engine
