/*
 * Turns Ogg Vorbis, MP3 and WAV files into 16-bit stereo and brings them to the device rate.
 * SoundDecoder::Open() picks a decoder by the file's kind; its Read() gives stereo frames at the
 * file's own rate, and LinearResampler converts them piece by piece. DecodeRest() runs the two
 * together until the file ends and packs the result into a clip. Decoder and resampler both carry
 * their place from call to call, so pieces must be passed on in order, with one resampler to each
 * sound.
 */
#include "engine/audio/SoundDecoder.h"

#include "engine/audio/SoundFileInfo.h"

#include <SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {

void SoundDecoder::ToStereo(const int16_t* raw, size_t frames, int16_t* out) const {
  const auto ch = static_cast<size_t>(channels_);
  for (size_t i = 0; i < frames; ++i) {
    out[i * 2] = raw[i * ch];
    // Mono is doubled onto both sides; of more than two channels only the first two are kept.
    out[i * 2 + 1] = raw[i * ch + (ch > 1 ? 1 : 0)];
  }
}

namespace {

// A decoder whose library hands out interleaved 16-bit samples in pieces of its own size.
class ChunkedDecoder : public SoundDecoder {
 public:
  // Asks for chunks until maxFrames are there or the library stops, so a short count means that
  // nothing more came. With 2048 stereo frames wanted, 8192 bytes are asked for; if 4096 arrive,
  // got is 1024 and the next chunk goes in behind them.
  size_t Read(int16_t* out, size_t maxFrames) final {
    const auto ch = static_cast<size_t>(channels_);
    raw_.resize(maxFrames * ch);
    size_t got = 0;
    while (got < maxFrames) {
      size_t bytes = 0;
      const bool more = Chunk(reinterpret_cast<char*>(raw_.data() + got * ch), (maxFrames - got) * ch * 2, bytes);
      // Counted before `more` is looked at, so samples that come along with the end of the file
      // are kept.
      got += bytes / (ch * 2);
      if (!more) break;
    }
    ToStereo(raw_.data(), got, out);
    return got;
  }

 protected:
  // Decodes at most `size` bytes into `into`, telling how many in `bytes`; false when nothing
  // more comes now (the end of the file, or an error).
  virtual bool Chunk(char* into, size_t size, size_t& bytes) = 0;

 private:
  std::vector<int16_t> raw_;
};

class VorbisDecoder : public ChunkedDecoder {
 public:
  ~VorbisDecoder() override {
    if (open_) ov_clear(&vf_);
  }
  bool Open(const std::string& path, std::string& error) {
    if (int rc = ov_fopen(path.c_str(), &vf_); rc != 0) {
      error = "not an Ogg Vorbis stream (libvorbisfile error " + std::to_string(rc) + ")";
      return false;
    }
    // Set before the stream information is checked, so that the destructor also closes a file
    // refused below.
    open_ = true;
    const vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->channels < 1 || info->rate <= 0) {
      error = "no Vorbis stream information";
      return false;
    }
    rate_ = static_cast<int>(info->rate);
    channels_ = info->channels;
    // ov_pcm_total() is negative when the length cannot be told; that becomes 0, and DecodeRest()
    // then reserves nothing ahead.
    frames_ = std::max<int64_t>(0, ov_pcm_total(&vf_, -1));
    return true;
  }
  bool Rewind() override { return ov_pcm_seek(&vf_, 0) == 0; }

 protected:
  bool Chunk(char* into, size_t size, size_t& bytes) override {
    int section = 0;
    // The constants ask for little-endian, two-byte, signed samples, the layout Read() counts in.
    const long n = ov_read(&vf_, into, static_cast<int>(size), 0, 2, 1, &section);
    if (n == OV_HOLE) return true;  // a gap in the data: go on after it
    if (n <= 0) return false;
    bytes = static_cast<size_t>(n);
    return true;
  }

 private:
  OggVorbis_File vf_{};
  bool open_ = false;
};

