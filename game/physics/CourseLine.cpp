/*
 * Turns a course line into records and back by joining the password cipher to the record stream
 * code. Decoding has two stages, decrypting and parsing, and the result tells which one failed.
 */
#include "game/physics/CourseLine.h"

#include "engine/crypto/PasswordCipher.h"
#include "game/base/DeploySettings.h"

namespace kelvo {

std::string CourseDataPassword() { return DeploySettings::Current().courseDataPassword; }

// Both parameters are string views, so swapping them compiles; the cipher call takes them in the
// other order.
engine::Result<std::vector<uint8_t>> DecryptCourseLine(std::string_view line, std::string_view password) {
  return engine::PasswordDecryptFromBase64(password, line);
}

std::string EncryptCourseLine(std::span<const uint8_t> plain, std::string_view password) {
  return engine::PasswordEncryptToBase64(password, plain);
}

CourseLineDecode DecodeCourseLine(std::string_view line, std::string_view password) {
  CourseLineDecode out;
  auto plain = DecryptCourseLine(line, password);
  if (!plain) {
    out.ok = false;
    out.error = "the line cannot be opened: " + plain.error();
    return out;
  }
  // Set before parsing: from here on a failure concerns the content, and failedRecord has a
  // meaning.
  out.decrypted = true;
  CourseReadResult read = ReadCourseRecords(*plain);
  // Moved before the check of `ok`, so the records ahead of a damaged one reach the caller.
  out.records = std::move(read.records);
  if (!read.ok) {
    out.ok = false;
    out.failedRecord = read.failedRecord;
    out.error = "record " + std::to_string(read.failedRecord) + " (byte " +
                std::to_string(read.failedOffset) + "): " + read.error;
  }
  return out;
}

std::string EncodeCourseLine(std::span<const CourseRecord> records, std::string_view password) {
  const std::vector<uint8_t> plain = WriteCourseRecords(records);
  return EncryptCourseLine(plain, password);
}

}  // namespace kelvo
