// kelvo-course as a program: encode/decode round trips of a course that places every shipped
// template, fresh lines for the same course, and clear errors for bad input.
#include "engine/crypto/Base64.h"
#include "engine/render/Bitmap.h"
#include "game/physics/CourseJson.h"
#include "game/physics/CourseLine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kTool = KELVO_BINARY_DIR "/tools/kelvo-course/kelvo-course";
const std::string kContent = KELVO_SOURCE_DIR "/content";
// Used twice: handed to the tool on its command line, and used in this process to build lines that
// the tool must be able to open.
const std::string kPassword = "Tool-Test-Pass-18c";

// status stays -1 unless the tool ended by itself with an exit code, so a crash cannot be mistaken
// for an ordinary failure with status 1.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

class CourseToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: CTest runs the cases in parallel.
    dir_ = fs::temp_directory_path() /
           ("kelvo_course_tool_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(getpid()));
    // Process ids get reused, so a folder left behind by an interrupted run could carry the same
    // name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool through the shell and waits for it. popen delivers only one stream, so standard
  // error goes to a file in the test's folder, which the next call overwrites. The arguments are
  // pasted in as they are, so callers quote whatever the shell would split or interpret. Line ends
  // at the end of the output are trimmed, which lets an encoded line be passed straight on to the
  // next command.
  ToolRun Tool(const std::string& args) {
    const std::string errFile = (dir_ / "stderr.txt").string();
    const std::string cmd = kTool + " --content-dir '" + kContent + "' --deploy courseDataPassword=" +
                            kPassword + " " + args + " 2>'" + errFile + "'";
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the tool to finish, so the error file is complete when it is read below.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r')) r.out.pop_back();
    return r;
  }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. Binary mode keeps line endings as the test wrote them.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // A course that places every template of the content folder once, with a camera for the
  // pivot, "CameraTarget" as well, and sub-data for every name that takes it.
  static json EveryTemplateCourse() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(kContent + "/CoursePrefabs"))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    json recs = json::array();
    // Grows by one per template, so no two templates share a position. All the numbers built from
    // it are multiples of 0.25, which a float holds exactly; that is why the records can be
    // compared with == after the trip through text and bytes.
    float x = 0;
    for (const std::string& n : names) {
      json r = {{"name", n}, {"position", {x, 0.25f * x, -x}}, {"angles", {0, 15 * x, 0}}, {"scale", {1, 1, 1.5}}};
      x += 1;
      if (n == "CourseCameraPivot")
        r["camera"] = {{"position", {0, 9, -11}}, {"angles", {38, 0, 0}}, {"scale", {1, 1, 1}}};
      if (const CourseSubDataKind* kind = FindCourseSubDataKind(n)) {
        json sub;
        // x has already moved on here, so the template placed at x = 2 gets 3, 3.5, 4 and so on.
        // Different values per field would show up fields stored in the wrong order.
        for (size_t i = 0; i < kind->fields.size(); ++i) sub[std::string(kind->fields[i])] = x + 0.5f * i;
        r["sub"] = sub;
      }
      recs.push_back(r);
    }
    // Gives neither angles nor scale, so the JSON reader also has to accept a record with only a
    // name and a position.
    recs.push_back({{"name", "CameraTarget"}, {"position", {1, 2, 3}}});
    return {{"records", recs}};
  }

  fs::path dir_;
};

TEST_F(CourseToolTest, EncodeThenDecodeRoundTripsEveryTemplateWithFreshLines) {
  const json course = EveryTemplateCourse();
  const std::string file = Write("every.json", course.dump(1));
  // The expected records are parsed in this process from the same JSON, so the comparison below
  // covers the tool's encoding and decoding together.
  CourseJsonRead want = CourseRecordsFromJson(course);
  ASSERT_TRUE(want.ok) << want.error;

  ToolRun a = Tool("encode '" + file + "'");
  ToolRun b = Tool("encode '" + file + "'");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_NE(a.out, b.out) << "every encoding draws a fresh salt and IV";
  EXPECT_EQ(a.out.find('\n'), std::string::npos) << "one line";

  ToolRun da = Tool("decode " + a.out);
  ToolRun db = Tool("decode " + b.out);
  ASSERT_EQ(da.status, 0) << da.err;
  EXPECT_EQ(da.out, db.out) << "both lines hold the same course";
  CourseJsonRead got = CourseRecordsFromJson(json::parse(da.out));
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.records, want.records);

  // The same from a course file, by line number; and the whole file validates.
  const std::string lines = Write("course_0.txt", a.out + "\r\n" + b.out + "\n");
  ToolRun dl = Tool("decode --file '" + lines + "' --line 2");
  ASSERT_EQ(dl.status, 0) << dl.err;
  EXPECT_EQ(dl.out, da.out);
  ToolRun v = Tool("validate '" + lines + "'");
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  EXPECT_NE(v.out.find("2 of 2 courses valid"), std::string::npos) << v.out;
  ToolRun ins = Tool("inspect " + a.out);
  EXPECT_EQ(ins.status, 0) << ins.err;
  EXPECT_EQ(ins.out.find("note:"), std::string::npos) << "tee, camera, sign and cup are all there:\n" << ins.out;
}

