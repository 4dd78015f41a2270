#pragma once
// SDL2_mixer backend: every clip is decoded into memory (Ogg Vorbis, MP3, WAV) and played on
// one of 32 mixing channels, so title music, world music and effects overlap freely.
#include "engine/audio/Audio.h"

#include <array>

namespace engine {

class SdlMixerBackend : public AudioBackend {
 public:
  ~SdlMixerBackend() override;
  // Opens the sound device at 44.1 kHz stereo; false (logged) when there is none.
  bool Open();
  const char* name() const override { return "SDL2_mixer"; }
  bool LoadClip(AudioClip& clip) override;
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
};

}  // namespace engine
