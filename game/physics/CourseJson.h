#pragma once
// The JSON form of a course, the form levels are authored in (content/courses/README.md):
//
//   { "title": "...", "records": [
//       { "name": "Tee", "position": [0, 0, -6] },
//       { "name": "CourseCameraPivot", "position": [0, 0, 0], "angles": [0, 0, 0],
//         "camera": { "position": [0, 7, -10], "angles": [35, 0, 0] } },
//       { "name": "Roto1", "sub": { "xSpeed": 0, "ySpeed": 60, "zSpeed": 0, "delay": 0 } } ] }
//
// A bare array of records is accepted too. Missing poses default to position 0, angles 0,
// scale 1; missing sub-data values to 0.
#include "game/physics/CourseRecord.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <vector>

namespace kelvo {

// Keys in reading order: name, poses, camera, sub-data.
nlohmann::ordered_json CourseRecordToJson(const CourseRecord& record);
nlohmann::ordered_json CourseRecordsToJson(std::span<const CourseRecord> records);
// The document with one record per line, as authors keep it.
std::string CourseRecordsToJsonText(std::span<const CourseRecord> records);

struct CourseJsonRead {
  std::vector<CourseRecord> records;
  bool ok = true;
  std::string error;  // names the record index
};

// Reads a course document (an object with "records", or an array). Refuses unknown keys
// (keys starting with "_" are comments), a camera on anything but "CourseCameraPivot",
// sub-data on a name without a sub-data kind and values of the wrong kind.
CourseJsonRead CourseRecordsFromJson(const nlohmann::json& doc);

}  // namespace kelvo
