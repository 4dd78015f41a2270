#pragma once
// AES-256 in Galois/Counter Mode (NIST SP 800-38D) with a 12-byte nonce and a 16-byte tag:
// authenticated encryption of small files (the preference store).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

constexpr size_t kAesGcmKeySize = 32;
constexpr size_t kAesGcmNonceSize = 12;
constexpr size_t kAesGcmTagSize = 16;
using AesGcmKey = std::array<uint8_t, kAesGcmKeySize>;

// Enciphers `plain` into `out` (plain.size() bytes; the two may be the same memory) and writes
// the tag over `aad` (authenticated, not enciphered) and the cipher text. A nonce must never be
// used twice with one key.
void AesGcmSeal(const AesGcmKey& key, std::span<const uint8_t, kAesGcmNonceSize> nonce,
                std::span<const uint8_t> aad, std::span<const uint8_t> plain, uint8_t* out,
                std::span<uint8_t, kAesGcmTagSize> tag);

// Deciphers `cipher` into `out` (cipher.size() bytes) and checks the tag in constant time.
// On a mismatch (wrong key, nonce, associated data or a changed byte) `out` is wiped and the
// result is false.
[[nodiscard]] bool AesGcmOpen(const AesGcmKey& key, std::span<const uint8_t, kAesGcmNonceSize> nonce,
                              std::span<const uint8_t> aad, std::span<const uint8_t> cipher,
                              std::span<const uint8_t, kAesGcmTagSize> tag, uint8_t* out);

}  // namespace engine