TEST_F(CourseToolTest, PreviewDrawsTheExampleCourseFromAbove) {
  const std::string png = (dir_ / "example.png").string();
  ToolRun r = Tool("preview '" + kContent + "/courses/example.json' -o '" + png + "' --size 256");
  ASSERT_EQ(r.status, 0) << r.err;
  engine::Bitmap img;
  ASSERT_TRUE(engine::ReadPng(png, img));
  // The size given sets the longer side; the shorter one follows from the shape of the course.
  EXPECT_EQ(std::max(img.width, img.height), 256);
  EXPECT_GT(img.CountColours(), 5) << "floor, rails, cup, tee and background at least";
  // The tee's red dot lies in the lower half: +Z (the direction of play) points up the picture.
  bool redLow = false;
  // Row 0 is the top of the picture, so the scan begins at the middle row and goes down, stopping
  // at the first red pixel.
  for (int y = img.height / 2; y < img.height && !redLow; ++y)
    for (int x = 0; x < img.width && !redLow; ++x) {
      const uint8_t* p = img.at(x, y);
      redLow = p[0] > 150 && p[1] < 60 && p[2] < 60;
    }
  EXPECT_TRUE(redLow);
}

TEST_F(CourseToolTest, BadInputGivesAClearErrorAndAFailingStatus) {
  std::vector<CourseRecord> recs(3);
  recs[0].name = "Tee";
  recs[1].name = "FloorFlat";
  recs[2].name = "Cup";
  std::vector<uint8_t> plain = WriteCourseRecords(recs);
  // Five bytes less takes away the last float of "Cup" and part of the one before it. Records
  // count from 0, hence "record 2" in the expected message.
  std::vector<uint8_t> cut(plain.begin(), plain.end() - 5);
  std::vector<uint8_t> absurd(plain.begin(), plain.begin() + 40);  // record 1 starts here
  // These five bytes are the varint for 0xFFFFFFFF, standing where the name length of record 1
  // belongs.
  for (uint8_t byte : {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) absurd.push_back(byte);
  // The rename comes after the plain bytes were written, so the cut and absurd streams keep their
  // "FloorFlat" data.
  recs[1].name = "NoSuchTemplate";
  const std::string unknown = EncodeCourseLine(recs, kPassword);

  // The cases fail at successive stages: Base64, minimum length, padding after decryption, and
  // then the records. The 96-byte blob is long enough to pass the length check that stops the
  // 40-byte one. The last two are encrypted with the right password, so the line opens and the
  // record reader has to find the damage.
  const struct {
    const char* what;
    std::string line;
    const char* expect;
  } cases[] = {
      {"not Base64", "@@not*base64@@", "cannot be opened"},
      {"short blob", engine::Base64Encode(std::vector<uint8_t>(40, 3)), "shorter than"},
      {"bad padding", engine::Base64Encode(std::vector<uint8_t>(96, 3)), "padding"},
      {"wrong password", EncodeCourseLine(recs, "Other-Password-18c"), "padding"},
      {"ends inside a record", EncryptCourseLine(cut, kPassword), "record 2"},
      {"absurd string length", EncryptCourseLine(absurd, kPassword), "record 1"},
  };
  for (const auto& c : cases) {
    ToolRun r = Tool("decode '" + c.line + "'");
    // Exactly 1, because a shell that cannot start the tool also returns a failing status, just a
    // different one.
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.what << ": " << r.err;
  }
  // An unknown template decodes (the format is fine) but does not validate.
  ToolRun d = Tool("decode " + unknown);
  EXPECT_EQ(d.status, 0) << d.err;
  // One line that decodes but names a missing template and one that does not open at all, so
  // validate must carry on past the first fault to report the second. Its findings are looked for
  // on standard output.
  const std::string file = Write("course_0.txt", unknown + "\n" + cases[0].line + "\n");
  ToolRun v = Tool("validate '" + file + "'");
  EXPECT_EQ(v.status, 1);
  EXPECT_NE(v.out.find("line 1: record 1: template 'CoursePrefabs/NoSuchTemplate' not found"), std::string::npos)
      << v.out;
  EXPECT_NE(v.out.find("line 2: the line cannot be opened"), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("0 of 2 courses valid"), std::string::npos) << v.out;
  // Lines count from 1, and the line end after the second line does not begin a third.
  ToolRun e = Tool("decode --file '" + file + "' --line 3");
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.err.find("there is no line 3"), std::string::npos) << e.err;
}

}  // namespace
}  // namespace kelvo
