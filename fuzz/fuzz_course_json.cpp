// The JSON form of a course, as authors and tools write it.
#include "game/physics/CourseJson.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  kelvo::CourseJsonRead r = kelvo::CourseRecordsFromJson(doc);
  if (r.ok) {
    // Whatever the JSON reader accepts encodes, and reads back the same.
    kelvo::CourseReadResult back = kelvo::ReadCourseRecords(kelvo::WriteCourseRecords(r.records));
    if (!back.ok || back.records != r.records) __builtin_trap();
  }
  return 0;
}
