#pragma once
// Course records: the plain content of a course data line. Each record places one course
// template under the builder:
//
//   name      string   template name; a trailing "@" says sub-data follows
//   position  vector   local position
//   angles    vector   local Euler angles, degrees
//   scale     vector   local scale
//   camera    3 vectors only when the name is exactly "CourseCameraPivot": the camera's local
//                      position, Euler angles and scale inside the pivot
//   sub-data  floats   only with "@" and a sub-data kind registered for the name
//
// Records follow one another with nothing before, between or after them. "CameraTarget"
// places the "CourseCameraPivot" template without the camera fields.
#include "game/physics/CourseStream.h"

#include <glm/glm.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

inline constexpr std::string_view kCoursePrefabPath = "CoursePrefabs/";
inline constexpr std::string_view kCourseCameraPivotName = "CourseCameraPivot";
inline constexpr std::string_view kCameraTargetName = "CameraTarget";

struct CoursePose {
  glm::vec3 position{0.0f};
  glm::vec3 angles{0.0f};
  glm::vec3 scale{1.0f};
  bool operator==(const CoursePose&) const = default;
};

// What follows "@" for a name: the component that takes the values and its float fields, in
// stream order.
struct CourseSubDataKind {
  std::string_view component;
  std::vector<std::string_view> fields;
};

// The sub-data kind of a template name (after "@" is stripped), or nullptr.
//   "Roto1" "Roto2" "Roto3" "Roto3r" "Roto4" "Roto5" "RotoBooster" "RotoEmpty" "RotoSegment"
//   "RotoWdTube"  -> RotoSegment: xSpeed, ySpeed, zSpeed, delay
//   "AutoDoor" "SlideWood" -> AutoDoor: offset, openSpeed, closeSpeed, delay
const CourseSubDataKind* FindCourseSubDataKind(std::string_view name);
// Every name that has a sub-data kind, in table order.
const std::vector<std::string_view>& CourseSubDataNames();

struct CourseRecord {
  std::string name;        // without the trailing "@" ("CameraTarget" stays as written)
  std::string storedName;  // exactly as in the stream; empty means the canonical form
  CoursePose pose;
  std::optional<CoursePose> camera;  // "CourseCameraPivot" records only
  std::vector<float> subData;        // with "@" and a registered kind
  bool hasSubData = false;

  // The name as it is written: storedName, else name + "@" when the name has a sub-data kind.
  std::string WrittenName() const;
  // The template the record places: "CameraTarget" -> "CourseCameraPivot", others as named.
  std::string TemplateName() const;
  bool operator==(const CourseRecord&) const = default;
};

// "Roto3r@@" -> "Roto3r" (every trailing "@"); `marked` says whether there was one.
std::string StripSubDataMarker(std::string_view name, bool* marked = nullptr);
// "CameraTarget" -> `cameraPivotName`; other names unchanged.
std::string CourseTemplateName(std::string_view strippedName,
                               std::string_view cameraPivotName = kCourseCameraPivotName);
// The template name of a placed object: its name cut before the first " (" or, when earlier
// or the only one, before the first "(". "Roto1 (3)" -> "Roto1", "Wall(Clone)" -> "Wall".
std::string PlacedObjectTemplateName(std::string_view objectName);

// Reads the name, the pose and (for "CourseCameraPivot") the camera pose of one record; no
// sub-data. Fails on a stream that ends inside the record or on a value that is not finite.
bool ReadCourseRecordHead(CourseStreamReader& in, CourseRecord& out, std::string* error,
                          std::string_view cameraPivotName = kCourseCameraPivotName);
// Reads the sub-data floats of `kind`; fails (stream unchanged) when they do not fit.
bool ReadCourseSubData(CourseStreamReader& in, const CourseSubDataKind& kind,
                       std::vector<float>& out, std::string* error);

struct CourseReadResult {
  std::vector<CourseRecord> records;  // every record read before a failure
  bool ok = true;
  size_t failedRecord = 0;  // index of the record that could not be read
  size_t failedOffset = 0;  // byte offset where that record starts
  std::string error;
};

// Reads every record of a plain record stream until its end.
CourseReadResult ReadCourseRecords(std::span<const uint8_t> plain);

// The writer side: the exact inverse of ReadCourseRecords. Sub-data is written for the
// records whose written name ends with "@" and has a kind (missing values as 0).
void WriteCourseRecord(CourseStreamWriter& out, const CourseRecord& record);
std::vector<uint8_t> WriteCourseRecords(std::span<const CourseRecord> records);

}  // namespace kelvo
