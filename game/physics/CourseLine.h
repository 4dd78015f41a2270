#pragma once
// Course data lines: one line of standard padded Base64 holding
//   salt (32 bytes) | initialisation vector (32 bytes) | cipher text
// where the cipher text is the course record stream under Rijndael-256-CBC with PKCS #7
// padding and a PBKDF2-HMAC-SHA1 key (1000 iterations) from the course-data password.
// Every encryption draws a fresh salt and IV, so two lines of the same course differ.
#include "engine/base/Result.h"
#include "game/physics/CourseRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// The course-data password of the deploy settings (`courseDataPassword`).
std::string CourseDataPassword();

// The plain record stream of a line. Fails on text that is not Base64, a blob too short to
// hold salt, IV and one block, bad padding or a wrong password.
engine::Result<std::vector<uint8_t>> DecryptCourseLine(std::string_view line, std::string_view password);
// A fresh line for a record stream.
std::string EncryptCourseLine(std::span<const uint8_t> plain, std::string_view password);

struct CourseLineDecode {
  std::vector<CourseRecord> records;  // every record read before a failure
  bool ok = true;
  bool decrypted = false;             // false: the line itself could not be opened
  size_t failedRecord = 0;            // with decrypted: index of the record that failed
  std::string error;                  // readable, names the record index when one failed
};

CourseLineDecode DecodeCourseLine(std::string_view line, std::string_view password);
std::string EncodeCourseLine(std::span<const CourseRecord> records, std::string_view password);

}  // namespace kelvo
