/*
 * Compares the MD5, SHA-256 and PBKDF2-HMAC-SHA1 functions with published answers, and the key
 * derivation also with OpenSSL over a grid of input sizes. Digests and keys are compared as
 * lower-case hex text, so a mismatch prints readably. The remaining tests pin down behaviour at
 * the edges: zero bytes inside the input, empty passwords and salts, counts below one, and keys
 * longer than one hash output.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "TestBytes.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/Pbkdf2.h"
#include "engine/crypto/Sha256.h"

using namespace cryptotest;

namespace {

TEST(Md5, Rfc1321Suite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(engine::Md5Hex(in), out) << '"' << in << '"';
}

TEST(Md5, HashesEmbeddedZeroBytes) {
  // The explicit length 3 keeps the zero byte and the "b" in the view; built from the literal
  // alone, it would end after "a". A hash that stopped at the zero would return the digest of "a",
  // which the second check rules out.
  EXPECT_EQ(engine::Md5Hex(std::string_view("a\0b", 3)).size(), 32u);
  EXPECT_NE(engine::Md5Hex(std::string_view("a\0b", 3)), engine::Md5Hex("a"));
}

TEST(Sha256, Fips180Vectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The message gives the input's size instead of its text because one input is a million
  // characters long.
  for (const auto& [in, out] : cases) EXPECT_EQ(engine::Sha256Hex(in), out) << in.size() << " bytes";
}

// One known answer. The length counts key bytes, so the expected hex has twice as many digits, and
// it must be lower case because the comparison is on exact text.
struct KdfVector {
  const char* password;
  const char* salt;
  int iterations;
  size_t length;
  const char* key;
};

TEST(Pbkdf2HmacSha1, PublishedVectors) {
  const KdfVector cases[] = {
      // RFC 6070
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      // RFC 3962 appendix B
      {"password", "ATHENA.MIT.EDUraeburn", 1, 32,
       "cdedb5281bb2f801565a1122b25635150ad1f7a04bb9f3a333ecc0e2e1f70837"},
      {"password", "ATHENA.MIT.EDUraeburn", 1200, 32,
       "5c08eb61fdf71e4e4ec3cf6ba1f5512ba7e52ddbc5e5142f708a31e2e62b1e13"},
      // The key of the cipher's CBC known answer.
      {"password", "salt", 1000, 32,
       "6e88be8bad7eae9d9e10aa061224034fed48d03fcbad968b56006784539d5214"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(engine::Pbkdf2HmacSha1(c.password, Bytes(c.salt), c.iterations, c.length)), c.key)
        << c.salt << " c=" << c.iterations;
  }
}

TEST(Pbkdf2HmacSha1, EmptyInputsAndDegenerateCounts) {
  // Empty password and salt are legal inputs and give a full-length key.
  EXPECT_EQ(engine::Pbkdf2HmacSha1("", {}, 1000, 32).size(), 32u);
  EXPECT_NE(engine::Pbkdf2HmacSha1("", Bytes("salt"), 10, 32),
            engine::Pbkdf2HmacSha1("x", Bytes("salt"), 10, 32));
  // A count below one or a zero length derives nothing.
  EXPECT_TRUE(engine::Pbkdf2HmacSha1("password", Bytes("salt"), 0, 32).empty());
  EXPECT_TRUE(engine::Pbkdf2HmacSha1("password", Bytes("salt"), -5, 32).empty());
  EXPECT_TRUE(engine::Pbkdf2HmacSha1("password", Bytes("salt"), 1, 0).empty());
  // Output longer than one SHA-1 block continues the same stream.
  const auto k20 = engine::Pbkdf2HmacSha1("password", Bytes("salt"), 2, 20);
  // 45 bytes need three SHA-1 outputs of 20 bytes, the last cut to 5. PBKDF2 computes each block
  // from its own index, so asking for more bytes must leave the first 20 unchanged.
  const auto k45 = engine::Pbkdf2HmacSha1("password", Bytes("salt"), 2, 45);
  // The size has to be settled first, since std::equal reads as many bytes from k45 as k20 holds.
  ASSERT_EQ(k45.size(), 45u);
  EXPECT_TRUE(std::equal(k20.begin(), k20.end(), k45.begin()));
}

// Our PBKDF2 precomputes the HMAC pad states; OpenSSL's own PBKDF2 is the reference, across
// passwords around the 64-byte HMAC block (longer ones are hashed first) and output lengths
// that end inside a SHA-1 block.
TEST(Pbkdf2HmacSha1, AgreesWithOpenSsl) {
  for (size_t pwLen : {0u, 1u, 18u, 63u, 64u, 65u, 200u}) {
    for (size_t saltLen : {0u, 8u, 32u, 100u}) {
      for (int iterations : {1, 2, 7, 1000}) {
        // Spreads the key length over 1 to 70 bytes, so it is not tied to multiples of 20. For
        // example, password 200, salt 100 and 1000 iterations give 1 + 1300 % 70 = 41 bytes, two
        // full SHA-1 blocks and one byte.
        const size_t length = 1 + (pwLen + saltLen + static_cast<size_t>(iterations)) % 70;
        const auto pwBytes = Pseudo(pwLen, static_cast<uint32_t>(pwLen + 1));
        // The password is built from an iterator range and later passed with its size, so zero
        // bytes among the pseudo-random ones stay part of it.
        const std::string pw(pwBytes.begin(), pwBytes.end());
        const auto salt = Pseudo(saltLen, static_cast<uint32_t>(saltLen + 7));
        std::vector<uint8_t> expected(length);
        // An empty vector's data() may be null, so OpenSSL gets the address of this byte together
        // with length 0; the byte itself does not enter the derivation.
        static const unsigned char kEmpty[1] = {0};
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(pw.empty() ? reinterpret_cast<const char*>(kEmpty) : pw.data(),
                                         static_cast<int>(pw.size()), salt.empty() ? kEmpty : salt.data(),
                                         static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                                         expected.data()),
                  1);
        EXPECT_EQ(ToHex(engine::Pbkdf2HmacSha1(pw, salt, iterations, length)), ToHex(expected))
            << "password " << pwLen << " salt " << saltLen << " c=" << iterations << " dkLen " << length;
      }
    }
  }
}

}  // namespace
