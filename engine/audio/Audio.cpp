/*
 * Decodes sound clips on demand and starts, delays and controls the voices that play them. A clip
 * begins as a checked file description and gets its samples from the current backend, either ahead
 * of time or at its first start. Immediate and delayed plays meet in Start(), which loads, plays
 * and logs. Delayed plays wait in a list under ids of their own until OnFrameEnd() starts them, so
 * the voice calls look there first and then map the id to the backend's voice.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace engine {

// Created on first use and shared from then on, so clips can load even without an engine or audio
// system.
AudioBackend& NullBackendInstance() {
  static NullAudioBackend backend;
  return backend;
}

AudioClip::~AudioClip() {
  // A decode still under way is waited for and its result adopted, otherwise the worker's samples
  // would have no owner to free them.
  if (pending_.valid())
    if (void* p = pending_.get(); p && !native_) native_ = p;
  if (native_ && freeNative_) freeNative_(native_);
}

// Only the file's header information is taken here, so a bad path or format is reported before
// anything is decoded.
std::shared_ptr<AudioClip> AudioClip::Describe(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    KLOG_WARN("audio", "no sound file at {}", path);
    return nullptr;
  }
  SoundFileInfo info = ReadSoundFileInfo(path);
  if (info.kind == SoundFileKind::Unknown) {
    KLOG_WARN("audio", "{} is not an Ogg Vorbis, MP3 or WAV file", path);
    return nullptr;
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->path_ = path;
  clip->name_ = std::filesystem::path(path).stem().string();
  clip->length_ = info.seconds;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, Decode when) {
  auto clip = Describe(path);
  if (clip && when == Decode::Background) clip->PrepareAudioData();
  return clip;
}

void AudioClip::PrepareAudioData() {
  // The pending_ test keeps a second decode of the same clip from being started.
  if (loaded() || pending_.valid() || !AudioSystem::Current()) return;
  AudioSystem::Current()->backend().PrepareClip(*this);
}

void AudioClip::UnloadAudioData() {
  // Without an audio system the null backend does the cleanup.
  AudioBackend& b = AudioSystem::Current() ? AudioSystem::Current()->backend() : NullBackendInstance();
  b.UnloadClip(*this);
}

void AudioBackend::UnloadClip(AudioClip& clip) {
  if (clip.pending_.valid()) {
    // get() blocks until the worker is done, so its result is freed below and does not arrive
    // after the unload.
    if (void* p = clip.pending_.get(); p && !clip.native_) clip.native_ = p;
    clip.pending_ = {};
  }
  if (clip.native_ && clip.freeNative_) clip.freeNative_(clip.native_);
  // With both marks cleared loaded() is false again, and as path_ is kept the next play can decode
  // the file anew.
  clip.native_ = nullptr;
  clip.nullLoaded_ = false;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  auto clip = Describe(path);
  // Without an audio system the clip is returned undecoded; with one, a failed decode yields null
  // and not a silent clip.
  if (clip && AudioSystem::Current() && !clip->LoadAudioData()) return nullptr;
  return clip;
}

bool AudioClip::LoadAudioData() {
  if (loaded()) return true;
  AudioBackend& b = AudioSystem::Current() ? AudioSystem::Current()->backend() : NullBackendInstance();
  return b.LoadClip(*this);
}

// The constructor, which opens the sound card, is in AudioSystem.cpp.
AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
  if (Engine::HasCurrent())
    if (auto* a = Engine::Current().GetSubsystem<AudioSystem>()) return a;
  return nullptr;
}

// Returns kNoVoice, and logs nothing, when the clip is null, cannot be loaded or gets no voice
// from the backend.
VoiceId AudioSystem::Start(const AudioClipPtr& clip, float volume, bool loop) {
  if (!clip) return kNoVoice;
  if (!clip->loaded() && !backend_->LoadClip(*clip)) return kNoVoice;
  VoiceId v = backend_->Play(clip, std::clamp(volume, 0.0f, 1.0f), loop);
  if (v != kNoVoice) {
    // Drops the oldest entry at 4096, so the log stays bounded in long runs. The volume logged is
    // the one asked for, before clamping.
    if (playLog_.size() >= 4096) playLog_.erase(playLog_.begin());
    playLog_.push_back({clip->name(), volume, loop, static_cast<uint64_t>(Time::frameCount())});
  }
  return v;
}

VoiceId AudioSystem::Play(const AudioClipPtr& clip, float volume, bool loop) {
  return Start(clip, volume, loop);
}

VoiceId AudioSystem::PlayDelayed(const AudioClipPtr& clip, float volume, bool loop, float seconds) {
  if (!clip) return kNoVoice;
  if (seconds <= 0) return Start(clip, volume, loop);
  // Delayed ids count up from 0x80000001, which marks them off from low backend ids; the caller
  // can use the id at once.
  VoiceId id = ++nextDelayedId_;
  delayed_.push_back({id, clip, volume, loop, Time::unscaledTimeAsDouble() + seconds});
  return id;
}

// Turns a delayed id into the backend voice it became; an id without a mapping is taken to be a
// backend voice already.
VoiceId AudioSystem::Resolve(VoiceId v) const {
  for (auto& [d, real] : delayedToVoice_)
    if (d == v) return real;
  return v;
}

void AudioSystem::SetVolume(VoiceId v, float volume) {
  for (auto& d : delayed_)
    if (d.id == v) {
      // Stored as given, since Start() clamps it when the sound begins.
      d.volume = volume;
      return;
    }
  backend_->SetVolume(Resolve(v), std::clamp(volume, 0.0f, 1.0f));
}

void AudioSystem::Pause(VoiceId v) {
  for (auto& d : delayed_)
    if (d.id == v) {
      // The due time does not move while paused: a start due at 5 s and resumed at 8 s begins at
      // the next frame end.
      d.paused = true;
      return;
    }
  backend_->Pause(Resolve(v));
}

void AudioSystem::Resume(VoiceId v) {
  for (auto& d : delayed_)
    if (d.id == v) {
      d.paused = false;
      return;
    }
  backend_->Resume(Resolve(v));
}

void AudioSystem::Stop(VoiceId v) {
  if (v == kNoVoice) return;
  std::erase_if(delayed_, [v](const Delayed& d) { return d.id == v; });
  backend_->Stop(Resolve(v));
  // Removed only after Resolve() has used the mapping to find the voice to stop.
  std::erase_if(delayedToVoice_, [v](auto& p) { return p.first == v; });
}

bool AudioSystem::IsAlive(VoiceId v) const {
  if (v == kNoVoice) return false;
  for (auto& d : delayed_)
    if (d.id == v) return true;
  return backend_->IsAlive(Resolve(v));
}

bool AudioSystem::IsPlaying(VoiceId v) const {
  if (v == kNoVoice) return false;
  // A waiting start counts as playing although nothing is audible yet, unless it is paused.
  for (auto& d : delayed_)
    if (d.id == v) return !d.paused;
  VoiceId r = Resolve(v);
  return backend_->IsAlive(r) && !backend_->IsPaused(r);
}

int AudioSystem::CountPlays(const std::string& clipName) const {
  return static_cast<int>(std::count_if(playLog_.begin(), playLog_.end(),
                                        [&](const AudioPlayEvent& e) { return e.clip == clipName; }));
}

void AudioSystem::OnFrameEnd() {
  const double now = Time::unscaledTimeAsDouble();
  // Time is advanced before the due starts below, so a sound begun now is not aged by the frame
  // that came before it. The first call has no earlier time and only records one.
  if (lastTime_ >= 0) backend_->Advance(static_cast<float>(now - lastTime_));
  lastTime_ = now;
  // Delayed starts that are due (paused ones wait).
  for (size_t i = 0; i < delayed_.size();) {
    if (!delayed_[i].paused && delayed_[i].due <= now) {
      // Copied out before the erase destroys the element; i stays put because the next entry has
      // moved into its place.
      Delayed d = delayed_[i];
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      VoiceId real = Start(d.clip, d.volume, d.loop);
      if (real != kNoVoice) delayedToVoice_.push_back({d.id, real});
    } else {
      ++i;
    }
  }
  // Mappings of ended voices go, so the list does not grow with each delayed sound.
  std::erase_if(delayedToVoice_, [this](auto& p) { return !backend_->IsAlive(p.second); });
}

}  // namespace engine
