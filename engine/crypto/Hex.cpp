/*
 * Converts bytes to lowercase hex text and back, high digit first, so decoding an encoded text
 * restores the same bytes, and empty input gives empty output.
 */
#include "engine/crypto/Hex.h"

namespace engine {

std::string HexEncode(std::span<const uint8_t> data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(data.size() * 2, '0');
  for (size_t i = 0; i < data.size(); ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 0x0f];
  }
  return out;
}

namespace {
// Digits give 0 to 15, so -1 can only mean a non-digit; test for it before combining.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Result<std::vector<uint8_t>> HexDecode(std::string_view text) {
  if (text.size() % 2 != 0) {
    return Result<std::vector<uint8_t>>::Fail("hex text has an odd number of digits");
  }
  std::vector<uint8_t> out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = HexValue(text[2 * i]);
    const int lo = HexValue(text[2 * i + 1]);
    // The first bad character is the one reported: "zz" fails at offset 0, "0g" at offset 1.
    if (hi < 0 || lo < 0) {
      return Result<std::vector<uint8_t>>::Fail("hex text has a non-hex character at offset " +
                                                std::to_string(hi < 0 ? 2 * i : 2 * i + 1));
    }
    // For "f3" this is 15 << 4 | 3 = 243.
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return Result<std::vector<uint8_t>>::Ok(std::move(out));
}

}  // namespace engine
