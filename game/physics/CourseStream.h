#pragma once
// The byte encodings of course records: strings as an unsigned varint length (7 bits a byte,
// least significant group first, high bit on every byte but the last) followed by UTF-8
// bytes; floats as 4 bytes of IEEE-754 single precision, little-endian; vectors as x, y, z.
//
// The reader never reads past its buffer: every read either succeeds or fails and leaves the
// position where the failed value began. Course data comes from the network, so a length can
// be anything; it is checked against what is left before anything is allocated.
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class CourseStreamReader {
 public:
  explicit CourseStreamReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t position() const { return pos_; }
  size_t size() const { return bytes_.size(); }
  size_t remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // Each returns false, and sets error(), when the value does not fit in what is left.
  bool ReadVarUInt(uint32_t& out);
  bool ReadString(std::string& out);
  bool ReadFloat(float& out);
  bool ReadVector(glm::vec3& out);

  // Why the last read failed ("" after a good read).
  const std::string& error() const { return error_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  std::string error_;
};

class CourseStreamWriter {
 public:
  void WriteVarUInt(uint32_t v);
  void WriteString(std::string_view s);
  void WriteFloat(float f);
  void WriteVector(const glm::vec3& v);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kelvo
