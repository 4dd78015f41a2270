/*
 * Checks that hand-written course JSON turns into the same records that the binary stream carries,
 * and that mistakes are refused with the number of the record at fault. The first test sends one
 * document through all forms and compares the records after each; the second feeds one mistake at
 * a time.
 */
#include "game/physics/CourseJson.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

using nlohmann::json;

TEST(CourseJsonTest, RecordsSurviveTheJsonForm) {
  const json doc = json::parse(R"({"title": "t", "_note": "comments start with _", "records": [
    {"name": "Tee", "position": [0, 0, -1]},
    {"name": "CourseCameraPivot", "camera": {"position": [0, 9, -11], "angles": [38, 0, 0]}},
    {"name": "CameraTarget", "angles": [0, 90, 0]},
    {"name": "Roto1", "sub": {"ySpeed": 45, "delay": 0.5}},
    {"name": "Roto2"},
    {"name": "AutoDoor", "storedName": "AutoDoor", "scale": [1, 2, 1]},
    {"name": "Wall", "storedName": "Wall@@"}]})");
  CourseJsonRead r = CourseRecordsFromJson(doc);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.records.size(), 7u);
  EXPECT_EQ(r.records[1].camera->position.y, 9.0f);
  // The document leaves the camera's scale out, and it becomes 1, not 0.
  EXPECT_EQ(r.records[1].camera->scale, glm::vec3(1));
  EXPECT_FALSE(r.records[2].camera);
  // Named fields go to fixed places: ySpeed to index 1 and delay to index 3, with zeros for those
  // not given.
  EXPECT_EQ(r.records[3].subData, (std::vector<float>{0, 45, 0, 0.5f}));
  EXPECT_EQ(r.records[3].WrittenName(), "Roto1@");
  EXPECT_EQ(r.records[4].subData, (std::vector<float>{0, 0, 0, 0})) << "missing sub-data is zero";
  EXPECT_FALSE(r.records[5].hasSubData) << "written without '@', so nothing follows";
  EXPECT_EQ(r.records[6].WrittenName(), "Wall@@");

  // JSON -> stream -> records -> JSON text -> records: unchanged.
  CourseReadResult bin = ReadCourseRecords(WriteCourseRecords(r.records));
  ASSERT_TRUE(bin.ok) << bin.error;
  // Compares whole records, so the marks in the stored names have to survive as well as the poses
  // and values.
  EXPECT_EQ(bin.records, r.records);
  CourseJsonRead again = CourseRecordsFromJson(json::parse(CourseRecordsToJsonText(bin.records)));
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.records, r.records);
  // A bare list is accepted in place of an object with "records", and an empty one is valid.
  EXPECT_TRUE(CourseRecordsFromJson(json::array()).ok);
}

TEST(CourseJsonTest, AuthoringMistakesNameTheRecord) {
  // Two cases put the mistake in the second record, so an index that was stuck at 0 would show.
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"name": "Tee"}, {"name": "Wall", "postion": [1, 2, 3]}])", "record 1: unknown key 'postion'"},
      {R"([{"name": "Wall", "camera": {}}])", "record 0: only \"CourseCameraPivot\""},
      {R"([{"name": "Wall", "sub": {"delay": 1}}])", "record 0: 'Wall' takes no sub-data"},
      {R"([{"name": "Roto1", "sub": {"offset": 1}}])", "record 0: 'offset' is not a field of RotoSegment"},
      {R"([{"name": "Roto1@"}])", "record 0: 'name' must be the template name without '@'"},
      {R"([{"name": ""}])", "record 0: 'name' must be a non-empty string"},
      {R"([{"name": "Tee", "scale": [1, 1]}])", "record 0: 'scale' must be an array of three numbers"},
      {R"([{"name": "Tee"}, 5])", "record 1: a record must be an object"},
      {R"({"title": "no records"})", "the course has no 'records' list"},
      {R"([{"name": "Wall", "storedName": "Rail@"}])", "record 0: 'storedName'"},
  };
  for (auto [text, expect] : cases) {
    CourseJsonRead r = CourseRecordsFromJson(json::parse(text));
    EXPECT_FALSE(r.ok) << text;
    // A match at position 0 means that the message starts with the expected text; what follows it
    // is left open.
    EXPECT_EQ(r.error.rfind(expect, 0), 0u) << text << " gave: " << r.error;
  }
}

}  // namespace
}  // namespace kelvo
