/*
 * Plays one main clip and any number of overlapping one-shots for a game object, through the
 * current audio system. The main sound is followed by a single voice id that each new play
 * replaces, while one-shots are kept in a list so that Stop() can end them too. Without an audio
 * system only flags are kept, so isPlaying() still gives an answer.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

void AudioSource::SetVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (auto* a = AudioSystem::Current()) {
    // Reaches the main voice only; a running one-shot keeps the volume it started with.
    a->SetVolume(voice_, volume_);
  }
}

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float seconds) {
  auto* a = AudioSystem::Current();
  paused_ = false;
  if (!a) {
    playingNoSystem_ = clip != nullptr;
    return;
  }
  // Restarting cuts the old main voice, so the source never overlaps itself.
  a->Stop(voice_);
  voice_ = clip ? a->PlayDelayed(clip, volume_, loop, seconds) : kNoVoice;
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  paused_ = true;
  if (auto* a = AudioSystem::Current()) a->Pause(voice_);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (auto* a = AudioSystem::Current()) a->Resume(voice_);
}

void AudioSource::Stop() {
  paused_ = false;
  playingNoSystem_ = false;
  if (auto* a = AudioSystem::Current()) {
    a->Stop(voice_);
    for (VoiceId v : oneShots_) a->Stop(v);
  }
  voice_ = kNoVoice;
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  auto* a = AudioSystem::Current();
  if (!a || !oneShot) return;
  // Forgets ended one-shots here, which keeps the list from growing.
  std::erase_if(oneShots_, [a](VoiceId v) { return !a->IsAlive(v); });
  VoiceId v = a->Play(oneShot, volume_ * volumeScale, false);
  if (v != kNoVoice) oneShots_.push_back(v);
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  if (auto* a = AudioSystem::Current()) return a->IsPlaying(voice_);
  return playingNoSystem_;
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

// Disabling ends the sounds for good; enabling again does not resume them.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
