/*
 * Hashes a whole byte string in one call with nettle's SHA-256, giving raw bytes or hexadecimal
 * text.
 */
#include "engine/crypto/Sha256.h"

#include <nettle/sha2.h>

#include "engine/crypto/Hex.h"

namespace engine {

std::array<uint8_t, 32> Sha256(std::string_view data) {
  // Ties the fixed array size to nettle's digest length.
  static_assert(SHA256_DIGEST_SIZE == 32);
  std::array<uint8_t, 32> digest{};
  sha256_ctx c;
  sha256_init(&c);
  sha256_update(&c, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  sha256_digest(&c, digest.size(), digest.data());
  return digest;
}

std::string Sha256Hex(std::string_view data) { return HexEncode(Sha256(data)); }

}  // namespace engine
