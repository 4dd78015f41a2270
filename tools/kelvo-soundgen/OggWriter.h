#pragma once
// Writes float PCM as an Ogg Vorbis file (libvorbisenc, variable bit rate).
#include <string>
#include <vector>

namespace soundgen {

struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved, -1..1
  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// quality -0.1 .. 1.0; false with `error` set on failure.
bool WriteOggVorbis(const std::string& path, const Pcm& pcm, float quality, std::string* error);

}  // namespace soundgen
