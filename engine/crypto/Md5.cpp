#include "engine/crypto/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

#include "engine/crypto/Hex.h"

namespace engine {

std::array<uint8_t, 16> Md5(std::string_view data) {
  std::array<uint8_t, 16> digest{};
  unsigned int len = 0;
  // EVP_Digest never fails for MD5 with the default provider unless memory runs out.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_md5(), nullptr) != 1 ||
      len != digest.size()) {
    std::fprintf(stderr, "engine::Md5: OpenSSL digest failed\n");
    std::abort();
  }
  return digest;
}

std::string Md5Hex(std::string_view data) { return HexEncode(Md5(data)); }

}  // namespace engine
