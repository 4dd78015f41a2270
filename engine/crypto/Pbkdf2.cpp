#include "engine/crypto/Pbkdf2.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {
namespace {

constexpr size_t kDigest = 20;  // SHA-1 output

void StoreBe(uint32_t w, uint8_t* p) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

// HMAC-SHA1 through OpenSSL's MAC interface. The password is keyed into one context once;
// each HMAC starts from a copy of it (EVP_MAC_init without a key goes back to the keyed
// state), so no iteration hashes the key pads again.
class HmacSha1 {
 public:
  explicit HmacSha1(std::string_view key) {
    mac_ = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    keyed_ = mac_ ? EVP_MAC_CTX_new(mac_) : nullptr;
    if (!keyed_) return;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // An empty password is a valid key of length zero: hand over a real pointer with it.
    static const unsigned char kNoKey = 0;
    const auto* k = key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data());
    ok_ = EVP_MAC_init(keyed_, k, key.size(), params) == 1;
    work_ = ok_ ? EVP_MAC_CTX_dup(keyed_) : nullptr;
    ok_ = work_ != nullptr;
  }
  ~HmacSha1() {
    EVP_MAC_CTX_free(work_);
    EVP_MAC_CTX_free(keyed_);
    EVP_MAC_free(mac_);
  }
  HmacSha1(const HmacSha1&) = delete;
  HmacSha1& operator=(const HmacSha1&) = delete;

  bool ok() const { return ok_; }

  // out = HMAC(key, msg); false when OpenSSL fails.
  bool Mac(const uint8_t* msg, size_t len, uint8_t out[kDigest]) {
    size_t outLen = 0;
    return EVP_MAC_init(work_, nullptr, 0, nullptr) == 1 && EVP_MAC_update(work_, msg, len) == 1 &&
           EVP_MAC_final(work_, out, &outLen, kDigest) == 1 && outLen == kDigest;
  }

 private:
  EVP_MAC* mac_ = nullptr;
  EVP_MAC_CTX* keyed_ = nullptr;
  EVP_MAC_CTX* work_ = nullptr;
  bool ok_ = false;
};

}  // namespace

std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt,
                                    int iterations, size_t length) {
  if (iterations < 1 || length == 0 || length > INT_MAX) return {};
  HmacSha1 mac(password);
  if (!mac.ok()) return {};
  std::vector<uint8_t> out(length);
  std::vector<uint8_t> msg(salt.begin(), salt.end());
  msg.resize(salt.size() + 4);
  size_t done = 0;
  bool ok = true;
  for (uint32_t index = 1; ok && done < length; ++index) {
    StoreBe(index, msg.data() + salt.size());
    uint8_t u[kDigest], t[kDigest];
    ok = mac.Mac(msg.data(), msg.size(), u);
    std::memcpy(t, u, kDigest);
    for (int i = 1; ok && i < iterations; ++i) {
      ok = mac.Mac(u, kDigest, u);
      for (size_t j = 0; j < kDigest; ++j) t[j] ^= u[j];
    }
    const size_t n = std::min(kDigest, length - done);
    std::memcpy(out.data() + done, t, n);
    done += n;
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
  }
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    return {};
  }
  return out;
}

}  // namespace engine
