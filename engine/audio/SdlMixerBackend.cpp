/*
 * Plays clips through SDL_mixer, with one worker thread doing the decoding. PrepareClip() queues a
 * job and leaves its future in the clip; LoadClip() waits on that future and keeps the chunk;
 * Play() puts the chunk on a channel and records the voice id and the clip under that channel's
 * index. Later calls turn the id back into a channel with ChannelOf(). The mutex covers only the
 * job queue and the quit flag.
 */
#include "engine/audio/SdlMixerBackend.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace engine {

SdlMixerBackend::~SdlMixerBackend() {
  // The worker is joined first because it may still be inside SDL_mixer, decoding jobs left in the
  // queue.
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  if (!open_) return;
  Mix_HaltChannel(-1);
  // The clips are let go while the mixer is still open, since their freeNative_ calls into
  // SDL_mixer.
  for (auto& c : clips_) c.reset();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    KLOG_WARN("audio", "no SDL audio: {}", SDL_GetError());
    return false;
  }
  int formats = Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  // A missing format is only warned about: the device still opens, and clips of other formats
  // still play.
  if (!(formats & MIX_INIT_OGG)) KLOG_WARN("audio", "SDL2_mixer without Ogg Vorbis: {}", Mix_GetError());
  if (!(formats & MIX_INIT_MP3)) KLOG_WARN("audio", "SDL2_mixer without MP3: {}", Mix_GetError());
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    KLOG_WARN("audio", "cannot open the sound device: {}", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
  return true;
}

void SdlMixerBackend::Worker() {
  for (;;) {
    Job job;
    {
      // The lock ends with this block, before the decoding, so PrepareClip() never waits for a
      // whole file to decode.
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // quitting with nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Whatever was asked for is still decoded when quitting, so no clip waits for ever.
    Mix_Chunk* chunk = Mix_LoadWAV(job.path.c_str());
    if (!chunk) KLOG_ERROR("audio", "cannot decode {}: {}", job.path, Mix_GetError());
    // A failed decode hands over null, which LoadClip() turns into false.
    job.done.set_value(chunk);
  }
}

void SdlMixerBackend::PrepareClip(AudioClip& clip) {
  // A clip already decoded or queued gets no second job. After a failure LoadClip() leaves both
  // fields empty, so asking again tries the file again.
  if (clip.native_ || clip.pending_.valid()) return;
  Job job{clip.path(), {}};
  // The future has to be taken before the job is moved into the queue.
  clip.pending_ = job.done.get_future().share();
  clip.freeNative_ = [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread([this] { Worker(); });
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SdlMixerBackend::UnloadClip(AudioClip& clip) {
  for (int ch = 0; ch < kChannels; ++ch)
    if (clips_[size_t(ch)].get() == &clip) {
      // The channel is halted before the clip is unloaded because SDL_mixer reads the chunk's
      // samples while it plays them.
      Mix_HaltChannel(ch);
      clips_[size_t(ch)].reset();
      owner_[size_t(ch)] = kNoVoice;
    }
  AudioBackend::UnloadClip(clip);
}

bool SdlMixerBackend::LoadClip(AudioClip& clip) {
  if (!clip.native_) {
    PrepareClip(clip);
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(clip.pending_.get());
    clip.pending_ = {};
    if (!chunk) return false;
    clip.native_ = chunk;
  }
  auto* chunk = static_cast<Mix_Chunk*>(clip.native_);
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The chunk is already in the device's format, so its bytes give the length: at 44100 Hz, 2
  // channels and 16 bits a second is 176400 bytes, and 352800 bytes last 2 s.
  if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0)
    clip.length_ = static_cast<float>(chunk->alen) /
                   static_cast<float>(freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
  return true;
}

int SdlMixerBackend::ChannelOf(VoiceId voice) const {
  if (voice == kNoVoice) return -1;
  int ch = static_cast<int>(voice & 0xFF);
  // Id 0x305 is serial 3 on channel 5; once that channel is reused as 0x405, the old id gives -1.
  // The low byte can reach 255, hence the range check before the array is read.
  if (ch >= kChannels || owner_[ch] != voice) return -1;
  return ch;
}

VoiceId SdlMixerBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
  auto* chunk = static_cast<Mix_Chunk*>(clip->native_);
  if (!chunk) return kNoVoice;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) {
    KLOG_WARN("audio", "no free channel for {}", clip->name());
    return kNoVoice;
  }
  // A channel keeps the volume of its last voice, so it is set on each start; 0.5 becomes 64 of
  // 128.
  Mix_Volume(ch, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
  VoiceId id = (++serial_ << 8) | static_cast<VoiceId>(ch);
  owner_[ch] = id;
  clips_[ch] = clip;
  return id;
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}
void SdlMixerBackend::Pause(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
}
void SdlMixerBackend::Resume(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
}
void SdlMixerBackend::Stop(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) {
    Mix_HaltChannel(ch);
    owner_[ch] = kNoVoice;
    clips_[ch].reset();
  }
}
bool SdlMixerBackend::IsAlive(VoiceId voice) const {
  int ch = ChannelOf(voice);
  // Mix_Playing() also counts a paused channel, so a paused voice is alive. A voice that ended by
  // itself still owns its channel here, and only this test tells it has finished.
  return ch >= 0 && Mix_Playing(ch);
}
bool SdlMixerBackend::IsPaused(VoiceId voice) const {
  int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Paused(ch);
}

}  // namespace engine