class Mp3Decoder : public ChunkedDecoder {
 public:
  ~Mp3Decoder() override {
    if (h_) mpg123_delete(h_);
  }
  bool Open(const std::string& path, std::string& error) {
    static std::once_flag once;
    // The library is set up once for the process, whichever thread opens the first MP3.
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    h_ = mpg123_new(nullptr, &err);
    if (!h_) {
      error = std::string("libmpg123: ") + mpg123_plain_strerror(err);
      return false;
    }
    mpg123_param(h_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h_, path.c_str()) != MPG123_OK || mpg123_getformat(h_, &rate, &channels, &encoding) != MPG123_OK) {
      error = std::string("not an MPEG audio stream: ") + mpg123_strerror(h_);
      return false;
    }
    // The file's own rate and channels, as 16-bit samples, for the whole file.
    mpg123_format_none(h_);
    mpg123_format(h_, rate, channels, MPG123_ENC_SIGNED_16);
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    // The scan goes through the whole file so that the length is counted rather than estimated.
    if (mpg123_scan(h_) == MPG123_OK) frames_ = std::max<int64_t>(0, mpg123_length(h_));
    return true;
  }
  bool Rewind() override { return mpg123_seek(h_, 0, SEEK_SET) >= 0; }

 protected:
  bool Chunk(char* into, size_t size, size_t& bytes) override {
    const int rc = mpg123_read(h_, reinterpret_cast<unsigned char*>(into), size, &bytes);
    // A format notice may come without samples and is no end, so Read() asks again. MPG123_OK with
    // no bytes does stop it, or its loop could go round for ever.
    return rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && bytes > 0);
  }

 private:
  mpg123_handle* h_ = nullptr;
};

// WAV through SDL, which reads its many encodings; converted once to 16-bit at the file's rate.
class WavDecoder : public SoundDecoder {
 public:
  bool Open(const std::string& path, std::string& error) {
    SDL_AudioSpec wav{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &buf, &len)) {
      error = std::string("not a WAV file SDL reads: ") + SDL_GetError();
      return false;
    }
    const Uint8 channels = std::min<Uint8>(wav.channels, 2);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, channels, wav.freq) < 0) {
      error = std::string("cannot convert the WAV samples: ") + SDL_GetError();
      SDL_FreeWAV(buf);
      return false;
    }
    // SDL converts in place and may need more room than the input takes, which len_mult tells.
    std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
      error = std::string("cannot convert the WAV samples: ") + SDL_GetError();
      return false;
    }
    // len_cvt is filled in by the conversion, so without one the loaded length counts.
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
    rate_ = wav.freq;
    channels_ = channels;
    // The division drops an incomplete last frame, and pcm_ is sized from the whole frames.
    frames_ = static_cast<int64_t>(bytes / (2 * static_cast<size_t>(channels)));
    pcm_.resize(static_cast<size_t>(frames_) * channels);
    std::memcpy(pcm_.data(), work.data(), pcm_.size() * 2);
    return rate_ > 0 && channels_ > 0;
  }
  size_t Read(int16_t* out, size_t maxFrames) override {
    // pos_ never passes frames_, so the subtraction cannot wrap; at the end it gives 0.
    const size_t n = std::min(maxFrames, static_cast<size_t>(frames_) - pos_);
    ToStereo(pcm_.data() + pos_ * static_cast<size_t>(channels_), n, out);
    pos_ += n;
    return n;
  }
  bool Rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::vector<int16_t> pcm_;
  size_t pos_ = 0;
};

template <class D>
std::unique_ptr<SoundDecoder> OpenAs(const std::string& path, std::string& error) {
  auto d = std::make_unique<D>();
  // A decoder that fails is destroyed here, which frees what it had opened; the reason stays in
  // `error`.
  if (!d->Open(path, error)) return nullptr;
  return d;
}

}  // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::Open(const std::string& path, std::string& error) {
  switch (ReadSoundFileInfo(path).kind) {
    // The kind decides alone: if its decoder refuses the file, no other one is tried.
    case SoundFileKind::OggVorbis: return OpenAs<VorbisDecoder>(path, error);
    case SoundFileKind::Mp3: return OpenAs<Mp3Decoder>(path, error);
    case SoundFileKind::Wav: return OpenAs<WavDecoder>(path, error);
    case SoundFileKind::Unknown: break;
  }
  error = "not an Ogg Vorbis, MP3 or WAV file";
  return nullptr;
}

