/*
 * Exercises Rijndael with 32-byte blocks in two layers: single blocks against known vectors, then
 * CBC with PKCS #7 padding through a known answer, round trips and rejected input. Single-block
 * calls need a cipher object from Create, which reports bad key lengths, while the CBC functions
 * take key and IV on each call and return a result. EncryptRawBlocks rebuilds CBC from
 * single-block calls so the decryptor can be fed endings that proper padding would not produce.
 * When KELVO_HAVE_MCRYPT is defined, libmcrypt's output is compared as well.
 */
#include "engine/crypto/Rijndael256.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestBytes.h"

#ifdef KELVO_HAVE_MCRYPT
#include <mcrypt.h>
#endif

using namespace cryptotest;
using engine::Rijndael256;
using engine::Rijndael256CbcDecrypt;
using engine::Rijndael256CbcEncrypt;

namespace {

// One single-block case, in hex. The key may be 16, 24 or 32 bytes, but plain and cipher are 32
// bytes each, because the test passes bare pointers and the block calls get no length.
struct BlockVector {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
};

// Gladman's vectors (as in BouncyCastle's Rijndael test), NESSIE Rijndael-256-256 and
// libmcrypt's own self-test.
const BlockVector kBlockVectors[] = {
    {"gladman_key128", "2b7e151628aed2a6abf7158809cf4f3c",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {"gladman_key192", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {"gladman_key256", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    {"nessie_key80", "8000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
    {"nessie_key40", "4000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "1f00b4dd622c0b2951f25970b0ed47a65f513112daca242b5292ca314917bf94"},
    {"nessie_plain80", "0000000000000000000000000000000000000000000000000000000000000000",
     "8000000000000000000000000000000000000000000000000000000000000000",
     "159a08e46e616e6e9978502010daff922eb362e77dcaaf02eaeb7354eb8b8dba"},
    {"mcrypt_selftest", "0a0c0e10121416181a1c1e20222426282a2c2e30323436383a3c3e4042444648",
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "45af6c269326fd935edd24733cff74fc1aa358841a6cd80b79f242d983f8ff2e"},
};

// Adds nothing to the base class; it gives the parameterized test a suite name to which the
// vectors are attached.
class RijndaelBlockVectors : public ::testing::TestWithParam<BlockVector> {};

TEST_P(RijndaelBlockVectors, EncryptsAndDecryptsOneBlock) {
  const auto& v = GetParam();
  auto cipher = Rijndael256::Create(Hex(v.key));
  ASSERT_TRUE(cipher) << cipher.error();
  const auto plain = Hex(v.plain);
  std::vector<uint8_t> out(32), back(32);
  cipher->EncryptBlock(plain.data(), out.data());
  EXPECT_EQ(ToHex(out), v.cipher);
  cipher->DecryptBlock(out.data(), back.data());
  EXPECT_EQ(back, plain);
  // In place works too.
  std::vector<uint8_t> inPlace = plain;
  // EncryptRawBlocks further down passes one pointer as both input and output, so it depends on
  // this property.
  cipher->EncryptBlock(inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, out);
  cipher->DecryptBlock(inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, plain);
}

// The row name becomes part of the test name, so googletest needs each one to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(KnownAnswers, RijndaelBlockVectors, ::testing::ValuesIn(kBlockVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rijndael256, ThousandIteratedEncryptionsMatchNessie) {
  // 2 + 62 hex digits make a 32-byte key, the same as in the nessie_key80 row. Starting from a
  // zero block, the first of the thousand rounds therefore yields that row's cipher text.
  auto cipher = Rijndael256::Create(Hex("80" + std::string(62, '0')));
  ASSERT_TRUE(cipher);
  std::vector<uint8_t> block(32, 0);
  for (int i = 0; i < 1000; ++i) cipher->EncryptBlock(block.data(), block.data());
  EXPECT_EQ(ToHex(block), "16990d2f01f21a61678538bd10f1f231a1dcb8d4e73cddf6a33b5b5fa2368e14");
  for (int i = 0; i < 1000; ++i) cipher->DecryptBlock(block.data(), block.data());
  EXPECT_EQ(block, std::vector<uint8_t>(32, 0));
}

TEST(Rijndael256, RejectsKeysOfOtherLengths) {
  // The list brackets the accepted lengths closely, such as 15 and 17 around 16. 20 and 28 are key
  // sizes Rijndael itself defines, yet Create must refuse them.
  for (size_t len : {0, 1, 15, 17, 20, 23, 25, 28, 31, 33, 64}) {
    auto r = Rijndael256::Create(std::vector<uint8_t>(len, 7));
    ASSERT_FALSE(r) << len;
    EXPECT_NE(r.error().find("16, 24 or 32"), std::string::npos);
  }
}

// Produced with libmcrypt rijndael-256/cbc after PKCS #7 padding.
TEST(Rijndael256Cbc, KnownAnswerWithPkcs7Padding) {
  const auto key = Hex("6e88be8bad7eae9d9e10aa061224034fed48d03fcbad968b56006784539d5214");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  // The sentence is 43 bytes long, so 21 padding bytes of value 21 fill it up to two blocks.
  const auto plain = Bytes("The quick brown fox jumps over the lazy dog");
  const std::string expected =
      "ba147a7cbe0e056d012494e6c773a8711506783c197f51de66dde324fb7774a2"
      "8d27b1fe86ad874e6d46e7c9f2f8fa708adc8f7e119e0fd1b440fae9d92b7773";
  auto ct = Rijndael256CbcEncrypt(key, iv, plain);
  ASSERT_TRUE(ct) << ct.error();
  EXPECT_EQ(ToHex(*ct), expected);
  auto back = Rijndael256CbcDecrypt(key, iv, Hex(expected));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, plain);
}

TEST(Rijndael256Cbc, RoundTripsEveryLengthUpTo100WithEachKeySize) {
  for (size_t keySize : {16u, 24u, 32u}) {
    for (size_t len = 0; len <= 100; ++len) {
      // The offsets 1000 and 2000 keep the three seeds apart within a round; equal seeds would
      // make key, IV and plain text start with the same bytes.
      const auto key = Pseudo(keySize, static_cast<uint32_t>(len * 3 + keySize));
      const auto iv = Pseudo(32, static_cast<uint32_t>(len + 1000));
      const auto plain = Pseudo(len, static_cast<uint32_t>(len + 2000));
      auto ct = Rijndael256CbcEncrypt(key, iv, plain);
      ASSERT_TRUE(ct) << ct.error();
      // Padding adds between 1 and 32 bytes: length 31 gives one block, while length 32 gives two
      // because a full block still gains a block of padding.
      ASSERT_EQ(ct->size(), (len / 32 + 1) * 32) << "length " << len;
      auto back = Rijndael256CbcDecrypt(key, iv, *ct);
      ASSERT_TRUE(back) << "length " << len << ": " << back.error();
      EXPECT_EQ(*back, plain) << "length " << len << ", key " << keySize;
    }
  }
}

TEST(Rijndael256Cbc, ChainsBlocksThroughTheIv) {
  // The same plain block twice must not give the same cipher block twice, and another IV
  // changes every block.
  const auto key = Pseudo(32, 1);
  const std::vector<uint8_t> plain(64, 0x41);
  auto a = Rijndael256CbcEncrypt(key, Pseudo(32, 2), plain).value();
  auto b = Rijndael256CbcEncrypt(key, Pseudo(32, 3), plain).value();
  // Both blocks hold the same plain bytes, but the second is combined with the first cipher block
  // instead of the IV. Encrypting blocks independently would make them equal.
  EXPECT_NE(std::vector<uint8_t>(a.begin(), a.begin() + 32),
            std::vector<uint8_t>(a.begin() + 32, a.begin() + 64));
  // The 64 plain bytes fill two blocks, and the third consists of padding. It changes too, since
  // the difference made by the IV is carried along the chain.
  for (size_t blk = 0; blk < 3; ++blk) {
    EXPECT_NE(std::vector<uint8_t>(a.begin() + 32 * blk, a.begin() + 32 * (blk + 1)),
              std::vector<uint8_t>(b.begin() + 32 * blk, b.begin() + 32 * (blk + 1)));
  }
}

TEST(Rijndael256Cbc, RejectsBadKeyIvAndCipherLengths) {
  const auto key = Pseudo(32, 4), iv = Pseudo(32, 5);
  // "hello" pads to a single 32-byte block, so dropping or adding one byte below gives exactly 31
  // and 33 bytes.
  const auto good = Rijndael256CbcEncrypt(key, iv, Bytes("hello")).value();
  struct Case {
    const char* what;
    std::vector<uint8_t> key, iv, data;
    const char* errorPart;
  };
  // Each row spoils one argument and leaves the others valid, so the error can be traced to that
  // argument. Empty data is refused although 0 divides by 32, because padded cipher text has at
  // least one block.
  const Case cases[] = {
      {"key 31", Pseudo(31, 1), iv, good, "key"},
      {"key 0", {}, iv, good, "key"},
      {"iv 16", key, Pseudo(16, 1), good, "IV"},
      {"iv 33", key, Pseudo(33, 1), good, "IV"},
      {"iv 0", key, {}, good, "IV"},
      {"empty", key, iv, {}, "whole number"},
      {"31 bytes", key, iv, std::vector<uint8_t>(good.begin(), good.end() - 1), "whole number"},
      {"33 bytes", key, iv, [&] { auto v = good; v.push_back(0); return v; }(), "whole number"},
  };
  for (const auto& c : cases) {
    auto r = Rijndael256CbcDecrypt(c.key, c.iv, c.data);
    ASSERT_FALSE(r) << c.what;
    EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << c.what << ": " << r.error();
  }
  EXPECT_FALSE(Rijndael256CbcEncrypt(Pseudo(20, 1), iv, Bytes("x")));
  EXPECT_FALSE(Rijndael256CbcEncrypt(key, Pseudo(31, 1), Bytes("x")));
}

// Builds cipher text whose last decrypted block is exactly `lastBlock` (no padding added), so
// the padding check can be fed any ending.
std::vector<uint8_t> EncryptRawBlocks(const std::vector<uint8_t>& key,
                                      const std::vector<uint8_t>& iv,
                                      std::vector<uint8_t> blocks) {
  // The key must have an accepted length, as value() aborts on a failed result.
  auto cipher = Rijndael256::Create(key).value();
  std::vector<uint8_t> prev = iv;
  // The blocks argument must be a multiple of 32 bytes long and the IV must hold 32 bytes; neither
  // is checked here, and the loop indexes whole blocks.
  for (size_t off = 0; off < blocks.size(); off += 32) {
    for (size_t i = 0; i < 32; ++i) blocks[off + i] ^= prev[i];
    cipher.EncryptBlock(&blocks[off], &blocks[off]);
    // The copy has to follow the encryption: the next block is combined with this block's cipher
    // text, not with its plain bytes.
    prev.assign(blocks.begin() + off, blocks.begin() + off + 32);
  }
  return blocks;
}

TEST(Rijndael256Cbc, ChecksPkcs7Padding) {
  const auto key = Pseudo(32, 6), iv = Pseudo(32, 7);
  // Starts from the same 32 pseudo-random bytes each time and overwrites the listed positions, so
  // a case spells out just the ending that matters.
  auto block = [](std::initializer_list<std::pair<size_t, uint8_t>> tail) {
    std::vector<uint8_t> b = Pseudo(32, 8);
    for (auto [pos, val] : tail) b[pos] = val;
    return b;
  };
  // The last field counts the bytes of the final block that remain once padding is removed: an
  // ending of 3, 3, 3 leaves 29.
  struct Case {
    const char* what;
    std::vector<uint8_t> last;
    int expectSize;  // -1: must fail
  };
  std::vector<uint8_t> full32(32, 32);
  std::vector<uint8_t> wrongInFull(32, 32);
  wrongInFull[0] = 31;
  const Case cases[] = {
      {"pad 1", block({{31, 1}}), 31},
      {"pad 3", block({{29, 3}, {30, 3}, {31, 3}}), 29},
      {"pad 32, whole block", full32, 0},
      {"pad 0", block({{31, 0}}), -1},
      {"pad 33", block({{31, 33}}), -1},
      {"pad 255", block({{31, 255}}), -1},
      {"pad 3, one byte wrong", block({{29, 4}, {30, 3}, {31, 3}}), -1},
      {"pad 3, first pad byte wrong", block({{29, 2}, {30, 3}, {31, 3}}), -1},
      {"pad 32, first byte wrong", wrongInFull, -1},
  };
  for (const auto& c : cases) {
    // A block in front of the tested one shows that stripping stays within the last block: "pad
    // 32, whole block" must return exactly these 32 bytes.
    std::vector<uint8_t> twoBlocks = Pseudo(32, 9);
    twoBlocks.insert(twoBlocks.end(), c.last.begin(), c.last.end());
    auto r = Rijndael256CbcDecrypt(key, iv, EncryptRawBlocks(key, iv, twoBlocks));
    if (c.expectSize < 0) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_NE(r.error().find("padding"), std::string::npos) << c.what;
    } else {
      ASSERT_TRUE(r) << c.what << ": " << r.error();
      EXPECT_EQ(r->size(), 32u + static_cast<size_t>(c.expectSize)) << c.what;
      EXPECT_TRUE(std::equal(r->begin(), r->end(), twoBlocks.begin())) << c.what;
    }
  }
}

TEST(Rijndael256Cbc, WrongKeyIsAnErrorNotGarbage) {
  const auto key = Pseudo(32, 10), iv = Pseudo(32, 11);
  // Ten cipher texts with a wrong key: the padding check rejects each (these fixed inputs
  // were picked so none happens to end in a valid pad by chance).
  int rejected = 0;
  for (uint32_t seed = 0; seed < 10; ++seed) {
    const auto ct = Rijndael256CbcEncrypt(key, iv, Pseudo(50, seed)).value();
    // CBC has no check of its own on the key, so the rejection rests on the padding. A random last
    // byte is 1, which is a valid pad, about once in 256 times, so changing a seed or length here
    // can alter the count.
    auto r = Rijndael256CbcDecrypt(Pseudo(32, 100 + seed), iv, ct);
    if (!r) ++rejected;
  }
  EXPECT_EQ(rejected, 10);
}

#ifdef KELVO_HAVE_MCRYPT
// libmcrypt, an independent implementation, must agree on random keys, IVs and lengths.
TEST(Rijndael256Cbc, AgreesWithLibmcrypt) {
  for (size_t keySize : {16u, 24u, 32u}) {
    for (uint32_t seed = 0; seed < 20; ++seed) {
      // Gives lengths from 0 to 299 that fall unevenly on the block size; seed 9, for instance,
      // gives 333 % 300 = 33.
      const size_t len = seed * 37 % 300;
      auto key = Pseudo(keySize, seed + 1);
      auto iv = Pseudo(32, seed + 2);
      const auto plain = Pseudo(len, seed + 3);
      const auto ours = Rijndael256CbcEncrypt(key, iv, plain).value();

      std::vector<uint8_t> padded = plain;
      // libmcrypt expects whole blocks in CBC mode and adds no PKCS #7 padding, so it is added by
      // hand: length 33 gets 31 bytes, and length 0 gets a full 32.
      const size_t pad = 32 - len % 32;
      padded.insert(padded.end(), pad, static_cast<uint8_t>(pad));
      MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr,
                                     const_cast<char*>("cbc"), nullptr);
      ASSERT_NE(td, nullptr);
      ASSERT_EQ(mcrypt_generic_init(td, key.data(), static_cast<int>(key.size()), iv.data()), 0);
      // Encrypts in place, so from here on padded holds libmcrypt's cipher text, ready for the
      // comparison below.
      ASSERT_EQ(mcrypt_generic(td, padded.data(), static_cast<int>(padded.size())), 0);
      mcrypt_generic_deinit(td);
      mcrypt_module_close(td);
      EXPECT_EQ(ToHex(ours), ToHex(padded)) << "key " << keySize << " length " << len;
    }
  }
}
#endif

}  // namespace
