/*
 * Checks the engine's AES-256-GCM sealing and opening in three ways: against fixed published
 * cases, against OpenSSL over a grid of lengths, and by altering one input at a time. Seal wraps
 * the raw-pointer interface so that tests can work with vectors, and Hex, ToHex and Pseudo convert
 * or supply the test bytes. Opening is checked both for recovering the plain text and for what it
 * leaves in the output buffer on refusal.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "TestBytes.h"
#include "engine/crypto/AesGcm.h"

using namespace cryptotest;

namespace {

// The input must not be longer than the key, because std::copy does not check the room in the
// destination. A shorter input would leave the remaining bytes zero.
engine::AesGcmKey KeyFrom(const std::vector<uint8_t>& bytes) {
  engine::AesGcmKey key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

struct Sealed {
  std::vector<uint8_t> cipher;
  std::array<uint8_t, engine::kAesGcmTagSize> tag{};
};

// The cipher text is as long as the plain text and is written through a bare pointer, so the
// buffer is sized beforehand. The nonce must be exactly kAesGcmNonceSize bytes: building a
// fixed-size span from any other length is undefined behaviour.
Sealed Seal(const engine::AesGcmKey& key, const std::vector<uint8_t>& nonce, const std::vector<uint8_t>& aad,
            const std::vector<uint8_t>& plain) {
  Sealed s;
  s.cipher.resize(plain.size());
  engine::AesGcmSeal(key, std::span<const uint8_t, engine::kAesGcmNonceSize>(nonce.data(), nonce.size()), aad,
                     plain, s.cipher.data(), s.tag);
  return s;
}

// The published AES-256 cases of the GCM submission (McGrew and Viega), 96-bit nonces.
TEST(AesGcm, PublishedVectors) {
  // Every member is hexadecimal text. The results are compared as text too, so cipher and tag must
  // be written in the form ToHex produces.
  struct Case {
    const char *key, *nonce, *aad, *plain, *cipher, *tag;
  };
  const Case cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
       "530f8afbc74536b9a963b4f1c4cb738b"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
       "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", "",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525"
       "b16aedf5aa0de657ba637b391aafd255",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838"
       "c5f61e6393ba7a0abcc9f662898015ad",
       "b094dac5d93471bdec1a502270e3cc6c"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
       "feedfacedeadbeeffeedfacedeadbeefabaddad2",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525"
       "b16aedf5aa0de657ba637b39",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838"
       "c5f61e6393ba7a0abcc9f662",
       "76fc6ece0f4e1768cddf8853bb2d551b"},
  };
  for (const auto& c : cases) {
    const auto key = KeyFrom(Hex(c.key));
    const auto nonce = Hex(c.nonce), aad = Hex(c.aad), plain = Hex(c.plain);
    const Sealed s = Seal(key, nonce, aad, plain);
    EXPECT_EQ(ToHex(s.cipher), c.cipher) << c.key << " / " << c.plain;
    EXPECT_EQ(ToHex({s.tag.begin(), s.tag.end()}), c.tag) << c.key << " / " << c.plain;

    std::vector<uint8_t> back(s.cipher.size());
    // Stops the test on refusal, as comparing the buffer means something only after a successful
    // opening.
    ASSERT_TRUE(engine::AesGcmOpen(key, std::span<const uint8_t, 12>(nonce.data(), 12), aad, s.cipher, s.tag,
                                   back.data()));
    EXPECT_EQ(back, plain);
  }
}

// OpenSSL's AES-256-GCM is the reference across lengths that end inside a block and with and
// without associated data.
TEST(AesGcm, AgreesWithOpenSsl) {
  // The lengths lie around the 16-byte block: 15, 16 and 17 fall just short of one, fill it and
  // run past it, while 33 bytes of associated data are two blocks and one byte.
  for (size_t aadLen : {0u, 5u, 16u, 33u}) {
    for (size_t len : {0u, 1u, 15u, 16u, 17u, 64u, 1000u}) {
      const auto key = KeyFrom(Pseudo(32, static_cast<uint32_t>(len)));
      const auto nonce = Pseudo(12, static_cast<uint32_t>(aadLen + 3));
      const auto aad = Pseudo(aadLen, 11), plain = Pseudo(len, 13);
      const Sealed s = Seal(key, nonce, aad, plain);

      // One byte longer than needed, so data() points to real storage even when len is 0; the
      // surplus is cut off before the comparison.
      std::vector<uint8_t> expected(len + 1);
      uint8_t tag[16];
      int n = 0;
      EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
      ASSERT_TRUE(ctx);
      ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()), 1);
      // A null output pointer tells OpenSSL that the input is associated data, which has to be
      // passed in before any plain text. Empty parts are skipped, as an empty vector's data() may
      // be null.
      if (aadLen) {
        ASSERT_EQ(EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aadLen)), 1);
      }
      if (len) {
        ASSERT_EQ(EVP_EncryptUpdate(ctx, expected.data(), &n, plain.data(), static_cast<int>(len)), 1);
      }
      ASSERT_EQ(EVP_EncryptFinal_ex(ctx, expected.data() + len, &n), 1);
      // The tag can be read only once EVP_EncryptFinal_ex has completed the encryption.
      ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag), 1);
      EVP_CIPHER_CTX_free(ctx);
      expected.resize(len);

      EXPECT_EQ(ToHex(s.cipher), ToHex(expected)) << "aad " << aadLen << " plain " << len;
      EXPECT_EQ(ToHex({s.tag.begin(), s.tag.end()}), ToHex({tag, tag + 16})) << "aad " << aadLen << " plain " << len;
    }
  }
}

// Any change to the key, nonce, associated data, cipher text or tag is refused, and what was
// deciphered before the check is not left behind.
TEST(AesGcm, RefusesEveryAlteration) {
  const auto key = KeyFrom(Pseudo(32, 1));
  const auto nonce = Pseudo(12, 2), aad = Pseudo(5, 3), plain = Pseudo(40, 4);
  const Sealed s = Seal(key, nonce, aad, plain);
  // kNone is the control: with nothing altered the opening must succeed, so the refusals cannot
  // come from the set-up itself.
  enum What { kKey, kNonce, kAad, kCipher, kTag, kNone };
  for (What what : {kKey, kNonce, kAad, kCipher, kTag, kNone}) {
    auto k = key;
    auto n = nonce, a = aad, c = s.cipher;
    auto t = s.tag;
    // One bit is flipped in a fresh copy each time. Key, associated data and tag are hit in their
    // last byte, which a comparison or loop that ends too early would miss; byte 20 of the cipher
    // text lies in its second block.
    switch (what) {
      case kKey: k[31] ^= 1; break;
      case kNonce: n[0] ^= 0x80; break;
      case kAad: a[4] ^= 1; break;
      case kCipher: c[20] ^= 0x10; break;
      case kTag: t[15] ^= 1; break;
      case kNone: break;
    }
    // Filled with a value other than zero, so the zeros expected after a refusal must have been
    // written by AesGcmOpen and were not there from the start.
    std::vector<uint8_t> out(c.size(), 0xAA);
    const bool ok = engine::AesGcmOpen(k, std::span<const uint8_t, 12>(n.data(), 12), a, c, t, out.data());
    EXPECT_EQ(ok, what == kNone) << "altered part " << what;
    if (ok) {
      EXPECT_EQ(out, plain);
    } else {
      EXPECT_EQ(out, std::vector<uint8_t>(c.size(), 0)) << "altered part " << what;
    }
  }
}

}  // namespace
