#pragma once
// A course given as data (its documented JSON form) instead of a level's course data line:
// what the simulator and tests play. Read once, built under the scene's course builder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

class CourseBuilder;

class HoleCourse {
 public:
  // Reads a course file; nullopt with a one-line message when it cannot be read or is not a
  // valid course.
  static std::optional<HoleCourse> LoadFile(const std::string& path, std::string* error);
  static std::optional<HoleCourse> FromJsonText(const std::string& text, std::string* error);

  // Creates the course's objects as children of the builder; false (logged) on failure.
  bool BuildUnder(CourseBuilder& builder) const;

  const std::vector<uint8_t>& recordStream() const { return stream_; }

 private:
  std::vector<uint8_t> stream_;  // the plain record stream of the course
};

}  // namespace kelvo
