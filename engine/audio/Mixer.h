#pragma once
// The software mixer behind the sound-card backend: 32 voices of 16-bit stereo at the device
// rate, each playing either a clip decoded into memory or a stream (a ring the decoding worker
// keeps filled), with its own volume, loop and pause. It knows nothing of the device: the
// backend's audio callback calls Mix(), and every other call is made with the device locked, so
// the class itself takes no lock. Mix() neither allocates nor waits.
#include "engine/audio/Audio.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Decoded sound: 16-bit frames at the device rate, interleaved stereo or, for a clip whose two
// channels are the same throughout (most effects), one sample a frame played on both.
struct PcmClip {
  std::vector<int16_t> samples;
  size_t frames = 0;
  int channels = 2;  // 1 or 2
  int16_t sample(size_t frame, int channel) const {
    return channels == 1 ? samples[frame] : samples[frame * 2 + static_cast<size_t>(channel)];
  }
};

// One writer (the decoding worker) and one reader (the mixer) share it without a lock.
class StreamRing {
 public:
  explicit StreamRing(size_t capacityFrames);
  size_t capacity() const { return capacity_; }
  // Writer side: frames that fit now; copies up to `frames` of them, returns how many.
  size_t FreeFrames() const;
  size_t Write(const int16_t* stereo, size_t frames);
  // The writer has nothing more to give (end of a one-shot, or a file that failed).
  void MarkEnded() { ended_.store(true, std::memory_order_release); }
  // Reader side: adds up to `frames` frames times `gain` into `acc`; returns how many it had.
  size_t MixInto(int32_t* acc, size_t frames, float gain);
  // Everything written has been read and nothing more comes.
  bool Drained() const;
  size_t AvailableFrames() const;

 private:
  std::unique_ptr<int16_t[]> buf_;
  size_t capacity_;
  std::atomic<size_t> read_{0};   // frames read so far (monotonic)
  std::atomic<size_t> write_{0};  // frames written so far (monotonic)
  std::atomic<bool> ended_{false};
};

class Mixer {
 public:
  static constexpr int kVoices = 32;

  // Starts a voice on the first free channel; kNoVoice when all are busy. The clip or ring must
  // outlive the voice (the backend holds them until the voice has ended).
  VoiceId Play(const PcmClip* clip, float volume, bool loop);
  VoiceId PlayStream(StreamRing* ring, float volume);
  void SetVolume(VoiceId voice, float volume);
  void Pause(VoiceId voice);
  void Resume(VoiceId voice);
  void Stop(VoiceId voice);
  void StopChannel(int channel);
  bool IsAlive(VoiceId voice) const;  // playing or paused
  bool IsPaused(VoiceId voice) const;
  // The channel a live voice plays on, -1 for an old or unknown id.
  int ChannelOf(VoiceId voice) const;
  bool ChannelBusy(int channel) const { return voices_[size_t(channel)].active; }

  // Fills `frames` stereo frames of `out` with the sum of the playing voices, clipped to 16 bits.
  void Mix(int16_t* out, size_t frames);

 private:
  struct Voice {
    const PcmClip* clip = nullptr;
    StreamRing* ring = nullptr;
    size_t pos = 0;
    float volume = 1.0f;
    bool loop = false;
    bool paused = false;
    bool active = false;
  };
  VoiceId Start(Voice v);
  void MixVoice(Voice& v, int32_t* acc, size_t frames);
  static constexpr size_t kBlock = 512;
  std::array<Voice, kVoices> voices_{};
  // A voice id is (serial << 8) | channel, so a reused channel does not answer for an old voice.
  std::array<VoiceId, kVoices> owner_{};
  uint32_t serial_ = 0;
  std::array<int32_t, kBlock * 2> acc_{};
};

}  // namespace engine
