#pragma once
// Sound playback: clips (decoded sound files), voices that play them, and the audio subsystem
// that owns the backend. Two backends: the sound card through SDL2's audio device, with our own
// mixer and decoders (Ogg Vorbis, MP3, WAV; SdlAudioBackend.h), and a null backend for headless
// runs and tests, which keeps the same bookkeeping — what plays, at what volume, paused or not —
// without making a sound.
//
// Game code reaches audio through AudioSource components (AudioSource.h) and AudioClip::Load.
#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;

// A sound file, decoded by the backend on LoadAudioData() (or the first play).
class AudioClip {
 public:
  ~AudioClip();

  // A clip for a file; nullptr when the file does not exist or is not a sound file we read
  // (Ogg Vorbis, MP3, WAV). The data is decoded at once when a backend is running.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // The same clip, decoded later: at once on a worker thread (`Decode::Background`), or on
  // PrepareAudioData() or the first play (`Decode::Later`). A play before the worker is done
  // waits for it. Start-up uses these so the first screens are not held up by sound decoding.
  enum class Decode { Background, Later };
  static std::shared_ptr<AudioClip> Load(const std::string& path, Decode when);

  const std::string& name() const { return name_; }  // file name without extension
  const std::string& path() const { return path_; }
  // Length in seconds; 0 when not known (the null backend reads it for WAV and Ogg files).
  float length() const { return length_; }
  bool loaded() const { return native_ != nullptr || nullLoaded_; }
  // Decodes the file now; false (and logged) when it cannot be read.
  bool LoadAudioData();
  // Starts decoding on the backend's worker thread (nothing when decoded or under way).
  void PrepareAudioData();
  // Frees the decoded sound (a voice playing it stops); the next play decodes it again. Long
  // music that only one screen plays need not stay in memory after it.
  void UnloadAudioData();

 private:
  // The clip of a sound file that exists and has a known format, its audio not yet decoded;
  // null (and a warning logged) otherwise.
  static std::shared_ptr<AudioClip> Describe(const std::string& path);
  friend class AudioBackend;
  friend class SdlAudioBackend;
  friend class NullAudioBackend;
  std::string name_;
  std::string path_;
  float length_ = 0.0f;
  void* native_ = nullptr;  // backend data (decoded samples, or what streaming needs)
  std::function<void(void*)> freeNative_;
  std::shared_future<void*> pending_;  // a decode under way on the backend's worker
  bool nullLoaded_ = false;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

using VoiceId = uint32_t;
constexpr VoiceId kNoVoice = 0;

// What a backend does. Volumes are 0..1.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual bool LoadClip(AudioClip& clip) = 0;
  // Starts decoding off the main thread; LoadClip then waits for it. Decodes at once unless the
  // backend has a worker.
  virtual void PrepareClip(AudioClip& clip) { LoadClip(clip); }
  virtual void UnloadClip(AudioClip& clip);
  virtual VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void Stop(VoiceId voice) = 0;
  // Playing or paused (a finished one-shot is neither).
  virtual bool IsAlive(VoiceId voice) const = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  // Real seconds passed (the null backend ends one-shots whose length it knows).
  virtual void Advance(float /*seconds*/) {}
};

// A record of one start of a clip, kept by the audio system for tests and tools.
struct AudioPlayEvent {
  std::string clip;
  float volume = 0;
  bool loop = false;
  uint64_t frame = 0;
};

class AudioSystem : public Subsystem {
 public:
  // Opens the sound card through SDL2; falls back to the null backend (and logs why)
  // when that fails or `headless` is set.
  explicit AudioSystem(bool headless);
  ~AudioSystem() override;

  // The audio system of the current engine, or nullptr when it has none.
  static AudioSystem* Current();

  AudioBackend& backend() { return *backend_; }
  bool isNull() const { return null_; }

  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop);
  // Starts after `seconds` of real time; the returned id is live (not yet audible) at once.
  VoiceId PlayDelayed(const AudioClipPtr& clip, float volume, bool loop, float seconds);
  void SetVolume(VoiceId v, float volume);
  void Pause(VoiceId v);
  void Resume(VoiceId v);
  void Stop(VoiceId v);
  bool IsPlaying(VoiceId v) const;  // alive and not paused (a pending delayed start counts)
  bool IsAlive(VoiceId v) const;

  // Every clip start since the last ClearPlayLog (capped at the newest 4096).
  const std::vector<AudioPlayEvent>& playLog() const { return playLog_; }
  void ClearPlayLog() { playLog_.clear(); }
  int CountPlays(const std::string& clipName) const;

  void OnFrameEnd() override;

 private:
  struct Delayed {
    VoiceId id;  // our id handed out at once
    AudioClipPtr clip;
    float volume;
    bool loop;
    double due;
    bool paused = false;
  };
  VoiceId Start(const AudioClipPtr& clip, float volume, bool loop);
  std::unique_ptr<AudioBackend> backend_;
  bool null_ = true;
  std::vector<Delayed> delayed_;
  // Delayed ids map onto backend voices once started.
  std::vector<std::pair<VoiceId, VoiceId>> delayedToVoice_;
  std::vector<AudioPlayEvent> playLog_;
  uint32_t nextDelayedId_ = 0x80000000u;
  double lastTime_ = -1.0;
  VoiceId Resolve(VoiceId v) const;
};

// The backend clips decode with when no audio system exists yet (the null one).
AudioBackend& NullBackendInstance();

}  // namespace engine
