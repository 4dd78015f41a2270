#pragma once
// Base64 with the standard alphabet (RFC 4648 section 4), "=" padding, no line breaks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

std::string Base64Encode(std::span<const uint8_t> data);
std::string Base64Encode(std::string_view data);

// Strict: the length must be a multiple of 4, "=" may only end the text (at most two), and
// any character outside the alphabet (including white space) is an error.
Result<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace engine
