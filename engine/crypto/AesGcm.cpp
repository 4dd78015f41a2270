/*
 * Seals and opens byte strings with Nettle's AES-256-GCM. Both directions build a Context, which
 * takes in key, nonce and associated data, then pass the text through it and draw the tag last. No
 * state is shared between calls.
 */
#include "engine/crypto/AesGcm.h"

#include <nettle/gcm.h>
#include <nettle/memops.h>

#include "engine/crypto/Wipe.h"

namespace engine {
namespace {

// The key setter takes a bare pointer, so a key array of another length would be misread
// unnoticed.
static_assert(GCM_IV_SIZE == kAesGcmNonceSize && GCM_DIGEST_SIZE == kAesGcmTagSize &&
              AES256_KEY_SIZE == kAesGcmKeySize);

// The expanded key and hash subkey, wiped when the call ends.
struct Context {
  gcm_aes256_ctx gcm;
  Context(const AesGcmKey& key, std::span<const uint8_t, kAesGcmNonceSize> nonce,
          std::span<const uint8_t> aad) {
    gcm_aes256_set_key(&gcm, key.data());
    gcm_aes256_set_iv(&gcm, nonce.size(), nonce.data());
    // Associated data has to be hashed before the first byte of text.
    if (!aad.empty()) gcm_aes256_update(&gcm, aad.size(), aad.data());
  }
  ~Context() { SecureWipe(&gcm, sizeof gcm); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

}  // namespace

void AesGcmSeal(const AesGcmKey& key, std::span<const uint8_t, kAesGcmNonceSize> nonce,
                std::span<const uint8_t> aad, std::span<const uint8_t> plain, uint8_t* out,
                std::span<uint8_t, kAesGcmTagSize> tag) {
  Context c(key, nonce, aad);
  if (!plain.empty()) gcm_aes256_encrypt(&c.gcm, plain.size(), out, plain.data());
  gcm_aes256_digest(&c.gcm, tag.size(), tag.data());
}

bool AesGcmOpen(const AesGcmKey& key, std::span<const uint8_t, kAesGcmNonceSize> nonce,
                std::span<const uint8_t> aad, std::span<const uint8_t> cipher,
                std::span<const uint8_t, kAesGcmTagSize> tag, uint8_t* out) {
  Context c(key, nonce, aad);
  // `out` holds unverified plain text from here until the tag comparison below.
  if (!cipher.empty()) gcm_aes256_decrypt(&c.gcm, cipher.size(), out, cipher.data());
  uint8_t expected[kAesGcmTagSize];
  gcm_aes256_digest(&c.gcm, sizeof expected, expected);
  const bool ok = memeql_sec(expected, tag.data(), sizeof expected) != 0;
  if (!ok) SecureWipe(out, cipher.size());
  return ok;
}

}  // namespace engine
