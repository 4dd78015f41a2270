/*
 * Pins down the binary form of a course, from single values up to whole records. The stream tests
 * fix the byte layout and make sure a failed read leaves the reader where it was. The name test
 * covers the lookups that decide how a stored name is read: marker stripping, template aliases,
 * placed-object suffixes and the table of sub-data kinds. The last two tests put records through
 * WriteCourseRecords and ReadCourseRecords, first intact and then cut or corrupted, and check
 * which record the reader stops at.
 */
#include "game/physics/CourseRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace kelvo {
namespace {

CourseRecord Rec(std::string name, glm::vec3 pos = {0, 0, 0}) {
  CourseRecord r;
  r.name = std::move(name);
  r.pose.position = pos;
  return r;
}

// Varints store seven bits per byte, lowest group first, with the top bit set on each byte but the
// last. 300 is 0b10'0101100, so it becomes 0xAC (0x2C plus the top bit) and then 0x02. 0xFFFFFFFF
// needs five bytes, the fifth holding the four bits left over, 0x0F. Floats are little-endian:
// 1.0f is 0x3F800000.
TEST(CourseStreamTest, VarintsStringsAndFloatsHaveTheirByteLayout) {
  CourseStreamWriter w;
  w.WriteString("Tee");
  w.WriteFloat(1.0f);
  w.WriteVarUInt(300);
  w.WriteVarUInt(0xFFFFFFFFu);
  const std::vector<uint8_t> expect = {3,    'T',  'e',  'e',  0x00, 0x00, 0x80, 0x3F, 0xAC,
                                       0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_EQ(w.bytes(), expect);

  CourseStreamReader r(w.bytes());
  std::string s;
  float f = 0;
  uint32_t a = 0, b = 0;
  ASSERT_TRUE(r.ReadString(s));
  ASSERT_TRUE(r.ReadFloat(f));
  ASSERT_TRUE(r.ReadVarUInt(a));
  ASSERT_TRUE(r.ReadVarUInt(b));
  EXPECT_EQ(s, "Tee");
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(a, 300u);
  EXPECT_EQ(b, 0xFFFFFFFFu);
  EXPECT_TRUE(r.AtEnd());

  std::string longName(200, 'x');
  CourseStreamWriter w2;
  w2.WriteString(longName);
  EXPECT_EQ(w2.bytes()[0], 0xC8);  // 200 = 0b1'1001000: two groups
  EXPECT_EQ(w2.bytes()[1], 0x01);
  CourseStreamReader r2(w2.bytes());
  ASSERT_TRUE(r2.ReadString(s));
  EXPECT_EQ(s, longName);
}

// ReadString consumes a length and then the characters, so a failure in the second part must also
// undo the first: position() has to be back at 0. The absurd length decodes to 0x7FFFFFFF, a valid
// 32-bit number with one byte behind it. In the overflowing one the fifth byte carries seven bits
// where only four still fit.
TEST(CourseStreamTest, BadLengthsFailWithoutMovingOrAllocating) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"length past the end", {5, 'a', 'b'}},
      {"absurd length", {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}},
      {"length overflows 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"endless varint", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {"varint cut off", {0x80}},
  };
  for (const Case& c : cases) {
    CourseStreamReader r(c.bytes);
    std::string s;
    EXPECT_FALSE(r.ReadString(s)) << c.what;
    EXPECT_EQ(r.position(), 0u) << c.what;
    EXPECT_FALSE(r.error().empty()) << c.what;
  }
  // Three bytes are one short of a float, so neither read may consume the part that is there.
  const std::vector<uint8_t> three = {1, 2, 3};
  CourseStreamReader r(three);
  float f;
  glm::vec3 v;
  EXPECT_FALSE(r.ReadFloat(f));
  EXPECT_FALSE(r.ReadVector(v));
  EXPECT_EQ(r.position(), 0u);
}

TEST(CourseRecordTest, NameRules) {
  bool marked = false;
  EXPECT_EQ(StripSubDataMarker("Roto3r@", &marked), "Roto3r");
  EXPECT_TRUE(marked);
  EXPECT_EQ(StripSubDataMarker("Roto3r@@@", &marked), "Roto3r");
  // marked is still true from the call before, so this shows that the function writes false as
  // well as true.
  EXPECT_EQ(StripSubDataMarker("Wall", &marked), "Wall");
  EXPECT_FALSE(marked);
  EXPECT_EQ(StripSubDataMarker("@", &marked), "");
  EXPECT_EQ(CourseTemplateName("CameraTarget"), "CourseCameraPivot");
  EXPECT_EQ(CourseTemplateName("CourseCameraPivot"), "CourseCameraPivot");
  EXPECT_EQ(CourseTemplateName("CameraTarget", "MyPivot"), "MyPivot");

  // The name ends at the first opening parenthesis, and spaces before it go too: "A(b) (c)" and "A
  // (b)(c)" both give "A". A number without parentheses belongs to the name, as in "Floor 2".
  const std::pair<const char*, const char*> placed[] = {
      {"Roto1 (3)", "Roto1"}, {"Wall(Clone)", "Wall"},    {"Wall", "Wall"},
      {"A(b) (c)", "A"},      {"A (b)(c)", "A"},          {"(x)", ""},
      {"Floor 2", "Floor 2"}, {"Rail (1)(Clone)", "Rail"}, {"", ""},
  };
  for (auto [in, out] : placed) EXPECT_EQ(PlacedObjectTemplateName(in), out) << in;

  EXPECT_NE(FindCourseSubDataKind("Roto3r"), nullptr);
  EXPECT_EQ(FindCourseSubDataKind("SlideWood")->component, "AutoDoor");
  EXPECT_EQ(FindCourseSubDataKind("RotoWdTube")->fields.size(), 4u);
  // The table is keyed by the bare name, so a stored name has to lose its marker before the
  // lookup.
  EXPECT_EQ(FindCourseSubDataKind("Roto3r@"), nullptr);
  EXPECT_EQ(FindCourseSubDataKind("Wall"), nullptr);
  EXPECT_EQ(CourseSubDataNames().size(), 12u);
}

