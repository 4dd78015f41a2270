#pragma once
// A top view of a course as a PNG: the course is built from its records with the real
// templates, and every mesh renderer is drawn from above (orthographic, flat shaded, the
// highest surface wins). Needs no window or GL.
#include "game/physics/CourseRecord.h"

#include <string>
#include <vector>

namespace kelvo_tool {

struct PreviewOptions {
  int maxSize = 768;      // pixels on the longer side
  int margin = 16;        // pixels around the course
};

// Writes the picture; false with `error` set when nothing could be drawn or written.
bool WriteCoursePreview(const std::vector<kelvo::CourseRecord>& records, const std::string& pngPath,
                        const PreviewOptions& options, std::string& error, std::string& summary);

}  // namespace kelvo_tool
