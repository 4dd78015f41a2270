#pragma once
// The silent backend: voices are bookkeeping only. A one-shot whose length the file header
// tells ends after that much real time; others play until stopped.
#include "engine/audio/Audio.h"

#include <unordered_map>

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  bool LoadClip(AudioClip& clip) override;
  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void Stop(VoiceId voice) override;
  bool IsAlive(VoiceId voice) const override;
  bool IsPaused(VoiceId voice) const override;
  void Advance(float seconds) override;
  float VolumeOf(VoiceId voice) const;

 private:
  struct Voice {
    AudioClipPtr clip;
    float volume;
    bool loop;
    bool paused = false;
    float remaining = 0;  // seconds; <= 0 with a known length ends it
  };
  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId next_ = 0;
};

}  // namespace engine
