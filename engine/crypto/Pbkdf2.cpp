#include "engine/crypto/Pbkdf2.h"

// The low-level SHA-1 calls are deprecated in OpenSSL 3 but remain the fast path: the
// high-level HMAC API re-initialises a context for each of the thousands of iterations.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {
namespace {

constexpr size_t kBlock = 64;   // SHA-1 input block
constexpr size_t kDigest = 20;  // SHA-1 output

void StoreBe(uint32_t w, uint8_t* p) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

void StoreState(const SHA_CTX& c, uint8_t* out) {
  StoreBe(c.h0, out);
  StoreBe(c.h1, out + 4);
  StoreBe(c.h2, out + 8);
  StoreBe(c.h3, out + 12);
  StoreBe(c.h4, out + 16);
}

// HMAC-SHA1 with the key's inner and outer pad states computed once, so each PBKDF2
// iteration costs exactly two SHA-1 block compressions (a 20-byte message after a 64-byte
// pad always fits one final block).
class FastHmacSha1 {
 public:
  explicit FastHmacSha1(std::string_view key) {
    uint8_t k[kBlock] = {};
    if (key.size() > kBlock) {
      SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), k);
    } else if (!key.empty()) {
      std::memcpy(k, key.data(), key.size());
    }
    uint8_t pad[kBlock];
    for (size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x36;
    SHA1_Init(&inner_);
    SHA1_Update(&inner_, pad, kBlock);
    for (size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x5c;
    SHA1_Init(&outer_);
    SHA1_Update(&outer_, pad, kBlock);
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(pad, sizeof pad);
  }
  ~FastHmacSha1() {
    OPENSSL_cleanse(&inner_, sizeof inner_);
    OPENSSL_cleanse(&outer_, sizeof outer_);
  }

  // HMAC of an arbitrary message (the first iteration: salt plus block index).
  void Mac(const uint8_t* msg, size_t len, uint8_t out[kDigest]) const {
    SHA_CTX c = inner_;
    SHA1_Update(&c, msg, len);
    uint8_t innerDigest[kDigest];
    SHA1_Final(innerDigest, &c);
    c = outer_;
    SHA1_Update(&c, innerDigest, kDigest);
    SHA1_Final(out, &c);
  }

  // HMAC of a 20-byte message, in place.
  void Mac20(uint8_t u[kDigest]) const {
    // One padded block: message, 0x80, zeros, bit length of pad block + message.
    uint8_t block[kBlock] = {};
    block[kDigest] = 0x80;
    constexpr uint32_t kBits = (kBlock + kDigest) * 8;
    StoreBe(kBits, block + kBlock - 4);

    std::memcpy(block, u, kDigest);
    SHA_CTX c = inner_;
    SHA1_Transform(&c, block);
    StoreState(c, block);
    c = outer_;
    SHA1_Transform(&c, block);
    StoreState(c, u);
  }

 private:
  SHA_CTX inner_{};
  SHA_CTX outer_{};
};

}  // namespace

std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt,
                                    int iterations, size_t length) {
  if (iterations < 1 || length == 0 || length > INT_MAX) return {};
  const FastHmacSha1 mac(password);
  std::vector<uint8_t> out(length);
  std::vector<uint8_t> msg(salt.begin(), salt.end());
  msg.resize(salt.size() + 4);
  size_t done = 0;
  for (uint32_t index = 1; done < length; ++index) {
    StoreBe(index, msg.data() + salt.size());
    uint8_t u[kDigest], t[kDigest];
    mac.Mac(msg.data(), msg.size(), u);
    std::memcpy(t, u, kDigest);
    for (int i = 1; i < iterations; ++i) {
      mac.Mac20(u);
      for (size_t j = 0; j < kDigest; ++j) t[j] ^= u[j];
    }
    const size_t n = std::min(kDigest, length - done);
    std::memcpy(out.data() + done, t, n);
    done += n;
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
  }
  return out;
}

}  // namespace engine
