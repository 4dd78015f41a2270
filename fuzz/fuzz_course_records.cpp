// The decrypted record stream. Every stream that reads without error must write back to
// exactly the same bytes (the reader and writer are inverses), and a failed read must keep
// the records before the failing one.
#include "game/physics/CourseRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  kelvo::CourseReadResult r = kelvo::ReadCourseRecords(in);
  if (r.ok) {
    const std::vector<uint8_t> out = kelvo::WriteCourseRecords(r.records);
    if (out.size() != size || !std::equal(out.begin(), out.end(), data)) __builtin_trap();
  } else {
    if (r.failedRecord != r.records.size() || r.failedOffset > size) __builtin_trap();
    // What was read before the failure writes back to the bytes before it.
    const std::vector<uint8_t> out = kelvo::WriteCourseRecords(r.records);
    if (out.size() != r.failedOffset || !std::equal(out.begin(), out.end(), data)) __builtin_trap();
  }
  return 0;
}
