// The decrypted record stream. Whatever reads without error writes back to a stream that
// reads as the same records (byte equality is too strict: a length may arrive in a longer
// varint than the writer uses), and a failed read keeps the records before the failing one.
#include "game/physics/CourseRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  kelvo::CourseReadResult r = kelvo::ReadCourseRecords(in);
  if (!r.ok && (r.failedRecord != r.records.size() || r.failedOffset > size)) __builtin_trap();
  const std::vector<uint8_t> out = kelvo::WriteCourseRecords(r.records);
  if (out.size() > (r.ok ? size : r.failedOffset)) __builtin_trap();
  kelvo::CourseReadResult again = kelvo::ReadCourseRecords(out);
  if (!again.ok || again.records != r.records) __builtin_trap();
  return 0;
}
