/*
 * Checks the random byte source and the Guid type built for unique identifiers. Output that
 * differs on each run is tested by its properties: length, layout, fixed digits and absence of
 * repeats. Parsing and formatting are also checked against one Guid with known bytes.
 */
#include "engine/crypto/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RandomBytes, GivesTheLengthAskedAndDiffersBetweenCalls) {
  EXPECT_TRUE(engine::RandomBytes(0).empty());
  EXPECT_EQ(engine::RandomBytes(1).size(), 1u);
  const auto a = engine::RandomBytes(64), b = engine::RandomBytes(64);
  ASSERT_EQ(a.size(), 64u);
  // Two independent 64-byte draws coincide with probability 2 to the power of -512, so equality
  // here means the source repeats itself.
  EXPECT_NE(a, b);
  // 64 random bytes all equal would be a broken generator.
  EXPECT_NE(std::set<uint8_t>(a.begin(), a.end()).size(), 1u);
}

TEST(Guid, NewIsVersion4AndFormatsBothWays) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const engine::Guid g = engine::Guid::New();
    const std::string s = g.ToString(), n = g.ToStringN();
    ASSERT_EQ(s.size(), 36u);
    ASSERT_EQ(n.size(), 32u);
    for (size_t p : {8u, 13u, 18u, 23u}) EXPECT_EQ(s[p], '-');
    EXPECT_EQ(s[14], '4');                                  // version
    // Index 19 is the first digit after the third hyphen. Its top two bits are fixed to 10, which
    // leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos);  // variant
    std::string noHyphens = s;
    std::erase(noHyphens, '-');
    EXPECT_EQ(noHyphens, n);
    EXPECT_EQ(n.find_first_not_of("0123456789abcdef"), std::string::npos) << n;
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Guid, ParsesItsOwnFormsAndRejectsOthers) {
  const engine::Guid g = engine::Guid::New();
  EXPECT_EQ(engine::Guid::Parse(g.ToString()).value(), g);
  EXPECT_EQ(engine::Guid::Parse(g.ToStringN()).value(), g);
  engine::Guid known;
  // Multiplying by 17 repeats the hex digit: 1 gives 0x11 and 15 gives 255, or 0xff, so the values
  // just fit a byte.
  for (int i = 0; i < 16; ++i) known.bytes[i] = static_cast<uint8_t>(i * 17);
  EXPECT_EQ(known.ToString(), "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_EQ(engine::Guid::Parse("00112233-4455-6677-8899-AABBCCDDEEFF").value(), known);
  for (const char* bad : {"", "0011223344556677", "00112233-4455-6677-8899-aabbccddeefg",
                          "001122334-455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeeff}"}) {
    EXPECT_FALSE(engine::Guid::Parse(bad)) << bad;
  }
}

}  // namespace
