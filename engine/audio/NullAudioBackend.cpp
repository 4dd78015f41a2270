/*
 * Keeps voices as entries of one map keyed by id and plays nothing. A voice is alive while its
 * entry exists, so ending one, in Stop() or Advance(), is erasing it, and later calls with that id
 * find nothing to change.
 */
#include "engine/audio/NullAudioBackend.h"

namespace engine {

bool NullAudioBackend::LoadClip(AudioClip& clip) {
  clip.nullLoaded_ = true;
  return true;
}

VoiceId NullAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
  VoiceId id = ++next_;
  // kNoVoice is skipped when the counter comes to it, so no started voice carries that id.
  if (id == kNoVoice) id = ++next_;
  voices_[id] = Voice{clip, volume, loop, false, clip->length()};
  return id;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}
void NullAudioBackend::Pause(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = true;
}
void NullAudioBackend::Resume(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}
void NullAudioBackend::Stop(VoiceId voice) { voices_.erase(voice); }
bool NullAudioBackend::IsAlive(VoiceId voice) const { return voices_.count(voice) != 0; }
bool NullAudioBackend::IsPaused(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.paused;
}
float NullAudioBackend::VolumeOf(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0f : it->second.volume;
}

void NullAudioBackend::Advance(float seconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // A 1.5 s one-shot has 0.5 s left after Advance(1.0) and goes at Advance(0.5); paused time
    // does not count.
    if (!v.paused && !v.loop && v.clip->length() > 0) {
      v.remaining -= seconds;
      if (v.remaining <= 0) {
        it = voices_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

}  // namespace engine