LinearResampler::LinearResampler(int fromRate, int toRate) : from_(fromRate), to_(toRate) {}

size_t LinearResampler::MaxOutput(size_t frames) const {
  if (identity()) return frames;
  // An upper bound, the 2 covering the rounded-down division and the place carried over: 2048
  // frames from 48000 to 44100 Hz give at most 1883. Callers size their buffers by it.
  return frames * static_cast<size_t>(to_) / static_cast<size_t>(from_) + 2;
}

void LinearResampler::Process(const int16_t* in, size_t frames, std::vector<int16_t>& out) {
  // Without this the lines that save the last frame would read in front of `in`.
  if (frames == 0) return;
  if (identity()) {
    out.insert(out.end(), in, in + frames * 2);
    return;
  }
  // Places count in steps of 1/to_ of an input frame, so they are exact however the input is cut.
  const int64_t to = to_, last = static_cast<int64_t>(frames - 1) * to;
  int64_t p = pos_;
  // Stops before the last frame because each output needs the frame after it. From 22050 to 44100
  // Hz, three frames starting at p = 0 give four outputs, at 0, 0.5, 1 and 1.5 frames.
  for (; p < last; p += from_) {
    // A negative place lies between the last piece's final frame, kept in prev_, and in[0]. Plain
    // division would round it up to 0, so -1 is chosen by hand.
    const int64_t i = p >= 0 ? p / to : -1;  // p >= -to
    const int64_t f = p - i * to;
    const int16_t* a = i < 0 ? prev_ : in + i * 2;
    const int16_t* b = in + (i + 1) * 2;
    // Adding or taking half the divisor, by the slope's sign, rounds to the nearest value where
    // the division alone would cut towards zero: halfway from 10 to 13 gives 12, and from 10 to 7
    // gives 8.
    for (int c = 0; c < 2; ++c)
      out.push_back(static_cast<int16_t>(a[c] + ((b[c] - a[c]) * f * 2 + (b[c] >= a[c] ? to : -to)) / (2 * to)));
  }
  // Makes the place relative to the next piece. The loop ended at or after `last`, so this is at
  // least -to; in the example above it is exactly -to, and the next piece begins on prev_ itself.
  pos_ = p - static_cast<int64_t>(frames) * to;
  prev_[0] = in[(frames - 1) * 2];
  prev_[1] = in[(frames - 1) * 2 + 1];
}

void DecodeRest(SoundDecoder& d, int deviceRate, PcmClip& out) {
  LinearResampler rs(d.rate(), deviceRate);
  std::vector<int16_t> pcm;
  if (d.frames() > 0) pcm.reserve(rs.MaxOutput(static_cast<size_t>(d.frames())) * 2);
  constexpr size_t kPiece = 4096;
  std::vector<int16_t> piece(kPiece * 2);
  while (size_t n = d.Read(piece.data(), kPiece)) rs.Process(piece.data(), n, pcm);
  out.frames = pcm.size() / 2;
  out.channels = 2;
  bool same = true;
  // Stops at the first frame whose sides differ. An empty sound counts as alike and becomes a mono
  // clip of 0 frames.
  for (size_t i = 0; same && i < out.frames; ++i) same = pcm[i * 2] == pcm[i * 2 + 1];
  // Packing in place works because the read index i * 2 is never behind the write index i: 1 1 5 5
  // becomes 1 5.
  if (same) {
    // Both channels alike: half the memory.
    for (size_t i = 0; i < out.frames; ++i) pcm[i] = pcm[i * 2];
    pcm.resize(out.frames);
    out.channels = 1;
  }
  // Gives back the spare room from the reserve and, for a mono clip, the unused half.
  pcm.shrink_to_fit();
  out.samples = std::move(pcm);
}

// On false `error` holds the reason and `out` is untouched.
bool DecodeWhole(const std::string& path, int deviceRate, PcmClip& out, std::string& error) {
  auto d = SoundDecoder::Open(path, error);
  if (!d) return false;
  DecodeRest(*d, deviceRate, out);
  return true;
}

}  // namespace engine
