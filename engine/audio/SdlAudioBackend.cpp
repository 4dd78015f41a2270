#include "engine/audio/SdlAudioBackend.h"

#include "engine/audio/SoundDecoder.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace engine {

struct SdlAudioBackend::ClipData {
  PcmClip pcm;            // the samples of a clip decoded whole
  bool streamed = false;  // else read from `path` by each voice that plays it
  std::string path;
  double seconds = 0;
};

// One voice's reading of a streamed clip. The worker opens the file and keeps the ring filled;
// the mixer reads the ring. A looping stream starts the file again at its end.
class SdlAudioBackend::Stream {
 public:
  Stream(std::string path, int deviceRate, bool loop)
      : path_(std::move(path)), rate_(deviceRate), loop_(loop),
        ring(static_cast<size_t>(deviceRate) * 3 / 4) {}

  // Decodes until the ring is full or the file ends; worker thread only.
  void Fill() {
    if (finished_) return;
    if (!decoder_) {
      std::string error;
      decoder_ = SoundDecoder::Open(path_, error);
      if (!decoder_) {
        KLOG_ERROR("audio", "cannot stream {}: {}", path_, error);
        Finish();
        return;
      }
      resampler_.emplace(decoder_->rate(), rate_);
      piece_.resize(kPiece * 2);
    }
    while (ring.FreeFrames() >= resampler_->MaxOutput(kPiece)) {
      const size_t n = decoder_->Read(piece_.data(), kPiece);
      if (n == 0) {
        // Round again when looping, unless the file gave nothing since the last round.
        if (loop_ && sinceRewind_ > 0 && decoder_->Rewind()) {
          sinceRewind_ = 0;
          continue;
        }
        Finish();
        return;
      }
      sinceRewind_ += n;
      out_.clear();
      resampler_->Process(piece_.data(), n, out_);
      ring.Write(out_.data(), out_.size() / 2);
    }
  }

 private:
  void Finish() {
    finished_ = true;
    ring.MarkEnded();
    decoder_.reset();
  }
  static constexpr size_t kPiece = 2048;
  std::string path_;
  int rate_;
  bool loop_;
  bool finished_ = false;
  size_t sinceRewind_ = 0;
  std::unique_ptr<SoundDecoder> decoder_;
  std::optional<LinearResampler> resampler_;
  std::vector<int16_t> piece_, out_;

 public:
  StreamRing ring;
};

// Holds SDL's lock of the device, so the callback is not mixing while the voices change.
class SdlAudioBackend::DeviceLock {
 public:
  explicit DeviceLock(const SdlAudioBackend& b) : device_(b.open_ ? b.device_ : 0) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~DeviceLock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

namespace {
void SDLCALL MixCallback(void* mixer, Uint8* stream, int len) {
  static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}
}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
  if (open_) SDL_CloseAudioDevice(device_);  // no callback runs after this
  open_ = false;
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  for (int ch = 0; ch < Mixer::kVoices; ++ch) Release(ch);
  if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    KLOG_WARN("audio", "no SDL audio: {}", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = MixCallback;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // The device's own rate is taken (clips are resampled to it once, when decoded); format and
  // channels stay ours, SDL converting if the card wants others.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    KLOG_WARN("audio", "cannot open the sound device: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  open_ = true;
  KLOG_INFO("audio", "sound device open through {} at {} Hz", SDL_GetCurrentAudioDriver(), rate_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioBackend::Worker() {
  std::vector<std::shared_ptr<Stream>> streams;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!jobs_.empty()) {
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      // Whatever was asked for is still decoded when quitting, so no clip waits for ever.
      std::string error;
      auto data = std::make_unique<ClipData>();
      if (auto d = SoundDecoder::Open(job.path, error)) {
        const double seconds = d->frames() > 0 ? static_cast<double>(d->frames()) / d->rate() : 0.0;
        if (seconds > kStreamSeconds) {
          data->streamed = true;
          data->path = job.path;
          data->seconds = seconds;
        } else {
          DecodeRest(*d, rate_, data->pcm);
        }
      } else {
        KLOG_ERROR("audio", "cannot decode {}: {}", job.path, error);
        data.reset();
      }
      job.done.set_value(data.release());
      lock.lock();
      if (jobs_.empty()) {
        // The decoders' working memory, freed between the clips kept, goes back to the system
        // rather than staying in this thread's heap.
        lock.unlock();
        malloc_trim(0);
        lock.lock();
      }
    } else if (quit_) {
      return;
    }
    streams = active_;
    lock.unlock();
    for (auto& s : streams) s->Fill();
    streams.clear();  // a stream let go of meanwhile may end here
    lock.lock();
    if (!jobs_.empty() || quit_) continue;
    // Rings hold three quarters of a second: topped up every 20 ms they never run dry.
    auto ready = [this] { return quit_ || kick_ || !jobs_.empty(); };
    if (active_.empty())
      wake_.wait(lock, ready);
    else
      wake_.wait_for(lock, std::chrono::milliseconds(20), ready);
    kick_ = false;
  }
}

void SdlAudioBackend::PrepareClip(AudioClip& clip) {
  if (clip.native_ || clip.pending_.valid()) return;
  Job job{clip.path(), {}};
  clip.pending_ = job.done.get_future().share();
  clip.freeNative_ = [](void* p) { delete static_cast<ClipData*>(p); };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread([this] { Worker(); });
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool SdlAudioBackend::LoadClip(AudioClip& clip) {
  if (!clip.native_) {
    PrepareClip(clip);
    auto* data = static_cast<ClipData*>(clip.pending_.get());
    clip.pending_ = {};
    if (!data) return false;
    clip.native_ = data;
  }
  const auto* data = static_cast<const ClipData*>(clip.native_);
  clip.length_ = data->streamed ? static_cast<float>(data->seconds)
                                : static_cast<float>(static_cast<double>(data->pcm.frames) / rate_);
  return true;
}

void SdlAudioBackend::Release(int ch) {
  if (auto& s = streams_[size_t(ch)]) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::erase(active_, s);
    }
    s.reset();
  }
  clips_[size_t(ch)].reset();
}

