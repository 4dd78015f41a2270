/*
 * Encodes and decodes course values over a byte buffer. Each read works from the shared position
 * and hands out its result only once the whole value is decoded. Strings are built on the varint
 * and vectors on floats; these composite reads save the position first, so a failure in a later
 * part also undoes the earlier ones. The writer mirrors that layering and appends to one growing
 * buffer.
 */
#include "game/physics/CourseStream.h"

#include <bit>
#include <cstring>

namespace kelvo {

bool CourseStreamReader::ReadVarUInt(uint32_t& out) {
  const size_t start = pos_;
  uint32_t value = 0;
  // A 32-bit value takes at most five groups; a longer run is not a length we accept.
  for (int shift = 0; shift < 35; shift += 7) {
    if (pos_ >= bytes_.size()) {
      pos_ = start;
      error_ = "the data ends inside a length";
      return false;
    }
    const uint8_t b = bytes_[pos_++];
    // The fifth group starts at bit 28, so only its low four bits fit; 0x70 picks out the three
    // that would be shifted away. FF FF FF FF 0F reads as 4294967295, but a last byte of 1F fails.
    if (shift == 28 && (b & 0x70) != 0) {
      pos_ = start;
      error_ = "a length does not fit in 32 bits";
      return false;
    }
    value |= static_cast<uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) {
      out = value;
      error_.clear();
      return true;
    }
  }
  // Reached when the fifth byte still has its high bit set.
  pos_ = start;
  error_ = "a length does not fit in 32 bits";
  return false;
}

bool CourseStreamReader::ReadString(std::string& out) {
  const size_t start = pos_;
  uint32_t len = 0;
  if (!ReadVarUInt(len)) return false;
  if (len > remaining()) {
    // Built before the position is restored, so remaining() counts the bytes after the length.
    error_ = "a string length (" + std::to_string(len) + ") runs past the end of the data (" +
             std::to_string(remaining()) + " bytes left)";
    pos_ = start;
    return false;
  }
  out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
  pos_ += len;
  error_.clear();
  return true;
}

bool CourseStreamReader::ReadFloat(float& out) {
  if (remaining() < 4) {
    error_ = "the data ends inside a number";
    return false;
  }
  const uint32_t bits = static_cast<uint32_t>(bytes_[pos_]) | static_cast<uint32_t>(bytes_[pos_ + 1]) << 8 |
                        static_cast<uint32_t>(bytes_[pos_ + 2]) << 16 |
                        static_cast<uint32_t>(bytes_[pos_ + 3]) << 24;
  out = std::bit_cast<float>(bits);
  pos_ += 4;
  error_.clear();
  return true;
}

bool CourseStreamReader::ReadVector(glm::vec3& out) {
  const size_t start = pos_;
  glm::vec3 v;
  if (!ReadFloat(v.x) || !ReadFloat(v.y) || !ReadFloat(v.z)) {
    pos_ = start;
    return false;
  }
  out = v;
  return true;
}

void CourseStreamWriter::WriteVarUInt(uint32_t v) {
  while (v >= 0x80) {
    // The cast keeps the low eight bits: 300 is written as AC, then 02.
    bytes_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(v));
}

void CourseStreamWriter::WriteString(std::string_view s) {
  WriteVarUInt(static_cast<uint32_t>(s.size()));
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void CourseStreamWriter::WriteFloat(float f) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void CourseStreamWriter::WriteVector(const glm::vec3& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

}  // namespace kelvo
