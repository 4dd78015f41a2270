#pragma once
// PBKDF2 (RFC 2898 / RFC 8018) with HMAC-SHA1 as the pseudo-random function.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Derives `length` bytes from the password's bytes (pass UTF-8 text) and the salt.
// An iteration count below 1 derives nothing and returns an empty vector, so a key built
// from it is rejected by the cipher instead of being weak.
std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt,
                                    int iterations, size_t length);

}  // namespace engine
