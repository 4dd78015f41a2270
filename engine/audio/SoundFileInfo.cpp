/*
 * Identifies a sound file by its leading bytes, ignoring the file name, and works out its length
 * without decoding. ReadSoundFileInfo reads up to 4096 bytes, picks the kind, then hands the same
 * open stream to the WAV or Ogg helper, which seeks to what it needs. A length that cannot be
 * worked out stays 0.
 */
#include "engine/audio/SoundFileInfo.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine {

namespace {

uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The loop stops at "data", so "fmt " has to come first; otherwise the byte rate is still 0 and so
// is the result. 352800 data bytes at 176400 bytes per second give 2.0.
float WavSeconds(std::ifstream& f) {
  // Walk the RIFF chunks for "fmt " (byte rate) and "data" (size).
  f.seekg(12);
  uint32_t byteRate = 0, dataSize = 0;
  unsigned char h[8];
  while (f.read(reinterpret_cast<char*>(h), 8)) {
    uint32_t size = Le32(h + 4);
    if (std::memcmp(h, "fmt ", 4) == 0 && size >= 16) {
      unsigned char fmt[16];
      if (!f.read(reinterpret_cast<char*>(fmt), 16)) break;
      byteRate = Le32(fmt + 8);
      // Skips the rest of a longer format chunk plus the pad byte that follows an odd size: for
      // size 18 it moves 2 bytes.
      f.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
    } else if (std::memcmp(h, "data", 4) == 0) {
      dataSize = size;
      break;
    } else {
      f.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
  }
  return byteRate ? static_cast<float>(dataSize) / static_cast<float>(byteRate) : 0.0f;
}

float OggSeconds(std::ifstream& f, const std::vector<unsigned char>& head) {
  // Sample rate from the Vorbis identification header in the first page; the last page's
  // granule position is the total number of samples.
  uint32_t rate = 0;
  for (size_t i = 0; i + 16 < head.size(); ++i)
    if (head[i] == 1 && std::memcmp(&head[i + 1], "vorbis", 6) == 0) {
      rate = Le32(&head[i + 12]);
      break;
    }
  if (!rate) return 0.0f;
  // A file shorter than the 4096-byte head read leaves eof and fail set, and seeking would fail
  // without this.
  f.clear();
  f.seekg(0, std::ios::end);
  std::streamoff size = f.tellg();
  std::streamoff from = size > 65536 ? size - 65536 : 0;
  f.seekg(from);
  std::vector<unsigned char> tail(static_cast<size_t>(size - from));
  f.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  // Searches backwards so the last page header wins. Starting 14 bytes from the end keeps the
  // granule, bytes 6 to 13 of the header, inside the buffer.
  for (size_t i = tail.size() >= 14 ? tail.size() - 14 : 0;; --i) {
    if (std::memcmp(&tail[i], "OggS", 4) == 0) {
      uint64_t granule = 0;
      for (int b = 7; b >= 0; --b) granule = (granule << 8) | tail[i + 6 + b];
      return static_cast<float>(static_cast<double>(granule) / rate);
    }
    if (i == 0) break;
  }
  return 0.0f;
}

}  // namespace

SoundFileInfo ReadSoundFileInfo(const std::string& path) {
  SoundFileInfo info;
  std::ifstream f(path, std::ios::binary);
  if (!f) return info;
  std::vector<unsigned char> head(4096);
  f.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(f.gcount()));
  if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
      std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
    info.kind = SoundFileKind::Wav;
    f.clear();
    info.seconds = WavSeconds(f);
  } else if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) {
    info.kind = SoundFileKind::OggVorbis;
    info.seconds = OggSeconds(f, head);
  } else if ((head.size() >= 3 && std::memcmp(head.data(), "ID3", 3) == 0) ||
             (head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) {
    info.kind = SoundFileKind::Mp3;
  }
  (void)Le16;
  return info;
}

}  // namespace engine
