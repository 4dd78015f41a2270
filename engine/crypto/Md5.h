#pragma once
// MD5 digests (request signatures and content checks; not for secrecy).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The 16-byte MD5 digest of `data`.
std::array<uint8_t, 16> Md5(std::string_view data);

// The MD5 digest of `data` as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view data);

}  // namespace engine
