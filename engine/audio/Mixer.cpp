/*
 * Mixes decoded clips and streamed sound into 16-bit stereo output. StreamRing carries frames from
 * one writing thread to one mixing thread without a lock. Mixer keeps a fixed set of channels,
 * each playing a clip or a ring, and names each start by an id that goes stale when the channel is
 * reused. Mix() sums the active voices block by block in 32 bits and clamps the result.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

StreamRing::StreamRing(size_t capacityFrames)
    : buf_(new int16_t[capacityFrames * 2]()), capacity_(capacityFrames) {}

// For the writing side: its own counter needs no ordering, but the acquire on read_ makes sure the
// mixer is done with the frames about to be overwritten. Both counters only grow, and their
// difference is the fill level.
size_t StreamRing::FreeFrames() const {
  return capacity_ - (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
}

size_t StreamRing::AvailableFrames() const {
  return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
}

// Takes as many frames as fit and returns that count; the caller keeps the rest.
size_t StreamRing::Write(const int16_t* stereo, size_t frames) {
  const size_t w = write_.load(std::memory_order_relaxed);
  const size_t n = std::min(frames, FreeFrames());
  for (size_t done = 0; done < n;) {
    const size_t at = (w + done) % capacity_;
    // Splits the copy at the end of the buffer: with capacity 8, position 6 and 4 frames, it
    // copies 2 at 6 and then 2 at 0.
    const size_t run = std::min(n - done, capacity_ - at);
    std::copy_n(stereo + done * 2, run * 2, buf_.get() + at * 2);
    done += run;
  }
  // Published after the copy, so the mixer cannot see the count before the samples.
  write_.store(w + n, std::memory_order_release);
  return n;
}

size_t StreamRing::MixInto(int32_t* acc, size_t frames, float gain) {
  const size_t r = read_.load(std::memory_order_relaxed);
  // When the writer falls behind, fewer frames are added and the rest of the block stays silent
  // for this ring.
  const size_t n = std::min(frames, AvailableFrames());
  for (size_t i = 0; i < n; ++i) {
    const int16_t* s = buf_.get() + ((r + i) % capacity_) * 2;
    acc[i * 2] += static_cast<int32_t>(std::lrint(s[0] * gain));
    acc[i * 2 + 1] += static_cast<int32_t>(std::lrint(s[1] * gain));
  }
  // Hands the space back only once the samples have been read.
  read_.store(r + n, std::memory_order_release);
  return n;
}

bool StreamRing::Drained() const {
  // The flag first: once it is seen, so is every frame written before it was set.
  return ended_.load(std::memory_order_acquire) && AvailableFrames() == 0;
}

VoiceId Mixer::Start(Voice v) {
  for (int ch = 0; ch < kVoices; ++ch) {
    if (voices_[size_t(ch)].active) continue;
    serial_ = (serial_ + 1) & 0xFFFFFFu;
    // Skips serial 0, so that no id, not even on channel 0, equals kNoVoice.
    if (serial_ == 0) serial_ = 1;
    v.active = true;
    voices_[size_t(ch)] = v;
    // The serial sits above the 8-bit channel number: serial 3 on channel 2 gives 770, and 770 &
    // 0xFF gives back 2.
    const VoiceId id = (serial_ << 8) | static_cast<VoiceId>(ch);
    owner_[size_t(ch)] = id;
    return id;
  }
  // All channels are busy; running voices are not cut off for a new one.
  return kNoVoice;
}

VoiceId Mixer::Play(const PcmClip* clip, float volume, bool loop) {
  if (!clip) return kNoVoice;
  Voice v;
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  return Start(v);
}

VoiceId Mixer::PlayStream(StreamRing* ring, float volume) {
  if (!ring) return kNoVoice;
  Voice v;
  v.ring = ring;
  v.volume = volume;
  return Start(v);
}

int Mixer::ChannelOf(VoiceId voice) const {
  if (voice == kNoVoice) return -1;
  const auto ch = static_cast<int>(voice & 0xFF);
  // The owner test rejects ids from earlier uses of the channel. The active test is needed too, as
  // a voice that ends during mixing leaves its id in owner_.
  if (ch >= kVoices || owner_[size_t(ch)] != voice || !voices_[size_t(ch)].active) return -1;
  return ch;
}

void Mixer::SetVolume(VoiceId voice, float volume) {
  if (int ch = ChannelOf(voice); ch >= 0) voices_[size_t(ch)].volume = volume;
}
void Mixer::Pause(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) voices_[size_t(ch)].paused = true;
}
void Mixer::Resume(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) voices_[size_t(ch)].paused = false;
}
void Mixer::Stop(VoiceId voice) {
  if (int ch = ChannelOf(voice); ch >= 0) StopChannel(ch);
}
void Mixer::StopChannel(int channel) {
  if (channel < 0 || channel >= kVoices) return;
  voices_[size_t(channel)] = Voice{};
  owner_[size_t(channel)] = kNoVoice;
}
bool Mixer::IsAlive(VoiceId voice) const { return ChannelOf(voice) >= 0; }
bool Mixer::IsPaused(VoiceId voice) const {
  int ch = ChannelOf(voice);
  return ch >= 0 && voices_[size_t(ch)].paused;
}

void Mixer::MixVoice(Voice& v, int32_t* acc, size_t frames) {
  const float gain = v.volume;
  if (v.ring) {
    v.ring->MixInto(acc, frames, gain);
    // An empty ring alone does not end the voice, as more frames may come; the writer must also
    // have marked the end.
    if (v.ring->Drained()) v = Voice{};
    return;
  }
  const PcmClip& c = *v.clip;
  for (size_t done = 0; done < frames;) {
    if (v.pos >= c.frames) {
      // The test for an empty clip keeps a looping one from spinning here forever.
      if (!v.loop || c.frames == 0) {
        v = Voice{};
        return;
      }
      v.pos = 0;
    }
    // Stops at the clip's end so a loop can wrap inside a block: at frame 90 of 100 with 30
    // wanted, it mixes 10, then 20 from the start.
    const size_t run = std::min(frames - done, c.frames - v.pos);
    int32_t* a = acc + done * 2;
    if (c.channels == 1) {
      const int16_t* s = c.samples.data() + v.pos;
      for (size_t i = 0; i < run; ++i) {
        // Mono is scaled once and added to both sides.
        const auto m = static_cast<int32_t>(std::lrint(s[i] * gain));
        a[i * 2] += m;
        a[i * 2 + 1] += m;
      }
    } else {
      const int16_t* s = c.samples.data() + v.pos * 2;
      for (size_t i = 0; i < run * 2; ++i) a[i] += static_cast<int32_t>(std::lrint(s[i] * gain));
    }
    v.pos += run;
    done += run;
  }
  // A one-shot that has just played its last frame ends now rather than one block later.
  if (v.pos >= c.frames && !v.loop) v = Voice{};
}

void Mixer::Mix(int16_t* out, size_t frames) {
  while (frames > 0) {
    const size_t n = std::min(frames, kBlock);
    std::fill_n(acc_.data(), n * 2, 0);
    for (Voice& v : voices_)
      if (v.active && !v.paused) MixVoice(v, acc_.data(), n);
    // Clamping comes after all voices are summed: two samples of 20000 make 40000 and come out as
    // 32767, where a plain cast would wrap to a negative value.
    for (size_t i = 0; i < n * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
    out += n * 2;
    frames -= n;
  }
}

}  // namespace engine
