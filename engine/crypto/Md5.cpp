/*
 * Hashes a whole text in one pass with Nettle's MD5, returning the digest as raw bytes or, through
 * HexEncode, as text.
 */
#include "engine/crypto/Md5.h"

#include <nettle/md5.h>

#include "engine/crypto/Hex.h"

namespace engine {

std::array<uint8_t, 16> Md5(std::string_view data) {
  static_assert(MD5_DIGEST_SIZE == 16);
  std::array<uint8_t, 16> digest{};
  md5_ctx c;
  md5_init(&c);
  md5_update(&c, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  md5_digest(&c, digest.size(), digest.data());
  return digest;
}

std::string Md5Hex(std::string_view data) { return HexEncode(Md5(data)); }

}  // namespace engine
