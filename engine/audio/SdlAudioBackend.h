#pragma once
// The sound-card backend: SDL2's audio device pulls 16-bit stereo from our mixer (Mixer.h)
// through a callback on SDL's audio thread. Short clips are decoded whole into memory; long ones
// (music) are streamed: each voice playing one reads the file through a small ring that the
// worker keeps filled, so a minute of music costs a fraction of a megabyte, not ten.
//
// Decoding happens on one worker thread, in the order asked for; a clip needed before its turn
// is waited for (the main thread never decodes). The same worker tops up the streams' rings
// between jobs.
#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  ~SdlAudioBackend() override;
  // Opens the sound device (44.1 kHz stereo asked for, the device's own rate taken when it
  // differs); false (logged) when there is none.
  bool Open();
  const char* name() const override { return "SDL2 audio"; }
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
  // Lets go of the clips and streams of voices that have ended.
  void Advance(float seconds) override;

  int deviceRate() const { return rate_; }
  // Clips longer than this stream from their file instead of being decoded whole.
  static constexpr double kStreamSeconds = 4.0;

  struct ClipData;  // what a clip's native_ points to
  class Stream;

 private:
  class DeviceLock;
  void Release(int channel);
  std::array<AudioClipPtr, Mixer::kVoices> clips_{};  // keeps a playing clip's samples alive
  std::array<std::shared_ptr<Stream>, Mixer::kVoices> streams_{};
  Mixer mixer_;
  uint32_t device_ = 0;
  int rate_ = 44100;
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
  std::vector<std::shared_ptr<Stream>> active_;  // streams the worker keeps filled
  bool kick_ = false;  // a stream has been added
  bool quit_ = false;
};

}  // namespace engine