TEST(CourseRecordTest, RoundTripsEveryRecordShape) {
  std::vector<CourseRecord> recs;
  recs.push_back(Rec("Tee", {1, 2, 3}));
  CourseRecord pivot = Rec("CourseCameraPivot", {0, 5, -3});
  pivot.camera = CoursePose{{0, 1, -6}, {20, 0, 0}, {1, 1, 1}};
  recs.push_back(pivot);
  recs.push_back(Rec("CameraTarget"));
  // The name is set without the marker, yet the size sum below counts seven characters for it: the
  // writer adds the "@" that tells the reader sixteen bytes of sub-data follow.
  CourseRecord roto = Rec("Roto3r");
  roto.pose.angles = {0, 45, 0};
  roto.pose.scale = {2, 1, 2};
  roto.subData = {0, 90, 0, 1.5f};
  roto.hasSubData = true;
  recs.push_back(roto);
  CourseRecord door = Rec("SlideWood");
  door.subData = {2, 1, 0.5f, 0};
  door.hasSubData = true;
  recs.push_back(door);
  CourseRecord markedWall = Rec("Wall");  // "@" without a kind: no sub-data follows
  markedWall.storedName = "Wall@";
  recs.push_back(markedWall);
  CourseRecord bareRoto = Rec("Roto1");  // a kind but no "@": no sub-data either
  bareRoto.storedName = "Roto1";
  recs.push_back(bareRoto);

  const std::vector<uint8_t> bytes = WriteCourseRecords(recs);
  // name(1+3) + 36 | 1+17 + 72 | 1+12 + 36 | 1+7 + 36 + 16 | 1+10 + 36 + 16 | 1+5 + 36 | 1+5 + 36
  EXPECT_EQ(bytes.size(), 40u + 90u + 49u + 60u + 63u + 42u + 42u);
  CourseReadResult back = ReadCourseRecords(bytes);
  ASSERT_TRUE(back.ok) << back.error;
  ASSERT_EQ(back.records.size(), recs.size());
  for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(back.records[i], recs[i]) << i;
  EXPECT_EQ(back.records[2].TemplateName(), "CourseCameraPivot");
  EXPECT_FALSE(back.records[2].camera.has_value()) << "CameraTarget carries nine floats only";
  // An empty stream is a valid course with no records, not an error.
  EXPECT_TRUE(ReadCourseRecords({}).ok);
}

TEST(CourseRecordTest, DamagedStreamsStopAtTheRecordThatFails) {
  std::vector<CourseRecord> recs = {Rec("Tee"), Rec("FloorFlat"), Rec("Cup")};
  // The middle record becomes one with sub-data, so that a failure can be placed in that part too.
  recs[1].name = "Roto2";
  recs[1].subData = {1, 2, 3, 4};
  recs[1].hasSubData = true;
  const std::vector<uint8_t> good = WriteCourseRecords(recs);
  // Record offsets in the good stream: "Tee" takes 1 + 3 + 36 = 40 bytes, and "Roto2@" takes 1 + 6
  // + 36 + 16 = 59, which puts the third record at 99. A change to the record layout must be
  // carried over here.
  const size_t second = 40, third = 40 + 1 + 6 + 36 + 16;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t failed;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  // Overwrites one float in a copy of the good stream. Offset second + 1 + 6 skips the length byte
  // and "Roto2@" to reach position.x, and third - 4 is the last sub-data value.
  auto nanAt = [&](size_t off) {
    auto b = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(b.data() + off, &nan, 4);
    return b;
  };
  std::vector<Case> cases = {
      {"ends inside the first name", cut(2), 0},
      {"ends inside the first pose", cut(20), 0},
      {"ends inside the sub-data", cut(third - 3), 1},
      {"ends inside the last scale", cut(good.size() - 1), 2},
      {"NaN position", nanAt(second + 1 + 6), 1},
      {"NaN sub-data", nanAt(third - 4), 1},
  };
  // Two whole records followed by a name length of 0xFFFFFFFF, so the failure belongs to record 2.
  auto absurd = cut(third);
  absurd.insert(absurd.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'});
  cases.push_back({"absurd name length", absurd, 2});
  for (const Case& c : cases) {
    CourseReadResult r = ReadCourseRecords(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.failedRecord, c.failed) << c.what;
    EXPECT_EQ(r.records.size(), c.failed) << c.what << ": records before the failure stay";
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace kelvo
