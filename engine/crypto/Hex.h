#pragma once
// Hexadecimal text of bytes, and back.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

// Two lowercase hexadecimal digits per byte.
std::string HexEncode(std::span<const uint8_t> data);

// Accepts upper- and lowercase digits; fails on an odd length or any other character.
Result<std::vector<uint8_t>> HexDecode(std::string_view text);

}  // namespace engine
