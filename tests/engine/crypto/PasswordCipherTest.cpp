#include "engine/crypto/PasswordCipher.h"

#include <gtest/gtest.h>

#include "TestBytes.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Pbkdf2.h"
#include "engine/crypto/Rijndael256.h"

using namespace cryptotest;

namespace {

const char kPassword[] = "Kx7-course-pass-18";  // 18 printable characters, like the real one

TEST(PasswordCipher, BlobIsSaltThenIvThenCbcUnderThePbkdf2Key) {
  const auto salt = Pseudo(32, 1), iv = Pseudo(32, 2);
  const auto plain = Bytes("course record stream");
  auto blob = engine::PasswordEncryptWith(kPassword, salt, iv, plain);
  ASSERT_TRUE(blob) << blob.error();

  const auto key = engine::Pbkdf2HmacSha1(kPassword, salt, 1000, 32);
  auto expected = salt;
  expected.insert(expected.end(), iv.begin(), iv.end());
  const auto ct = engine::Rijndael256CbcEncrypt(key, iv, plain).value();
  expected.insert(expected.end(), ct.begin(), ct.end());
  EXPECT_EQ(*blob, expected);
  EXPECT_EQ(engine::PasswordDecrypt(kPassword, *blob).value(), plain);
}

TEST(PasswordCipher, RoundTripsAndDrawsFreshSaltAndIv) {
  for (size_t len : {0u, 1u, 31u, 32u, 33u, 2048u}) {
    const auto plain = Pseudo(len, static_cast<uint32_t>(len));
    const auto a = engine::PasswordEncrypt(kPassword, plain);
    const auto b = engine::PasswordEncrypt(kPassword, plain);
    EXPECT_EQ(a.size(), 64 + (len / 32 + 1) * 32);
    EXPECT_NE(std::vector<uint8_t>(a.begin(), a.begin() + 32), std::vector<uint8_t>(b.begin(), b.begin() + 32));
    EXPECT_NE(std::vector<uint8_t>(a.begin() + 32, a.begin() + 64),
              std::vector<uint8_t>(b.begin() + 32, b.begin() + 64));
    EXPECT_EQ(engine::PasswordDecrypt(kPassword, a).value(), plain);
    EXPECT_EQ(engine::PasswordDecrypt(kPassword, b).value(), plain);
  }
}

TEST(PasswordCipher, ProcessSaltKeepsTheSaltDrawsFreshIvsAndReadsLikeAnyBlob) {
  // One salt per password for the process, a fresh IV every time: the blob is the usual
  // salt | iv | CBC under the PBKDF2 key of that salt, so PasswordDecrypt and a key derived by
  // hand both read it; another password gets a salt of its own.
  const auto plain = Pseudo(100, 9);
  const auto a = engine::PasswordEncryptProcessSalt(kPassword, plain);
  const auto b = engine::PasswordEncryptProcessSalt(kPassword, plain);
  const auto other = engine::PasswordEncryptProcessSalt("another password", plain);
  const std::vector<uint8_t> saltA(a.begin(), a.begin() + 32), saltB(b.begin(), b.begin() + 32);
  EXPECT_EQ(saltA, saltB);
  EXPECT_NE(std::vector<uint8_t>(other.begin(), other.begin() + 32), saltA);
  EXPECT_NE(std::vector<uint8_t>(a.begin() + 32, a.begin() + 64), std::vector<uint8_t>(b.begin() + 32, b.begin() + 64));
  EXPECT_NE(a, b);
  for (const auto* blob : {&a, &b}) {
    EXPECT_EQ(engine::PasswordDecrypt(kPassword, *blob).value(), plain);
    const auto key = engine::Pbkdf2HmacSha1(kPassword, saltA, 1000, 32);
    const std::vector<uint8_t> iv(blob->begin() + 32, blob->begin() + 64), ct(blob->begin() + 64, blob->end());
    EXPECT_EQ(engine::Rijndael256CbcDecrypt(key, iv, ct).value(), plain);
  }
  EXPECT_EQ(engine::PasswordDecrypt("another password", other).value(), plain);
  const auto line = engine::PasswordEncryptProcessSaltToBase64(kPassword, plain);
  EXPECT_EQ(engine::PasswordDecryptFromBase64(kPassword, line).value(), plain);
}

TEST(PasswordCipher, Base64LineRoundTrip) {
  const std::string line = engine::PasswordEncryptToBase64(kPassword, std::string_view("hole 1"));
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(engine::PasswordDecryptFromBase64(kPassword, line).value(), Bytes("hole 1"));
  // Non-ASCII passwords are taken as their UTF-8 bytes.
  const std::string pw = "p\xc3\xa4ssw\xc3\xb6rd";
  EXPECT_EQ(engine::PasswordDecryptFromBase64(pw, engine::PasswordEncryptToBase64(pw, std::string_view("x")))
                .value(),
            Bytes("x"));
}

TEST(PasswordCipher, WrongPasswordFails) {
  // Fixed salt and IV so the outcome is reproducible (a wrong key ends in valid padding only
  // by rare chance).
  auto blob = engine::PasswordEncryptWith(kPassword, Pseudo(32, 3), Pseudo(32, 4), Bytes("secret")).value();
  for (const char* wrong : {"Kx7-course-pass-19", "", "kx7-course-pass-18"}) {
    auto r = engine::PasswordDecrypt(wrong, blob);
    ASSERT_FALSE(r) << wrong;
    EXPECT_NE(r.error().find("padding"), std::string::npos);
  }
}

TEST(PasswordCipher, RejectsShortOrRaggedBlobs) {
  const auto blob = engine::PasswordEncrypt(kPassword, Bytes("forty bytes of plain text, more or less"));
  ASSERT_EQ(blob.size(), 128u);
  for (size_t size : {0u, 1u, 32u, 63u, 64u, 95u, 97u, 127u, 129u}) {
    std::vector<uint8_t> cut(blob.begin(), blob.begin() + std::min(size, blob.size()));
    cut.resize(size, 0);
    auto r = engine::PasswordDecrypt(kPassword, cut);
    EXPECT_FALSE(r) << size;
  }
  // A whole block dropped from the end leaves valid-looking length but bad padding.
  EXPECT_FALSE(engine::PasswordDecrypt(kPassword, std::vector<uint8_t>(blob.begin(), blob.begin() + 96)));
}

TEST(PasswordCipher, DamagedDataIsDetectedInTheLastBlock) {
  auto blob = engine::PasswordEncryptWith(kPassword, Pseudo(32, 5), Pseudo(32, 6), Pseudo(40, 7)).value();
  // Flipping a byte of the next-to-last cipher block flips the same byte of the last plain block,
  // here a padding byte.
  blob[blob.size() - 33] ^= 0x01;
  EXPECT_FALSE(engine::PasswordDecrypt(kPassword, blob));
}

TEST(PasswordCipher, Base64FailuresPassThrough) {
  EXPECT_FALSE(engine::PasswordDecryptFromBase64(kPassword, ""));
  EXPECT_FALSE(engine::PasswordDecryptFromBase64(kPassword, "not base64!"));
  const std::string line = engine::PasswordEncryptToBase64(kPassword, std::string_view("abc"));
  EXPECT_FALSE(engine::PasswordDecryptFromBase64(kPassword, line.substr(0, line.size() - 4)));
  EXPECT_FALSE(engine::PasswordDecryptFromBase64(kPassword, line + "\n"));
}

TEST(PasswordCipher, EncryptWithChecksSaltAndIvSizes) {
  EXPECT_FALSE(engine::PasswordEncryptWith(kPassword, Pseudo(31, 1), Pseudo(32, 1), Bytes("x")));
  EXPECT_FALSE(engine::PasswordEncryptWith(kPassword, Pseudo(32, 1), Pseudo(16, 1), Bytes("x")));
}

// Arbitrary bytes of every length never read out of bounds (run under AddressSanitizer); the
// rare blob that happens to end in valid padding decodes to at most its cipher text.
TEST(PasswordCipher, ArbitraryBlobsNeverMisbehave) {
  for (size_t len = 0; len <= 200; ++len) {
    const auto blob = Pseudo(len, static_cast<uint32_t>(len * 31));
    auto r = engine::PasswordDecrypt(kPassword, blob);
    if (r) {
      EXPECT_LT(r->size(), len - 64) << len;
    }
    auto text = engine::PasswordDecryptFromBase64(kPassword, std::string(blob.begin(), blob.end()));
    if (text) {
      EXPECT_LT(text->size(), len) << len;
    }
  }
}

}  // namespace
