#pragma once
// JPEG files of pictures: writing an opaque copy of a bitmap (its alpha is dropped) and reading
// one back into RGBA8. Used for pictures handed to other programs (the share picture).
#include "engine/render/Bitmap.h"

#include <string>

namespace engine {

// Writes `image` as a baseline JPEG of the given quality (1..100). False (and an error in the
// log) when the picture is empty or the file cannot be written; a partly written file is removed.
bool WriteJpeg(const std::string& path, const Bitmap& image, int quality = 90);
// Reads a JPEG (grey or colour) into RGBA8 with alpha 255. False on failure.
bool ReadJpeg(const std::string& path, Bitmap& out);

}  // namespace engine
