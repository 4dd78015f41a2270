/*
 * Runs the Base64 and hex codecs in both directions over published vectors, generated data and
 * malformed text. Decoding hands back a result that is either bytes or an error, so an ASSERT on
 * it comes before each dereference with *. Expected bytes come from the cryptotest helpers, whose
 * Hex function itself decodes through engine::HexDecode.
 */
#include "engine/crypto/Base64.h"

#include <gtest/gtest.h>

#include "TestBytes.h"
#include "engine/crypto/Hex.h"

using namespace cryptotest;

namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(engine::Base64Encode(std::string_view(plain)), text);
    auto back = engine::Base64Decode(text);
    ASSERT_TRUE(back) << text << ": " << back.error();
    EXPECT_EQ(*back, Bytes(plain));
  }
}

TEST(Base64, UsesTheStandardAlphabetForEverySextet) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  const std::string text = engine::Base64Encode(all);
  // Twelve characters cover the first nine bytes, 00 to 08, in three full groups, so no padding
  // affects this prefix.
  EXPECT_EQ(text.substr(0, 12), "AAECAwQFBgcI");
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(Bytes(text).size() % 4, 0u);
  EXPECT_EQ(engine::Base64Decode(engine::Base64Encode(Hex("fbff"))).value(), Hex("fbff"));
  // The bits of fb ff split into 111110, 111111 and 1111 filled up with two zero bits: values 62,
  // 63 and 60, hence "+", "/" and "8", then one "=".
  EXPECT_EQ(engine::Base64Encode(Hex("fbff")), "+/8=");
}

TEST(Base64, RoundTripsEveryLengthUpTo100) {
  for (size_t len = 0; len <= 100; ++len) {
    const auto data = Pseudo(len, static_cast<uint32_t>(len));
    const std::string text = engine::Base64Encode(data);
    // The integer division rounds up to whole groups of three bytes: 4 bytes give 6 / 3 * 4 = 8
    // characters.
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    auto back = engine::Base64Decode(text);
    ASSERT_TRUE(back) << len;
    EXPECT_EQ(*back, data) << len;
  }
}

TEST(Base64, RejectsMalformedText) {
  const std::pair<std::string, const char*> cases[] = {
      {"Z", "multiple of 4"},
      {"Zg=", "multiple of 4"},
      {"Zm9vY", "multiple of 4"},
      {"Zm9vYg==Zg==", "="},          // padding in the middle
      {"Zg=a", "="},                  // "=" before the end
      {"Z===", "="},                  // three padding characters
      {"====", "="},
      {"Zm9v\nYmFy", "multiple of 4"},  // line break: length off
      {"Zm9v YmF", "alphabet"},       // space
      {"Zm9v-mFy", "alphabet"},       // URL-safe alphabet is not accepted
      {"Zm9v_mFy", "alphabet"},
      {std::string("Zm\0v", 4), "alphabet"},
      {"Zm\xc3\xa9", "alphabet"},       // non-ASCII
  };
  for (const auto& [text, part] : cases) {
    auto r = engine::Base64Decode(text);
    ASSERT_FALSE(r) << '"' << text << '"';
    EXPECT_NE(r.error().find(part), std::string::npos) << '"' << text << "\": " << r.error();
  }
}

TEST(Base64, TruncatedEncodingsFailCleanly) {
  const std::string text = engine::Base64Encode(Pseudo(70, 1));
  for (size_t cut = 0; cut < text.size(); ++cut) {
    auto r = engine::Base64Decode(std::string_view(text).substr(0, cut));
    // 70 bytes encode to 96 characters, with padding confined to the last four. A cut on a
    // multiple of 4 therefore leaves complete unpadded groups that decode, including the empty
    // text at cut 0.
    EXPECT_EQ(r.ok(), cut % 4 == 0) << cut;
  }
}

TEST(Hex, EncodesAndDecodes) {
  EXPECT_EQ(engine::HexEncode(Hex("00ff10ab")), "00ff10ab");
  EXPECT_EQ(engine::HexDecode("00FF10aB").value(), Hex("00ff10ab"));
  EXPECT_FALSE(engine::HexDecode("abc"));
  EXPECT_FALSE(engine::HexDecode("zz"));
  EXPECT_TRUE(engine::HexDecode("").value().empty());
}

}  // namespace
