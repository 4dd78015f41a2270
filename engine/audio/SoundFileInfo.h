#pragma once
// What kind of sound file a path holds, and its length when the header tells it.
#include <string>

namespace engine {

enum class SoundFileKind { Unknown, OggVorbis, Mp3, Wav };

struct SoundFileInfo {
  SoundFileKind kind = SoundFileKind::Unknown;
  float seconds = 0.0f;  // 0 when unknown
};

// Reads the first bytes (and for Ogg the last page) of the file; never decodes audio.
SoundFileInfo ReadSoundFileInfo(const std::string& path);

}  // namespace engine
