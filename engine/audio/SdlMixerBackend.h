#pragma once
// SDL2_mixer backend: every clip is decoded into memory (Ogg Vorbis, MP3, WAV) and played on
// one of 32 mixing channels, so title music, world music and effects overlap freely. Decoding
// happens on one worker thread, in the order asked for; a clip needed before its turn is waited
// for (the main thread never decodes, so decoders never run two at once).
#include "engine/audio/Audio.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

class SdlMixerBackend : public AudioBackend {
 public:
  ~SdlMixerBackend() override;
  // Opens the sound device at 44.1 kHz stereo; false (logged) when there is none.
  bool Open();
  const char* name() const override { return "SDL2_mixer"; }
  bool LoadClip(AudioClip& clip) override;
  void PrepareClip(AudioClip& clip) override;
  void UnloadClip(AudioClip& clip) override;
  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void Stop(VoiceId voice) override;
  bool IsAlive(VoiceId voice) const override;
  bool IsPaused(VoiceId voice) const override;

  static constexpr int kChannels = 32;

 private:
  // A voice id is (serial << 8) | channel, so a reused channel does not answer for an old voice.
  int ChannelOf(VoiceId voice) const;
  std::array<VoiceId, kChannels> owner_{};
  std::array<AudioClipPtr, kChannels> clips_{};  // keeps a playing chunk alive
  uint32_t serial_ = 0;
  bool open_ = false;
  // The decoding worker, started on the first clip.
  struct Job {
    std::string path;
    std::promise<void*> done;
  };
  void Worker();
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool quit_ = false;
};

}  // namespace engine