void SdlAudioBackend::UnloadClip(AudioClip& clip) {
  for (int ch = 0; ch < Mixer::kVoices; ++ch)
    if (clips_[size_t(ch)].get() == &clip) {
      {
        DeviceLock lock(*this);
        mixer_.StopChannel(ch);
      }
      Release(ch);
    }
  AudioBackend::UnloadClip(clip);
}

VoiceId SdlAudioBackend::Play(const AudioClipPtr& clip, float volume, bool loop) {
  const auto* data = static_cast<const ClipData*>(clip->native_);
  if (!data) return kNoVoice;
  std::shared_ptr<Stream> stream;
  if (data->streamed) stream = std::make_shared<Stream>(data->path, rate_, loop);
  VoiceId id;
  {
    DeviceLock lock(*this);
    id = stream ? mixer_.PlayStream(&stream->ring, volume) : mixer_.Play(&data->pcm, volume, loop);
  }
  if (id == kNoVoice) {
    KLOG_WARN("audio", "no free channel for {}", clip->name());
    return kNoVoice;
  }
  const int ch = static_cast<int>(id & 0xFF);
  Release(ch);  // what the channel's last voice, now ended, held
  clips_[size_t(ch)] = clip;
  streams_[size_t(ch)] = stream;
  if (stream) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!worker_.joinable()) worker_ = std::thread([this] { Worker(); });
      active_.push_back(stream);
      kick_ = true;
    }
    wake_.notify_one();
  }
  return id;
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
  DeviceLock lock(*this);
  mixer_.SetVolume(voice, volume);
}
void SdlAudioBackend::Pause(VoiceId voice) {
  DeviceLock lock(*this);
  mixer_.Pause(voice);
}
void SdlAudioBackend::Resume(VoiceId voice) {
  DeviceLock lock(*this);
  mixer_.Resume(voice);
}
void SdlAudioBackend::Stop(VoiceId voice) {
  int ch;
  {
    DeviceLock lock(*this);
    ch = mixer_.ChannelOf(voice);
    mixer_.Stop(voice);
  }
  if (ch >= 0) Release(ch);
}
bool SdlAudioBackend::IsAlive(VoiceId voice) const {
  DeviceLock lock(*this);
  return mixer_.IsAlive(voice);
}
bool SdlAudioBackend::IsPaused(VoiceId voice) const {
  DeviceLock lock(*this);
  return mixer_.IsPaused(voice);
}

void SdlAudioBackend::Advance(float /*seconds*/) {
  std::array<bool, Mixer::kVoices> ended{};
  {
    DeviceLock lock(*this);
    for (int ch = 0; ch < Mixer::kVoices; ++ch) ended[size_t(ch)] = clips_[size_t(ch)] && !mixer_.ChannelBusy(ch);
  }
  for (int ch = 0; ch < Mixer::kVoices; ++ch)
    if (ended[size_t(ch)]) Release(ch);
}

}  // namespace engine
