// A course data line as it arrives from a file or the server: Base64, the cipher, the
// record stream. Nothing may crash, hang or allocate without bound.
#include "game/physics/CourseLine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  kelvo::CourseLineDecode d = kelvo::DecodeCourseLine(line, "Fuzz-Password-18ch");
  if (d.ok && !d.decrypted) __builtin_trap();  // a line that did not open cannot be good
  return 0;
}
