#pragma once
// AudioSource: a player on a game object. It holds one clip, a volume and a loop flag, plays,
// pauses, resumes and stops it, and plays one-shots (overlapping starts of other clips at the
// source's volume). Stops its sounds when destroyed.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  void SetVolume(float v);

  void Play();
  // Starts after `seconds` of real time.
  void PlayDelayed(float seconds);
  void Pause();
  void UnPause();
  void Stop();
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  // The main clip is audible (or about to start after a delay); false when paused or ended.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;

 private:
  float volume_ = 1.0f;
  VoiceId voice_ = kNoVoice;
  bool paused_ = false;
  bool playingNoSystem_ = false;  // state when the engine has no audio system
  std::vector<VoiceId> oneShots_;
};

}  // namespace engine
