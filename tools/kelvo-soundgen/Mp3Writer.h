#pragma once
// Writes float PCM as an MP3 file (LAME, variable bit rate).
#include <string>

#include "tools/kelvo-soundgen/OggWriter.h"

namespace soundgen {

// quality 0 (best) .. 9 (smallest); false with `error` set on failure.
bool WriteMp3(const std::string& path, const Pcm& pcm, int quality, std::string* error);

}  // namespace soundgen
