#pragma once
// Reading sound files into 16-bit stereo: Ogg Vorbis through libvorbisfile, MP3 through
// libmpg123, WAV through SDL. A decoder reads frames at the file's own rate; the resampler takes
// them to the device's. Used on the audio worker thread only.
#include "engine/audio/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  // The decoder for the file's format; nullptr (and `error` set) when it cannot be read.
  static std::unique_ptr<SoundDecoder> Open(const std::string& path, std::string& error);

  int rate() const { return rate_; }
  // Frames in the whole file; 0 when the file does not tell.
  int64_t frames() const { return frames_; }
  // Up to `maxFrames` stereo frames into `out` (mono is doubled, channels past two dropped);
  // 0 at the end of the file or on an error.
  virtual size_t Read(int16_t* out, size_t maxFrames) = 0;
  // Back to the first frame; false when the file cannot seek.
  virtual bool Rewind() = 0;

 protected:
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
  // Takes `frames` frames of `channels_` interleaved samples in `raw` to stereo in `out`.
  void ToStereo(const int16_t* raw, size_t frames, int16_t* out) const;
};

// Linear interpolation from one rate to another, carrying its place across calls so a stream
// fed in pieces comes out the same as one fed whole.
class LinearResampler {
 public:
  LinearResampler(int fromRate, int toRate);
  bool identity() const { return from_ == to_; }
  // Appends the stereo frames that `in` (stereo, `frames` long) yields to `out`.
  void Process(const int16_t* in, size_t frames, std::vector<int16_t>& out);
  // At most this many frames come out of `frames` frames in.
  size_t MaxOutput(size_t frames) const;

 private:
  int from_, to_;
  // Place of the next output frame in 1/to_ of an input frame; -to_ is the previous call's last.
  int64_t pos_ = 0;
  int16_t prev_[2] = {0, 0};
};

// Decodes what is left of `decoder` at `deviceRate` (kept as one channel when both are alike).
void DecodeRest(SoundDecoder& decoder, int deviceRate, PcmClip& out);
// Decodes a whole file at `deviceRate`; false (and `error` set) when it cannot be read.
bool DecodeWhole(const std::string& path, int deviceRate, PcmClip& out, std::string& error);

}  // namespace engine
