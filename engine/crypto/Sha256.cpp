#include "engine/crypto/Sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

#include "engine/crypto/Hex.h"

namespace engine {

std::array<uint8_t, 32> Sha256(std::string_view data) {
  std::array<uint8_t, 32> digest{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1 ||
      len != digest.size()) {
    std::fprintf(stderr, "engine::Sha256: OpenSSL digest failed\n");
    std::abort();
  }
  return digest;
}

std::string Sha256Hex(std::string_view data) { return HexEncode(Sha256(data)); }

}  // namespace engine
