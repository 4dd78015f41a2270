#pragma once
// The manifest of the shipped course files and the set of course templates a course line may
// name.
//
// "course_manifest.json" lies beside the course files and is written with them by
// kelvo-levelgen:
//   {"files": {"course_0.txt": {"lines": 100, "sha256": "<64 hex digits>"}, ...}}
// A course file read while the manifest is there must have its line count and hash, or the
// whole file is refused: a lost or doubled line would otherwise shift every later level onto
// the wrong hole, and a damaged byte would build a garbled one. A folder without a manifest
// (tests, authoring folders) is read as it is.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Result.h"

namespace kelvo {

inline constexpr const char* kCourseManifestName = "course_manifest.json";

struct CourseFileFacts {
  int lines = 0;
  std::string sha256;
};

// The line count of a course file's text (a last line without its end counts).
int CountCourseFileLines(std::string_view text);
CourseFileFacts CourseFileFactsOf(std::string_view text);

// The manifest text for the given files (file name → its whole text).
std::string CourseManifestText(const std::map<std::string, std::string>& files);

// Checks one course file's text against the manifest text; the error names the file and what
// differs. `manifest` nothing: no manifest, every file passes.
engine::Result<void> CheckCourseFile(const std::optional<std::string>& manifest, std::string_view fileName,
                                     std::string_view text);

// The course templates a course line may name (the shipped "CoursePrefabs/" set).
std::span<const std::string_view> KnownCourseTemplates();
bool IsKnownCourseTemplate(std::string_view name);

}  // namespace kelvo
