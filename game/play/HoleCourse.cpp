/*
 * Converts a course from JSON into the record stream that the course builder reads. LoadFile reads
 * the text and leaves the parsing to FromJsonText; BuildUnder hands the stored stream to a builder
 * and does not change it, so one course can be built repeatedly.
 */
#include "game/play/HoleCourse.h"

#include "engine/base/Log.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/CourseJson.h"
#include "game/physics/CourseRecord.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace kelvo {

std::optional<HoleCourse> HoleCourse::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = fmt::format("cannot read course file '{}'", path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  auto course = FromJsonText(text.str(), &why);
  // The parser's reason is wrapped with the path, which FromJsonText does not know.
  if (!course && error) *error = fmt::format("bad course file '{}': {}", path, why);
  return course;
}

std::optional<HoleCourse> HoleCourse::FromJsonText(const std::string& text, std::string* error) {
  // With exceptions off, bad text yields a discarded value, tested next, instead of a throw.
  // Comments in the JSON are accepted.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  CourseJsonRead read = CourseRecordsFromJson(doc);
  if (!read.ok) {
    if (error) *error = read.error;
    return std::nullopt;
  }
  // Valid JSON without records is refused too, so a course returned from here has at least one
  // record.
  if (read.records.empty()) {
    if (error) *error = "the course has no records";
    return std::nullopt;
  }
  HoleCourse course;
  course.stream_ = WriteCourseRecords(read.records);
  return course;
}

bool HoleCourse::BuildUnder(CourseBuilder& builder) const {
  builder.RegisterSubDataReaders();
  CourseBuildReport report = builder.LoadCourseRecords(stream_);
  if (!report.ok) {
    KLOG_ERROR("hole", "course build stopped at record {}: {}", report.failedRecord, report.error);
    return false;
  }
  return true;
}

}  // namespace kelvo
