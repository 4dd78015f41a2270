// PBKDF2-HMAC-SHA1 on SHA-1's block function. Every iteration hashes one 20-byte message under
// the same key, which is two SHA-1 blocks: the inner hash goes on from the state after the
// key's inner pad, the outer from the state after its outer pad. Both states are computed once;
// each iteration copies them and runs the block function on a block whose padding and length
// never change. Through a general HMAC interface the same work costs about three times as much
// (its per-call set-up and finishing outweigh the two blocks themselves).
//
// The block function is nettle's sha1_compress, which picks the processor's SHA extension
// where it has one.
#include "engine/crypto/Pbkdf2.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/crypto/Wipe.h"

namespace engine {
namespace {

constexpr size_t kDigest = 20;  // SHA-1 output
constexpr size_t kBlock = 64;   // SHA-1 block

void StoreBe(uint32_t w, uint8_t* p) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

// The chaining value of a SHA-1 state, big-endian, as a digest.
void StoreState(const uint32_t state[5], uint8_t out[kDigest]) {
  for (int i = 0; i < 5; ++i) StoreBe(state[i], out + 4 * i);
}

// HMAC-SHA1 under one key, with the states after the key's pads kept.
class HmacSha1 {
 public:
  explicit HmacSha1(std::string_view password) {
    uint8_t key[kBlock] = {};
    // A key longer than a block is hashed first (RFC 2104).
    if (password.size() > kBlock) {
      sha1_ctx c;
      sha1_init(&c);
      sha1_update(&c, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
      sha1_digest(&c, kDigest, key);
      SecureWipe(&c, sizeof c);
    } else if (!password.empty())
      std::memcpy(key, password.data(), password.size());
    uint8_t pad[kBlock];
    for (size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x36;
    sha1_init(&inner_);
    sha1_update(&inner_, kBlock, pad);
    for (size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x5c;
    sha1_init(&outer_);
    sha1_update(&outer_, kBlock, pad);
    SecureWipe(key, sizeof key);
    SecureWipe(pad, sizeof pad);
    // The one block of a 20-byte message that follows a whole block: the message, the end
    // marker, zeros and the length in bits of both blocks.
    std::memset(block_, 0, sizeof block_);
    block_[kDigest] = 0x80;
    constexpr uint32_t bits = (kBlock + kDigest) * 8;
    block_[kBlock - 2] = static_cast<uint8_t>(bits >> 8);
    block_[kBlock - 1] = static_cast<uint8_t>(bits);
  }
  ~HmacSha1() {
    SecureWipe(&inner_, sizeof inner_);
    SecureWipe(&outer_, sizeof outer_);
    SecureWipe(block_, sizeof block_);
  }
  HmacSha1(const HmacSha1&) = delete;
  HmacSha1& operator=(const HmacSha1&) = delete;

  // out = HMAC(key, msg), any message.
  void Mac(const uint8_t* msg, size_t len, uint8_t out[kDigest]) {
    sha1_ctx c = inner_;
    sha1_update(&c, len, msg);
    sha1_digest(&c, kDigest, out);
    c = outer_;
    sha1_update(&c, kDigest, out);
    sha1_digest(&c, kDigest, out);
    SecureWipe(&c, sizeof c);
  }

  // u = HMAC(key, u) for a 20-byte u: one block for each hash. (The states after the pads
  // have taken exactly one block, so nothing waits in their buffers.)
  void MacDigest(uint8_t u[kDigest]) {
    std::memcpy(block_, u, kDigest);
    uint32_t state[5];
    std::memcpy(state, inner_.state, sizeof state);
    nettle_sha1_compress(state, block_);
    StoreState(state, block_);
    std::memcpy(state, outer_.state, sizeof state);
    nettle_sha1_compress(state, block_);
    StoreState(state, u);
  }

 private:
  sha1_ctx inner_, outer_;
  uint8_t block_[kBlock];
};

}  // namespace

std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt,
                                    int iterations, size_t length) {
  if (iterations < 1 || length == 0 || length > INT_MAX) return {};
  HmacSha1 mac(password);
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
      mac.MacDigest(u);
      for (size_t j = 0; j < kDigest; ++j) t[j] ^= u[j];
    }
    const size_t n = std::min(kDigest, length - done);
    std::memcpy(out.data() + done, t, n);
    done += n;
    SecureWipe(u, sizeof u);
    SecureWipe(t, sizeof t);
  }
  return out;
}

}  // namespace engine
