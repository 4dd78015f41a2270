#pragma once
// Rijndael with a 256-bit (32-byte) block — the original cipher's wider block, not AES —
// with a 128-, 192- or 256-bit key, and CBC mode with PKCS #7 padding over it.
// Course data lines and the player record are enciphered with it; OpenSSL has no such
// cipher, so this is our own table-driven implementation (Nb = 8, 14 rounds).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

class Rijndael256 {
 public:
  static constexpr size_t kBlockSize = 32;
  static constexpr int kRounds = 14;

  // Expands the key schedule; fails unless the key has 16, 24 or 32 bytes.
  static Result<Rijndael256> Create(std::span<const uint8_t> key);

  // One block; `in` and `out` may be the same buffer.
  void EncryptBlock(const uint8_t in[32], uint8_t out[32]) const;
  void DecryptBlock(const uint8_t in[32], uint8_t out[32]) const;

 private:
  Rijndael256() = default;

  static constexpr size_t kWords = 8 * (kRounds + 1);  // 120
  std::array<uint32_t, kWords> enc_{};  // encryption round keys
  std::array<uint32_t, kWords> dec_{};  // equivalent-inverse-cipher round keys, in use order
};

// CBC with PKCS #7 padding to 32-byte blocks (1 to 32 bytes are always added).
// Fails on a key that is not 16/24/32 bytes or an IV that is not 32 bytes.
Result<std::vector<uint8_t>> Rijndael256CbcEncrypt(std::span<const uint8_t> key,
                                                   std::span<const uint8_t> iv,
                                                   std::span<const uint8_t> plain);

// The inverse; also fails when the cipher text is empty or not whole blocks, or when the
// padding is not valid PKCS #7 (the usual sign of a wrong key or damaged data).
Result<std::vector<uint8_t>> Rijndael256CbcDecrypt(std::span<const uint8_t> key,
                                                   std::span<const uint8_t> iv,
                                                   std::span<const uint8_t> cipher);

// The same with an expanded key, for callers that reuse one key.
std::vector<uint8_t> Rijndael256CbcEncrypt(const Rijndael256& cipher,
                                           const std::array<uint8_t, 32>& iv,
                                           std::span<const uint8_t> plain);
Result<std::vector<uint8_t>> Rijndael256CbcDecrypt(const Rijndael256& cipher,
                                                   const std::array<uint8_t, 32>& iv,
                                                   std::span<const uint8_t> cipherText);

}  // namespace engine
