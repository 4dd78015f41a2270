/*
 * Checks the whole path of a course line: records become bytes, then encrypted Base64 text, which
 * CourseBuilder decodes and builds as children of its own object. The CourseFixture tests either
 * call a load method directly or set the builder's fields and step the engine so that its start-up
 * does the work. SampleRecords is the shared input, and its order is part of the expected results.
 * The last two tests need no fixture: they check the play selection and the mapping of level
 * numbers to files, lines and worlds.
 */
#include "CourseFixture.h"

#include <unistd.h>

#include "engine/crypto/Base64.h"
#include "engine/crypto/PasswordCipher.h"
#include "game/base/AppFrame.h"
#include "game/data/DataManager.h"
#include "game/play/HoleServices.h"
#include "game/physics/CourseData.h"

namespace kelvo::test {
namespace {

using engine::GameObject;

class CourseBuilderTest : public CourseFixture {
 protected:
  // The tests index the built children by these positions: 1 is the turned and stretched floor, 2
  // the Wall, 3 the camera pivot, 4 the segment with sub-data, 5 the Cup. A change of order or
  // count has to be carried through to them, including the byte sizes in the truncation case,
  // which rely on the Cup being last.
  std::vector<CourseRecord> SampleRecords() {
    std::vector<CourseRecord> recs;
    recs.push_back(R("Tee", {0, 0, -6}));
    recs.push_back(R("FloorFlat", {0, 0, 0}, {0, 90, 0}, {1, 1, 2}));
    recs.push_back(R("Wall", {2, 0, 0}));
    CourseRecord pivot = R("CourseCameraPivot", {0, 1, 0}, {0, 180, 0});
    // This pose is relative to the camera's parent, so a build has to show local y 6 and x angle
    // 30 where the template has y 2.
    pivot.camera = CoursePose{{0, 6, -9}, {30, 0, 0}, {1, 1, 1}};
    recs.push_back(pivot);
    CourseRecord roto = R("Roto3r", {0, 0, 4});
    roto.subData = {0, 45, 0, 1.5f};
    // With this flag the name is written with an "@", which tells the reader that the four floats
    // follow.
    roto.hasSubData = true;
    recs.push_back(roto);
    recs.push_back(R("Cup", {0, 0, 8}));
    return recs;
  }
};

TEST_F(CourseBuilderTest, BuildsEveryRecordAsAChildWithItsPoseBeforeAwake) {
  CourseBuilder* b = NewBuilder();
  // No frame has run, so the builder has not started by itself. Without the readers the four
  // Roto3r floats would stay unread and be taken for the start of the Cup record.
  b->RegisterSubDataReaders();
  const std::string line = EncodeCourseLine(SampleRecords(), kTestPassword);
  CourseBuildReport rep = b->LoadCourseData(line);
  ASSERT_TRUE(rep.ok) << rep.error;
  EXPECT_EQ(rep.created, 6u);
  engine::Transform* t = b->transform();
  ASSERT_EQ(t->childCount(), 6);
  const char* names[] = {"Tee", "FloorFlat", "Wall", "CourseCameraPivot", "Roto3r", "Cup"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t->GetChild(i)->gameObject()->name, names[i]);

  GameObject* floor = t->GetChild(1)->gameObject();
  EXPECT_NEAR(floor->transform()->localEulerAngles().y, 90.0f, 1e-3);
  EXPECT_FLOAT_EQ(floor->transform()->localScale().z, 2.0f);
  GameObject* tee = t->GetChild(0)->gameObject();
  EXPECT_EQ(tee->tag, "startpoint");
  EXPECT_FLOAT_EQ(tee->transform()->localPosition().z, -6.0f);

  // The builder's batch keeps every component asleep until its instance has its pose.
  GameObject* roto = t->GetChild(4)->gameObject();
  auto* probe = roto->GetComponentInChildren<PoseProbe>();
  ASSERT_NE(probe, nullptr);
  // The probe sits on the Segment child, which has no offset of its own, so its world z equals the
  // record's 4. A value of -999 would mean that Awake had not run, and 0 that it ran before the
  // pose was set.
  EXPECT_FLOAT_EQ(probe->positionAtAwake.z, 4.0f);
  EXPECT_EQ(probe->subData, (std::vector<float>{0, 45, 0, 1.5f}));

  GameObject* cam = CourseBuilder::FindCameraObject(*t->GetChild(3)->gameObject());
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->transform()->parent()->gameObject()->name, "Arm") << "the first camera below the pivot";
  EXPECT_FLOAT_EQ(cam->transform()->localPosition().y, 6.0f);
  EXPECT_NEAR(cam->transform()->localEulerAngles().x, 30.0f, 1e-3);

  // Only objects tagged "CourseObject", in creation order.
  ASSERT_EQ(b->GetCouseObjectList().size(), 2u);
  EXPECT_EQ(b->listCourseObjects[0]->name, "Wall");
  EXPECT_EQ(b->listCourseObjects[1]->name, "Roto3r");

  // A second line adds to what is there; the list holds only the new objects.
  std::vector<CourseRecord> more = {R("Wall", {-2, 0, 0})};
  // The first six children stay, so the count becomes 7, while the list is refilled with the one
  // new Wall. SetAllCouseObjectsToList then collects over all children: Wall, Roto3r and the
  // second Wall give 3.
  ASSERT_TRUE(b->LoadCourseData(EncodeCourseLine(more, kTestPassword)).ok);
  EXPECT_EQ(t->childCount(), 7);
  ASSERT_EQ(b->listCourseObjects.size(), 1u);
  b->SetAllCouseObjectsToList();
  EXPECT_EQ(b->listCourseObjects.size(), 3u);
}

TEST_F(CourseBuilderTest, MarkerAndCameraRulesDecideWhatIsRead) {
  // Roto3r without "@" reads no sub-data; CameraTarget reads nine floats; CourseCameraPivot 18.
  CourseStreamWriter w;
  // Writes what every record starts with: the name and nine floats for position, angles and scale.
  // The x passed in is the record's place in the stream, counted from 1, which the loop after the
  // build relies on.
  auto head = [&](std::string_view name, glm::vec3 pos) {
    w.WriteString(name);
    w.WriteVector(pos);
    w.WriteVector({0, 0, 0});
    w.WriteVector({1, 1, 1});
  };
  head("Roto3r", {1, 0, 0});
  head("CameraTarget", {2, 0, 0});
  head("CourseCameraPivot", {3, 0, 0});
  // The camera pose, floats 10 to 18 of the pivot record. Its y of 7 has to replace the template's
  // 2.
  w.WriteVector({0, 7, 0});
  w.WriteVector({0, 0, 0});
  w.WriteVector({1, 1, 1});
  head("Roto3r@@", {4, 0, 0});
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) w.WriteFloat(f);
  head("Wall@", {5, 0, 0});  // "@" without a reader: nothing more is read
  head("Tee", {6, 0, 0});

  CourseBuilder* b = NewBuilder();
  b->RegisterSubDataReaders();
  // This entry point takes plain bytes, with no Base64 or decryption, so the names and marks reach
  // the reader exactly as written above.
  CourseBuildReport rep = b->LoadCourseRecords(w.bytes());
  ASSERT_TRUE(rep.ok) << rep.error;
  engine::Transform* t = b->transform();
  ASSERT_EQ(t->childCount(), 6);
  // If a record took too many or too few floats, the next name would be read from the wrong byte
  // and the x values would no longer run from 1 to 6.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(t->GetChild(i)->localPosition().x, float(i + 1)) << i;
  EXPECT_TRUE(t->GetChild(0)->gameObject()->GetComponentInChildren<PoseProbe>()->subData.empty());
  // A CameraTarget record is built from the CourseCameraPivot template, and the object carries the
  // template's name.
  EXPECT_EQ(t->GetChild(1)->gameObject()->name, "CourseCameraPivot");
  EXPECT_FLOAT_EQ(CourseBuilder::FindCameraObject(*t->GetChild(1)->gameObject())->transform()->localPosition().y,
                  2.0f)
      << "CameraTarget keeps the template's camera";
  EXPECT_FLOAT_EQ(CourseBuilder::FindCameraObject(*t->GetChild(2)->gameObject())->transform()->localPosition().y,
                  7.0f);
  EXPECT_EQ(t->GetChild(3)->gameObject()->GetComponentInChildren<PoseProbe>()->subData,
            (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(CourseBuilderTest, BadLinesBuildNothingAndBadRecordsStopTheBuild) {
  // One byte short of the 64 that a blob needs at least.
  const std::vector<uint8_t> shortBlob(63, 7);
  const std::string good = EncodeCourseLine(SampleRecords(), kTestPassword);
  struct Case {
    const char* what;
    std::string line;
  } lines[] = {
      {"empty", ""},
      {"not Base64", "this is not base64!"},
      {"blob shorter than 64 bytes", engine::Base64Encode(shortBlob)},
      {"header only", engine::Base64Encode(std::vector<uint8_t>(64, 1))},
      {"wrong password", EncodeCourseLine(SampleRecords(), "Another-Password!!")},
      {"damaged cipher text", [&] {
         // The last byte of the block before the last one: it changes the padding's length
         // byte to one above 32, so the padding check fails whatever the random salt was. (A
         // change inside the last block leaves valid padding about one time in 256.)
         auto blob = *engine::Base64Decode(good);
         // The XOR carries over to the decrypted length byte. A padding of 21 (0x15) becomes 0x40
         // = 64 and one of 32 (0x20) becomes 0x75 = 117; bit 0x40 ends up set for every length up
         // to 32.
         blob[blob.size() - 33] ^= 0x55;
         return engine::Base64Encode(blob);
       }()},
  };
  for (const Case& c : lines) {
    // A new builder for each case, so that the child count of 0 speaks for this line alone.
    CourseBuilder* b = NewBuilder();
    CourseBuildReport rep = b->LoadCourseData(c.line);
    EXPECT_FALSE(rep.ok) << c.what;
    EXPECT_EQ(rep.created, 0u) << c.what;
    EXPECT_EQ(b->transform()->childCount(), 0) << c.what;
  }

  // An unknown template stops at its record; what came before stays.
  std::vector<CourseRecord> recs = SampleRecords();
  // The bad record goes in at index 2, after Tee and FloorFlat. That gives failedRecord 2, counted
  // from zero, and leaves two children.
  recs.insert(recs.begin() + 2, R("NoSuchPiece"));
  CourseBuilder* b = NewBuilder();
  CourseBuildReport rep = b->LoadCourseData(EncodeCourseLine(recs, kTestPassword));
  EXPECT_FALSE(rep.ok);
  EXPECT_EQ(rep.failedRecord, 2u);
  EXPECT_NE(rep.error.find("record 2"), std::string::npos) << rep.error;
  EXPECT_NE(rep.error.find("'NoSuchPiece' is not a course template"), std::string::npos) << rep.error;
  EXPECT_EQ(b->transform()->childCount(), 2);

  // A template name that tries to leave the template folder is no template.
  recs = {R("Tee"), R("../settings/deploy")};
  b = NewBuilder();
  rep = b->LoadCourseData(EncodeCourseLine(recs, kTestPassword));
  EXPECT_FALSE(rep.ok);
  EXPECT_EQ(rep.failedRecord, 1u);

  // A stream that ends inside the sub-data of record 4.
  std::vector<uint8_t> plain = WriteCourseRecords(SampleRecords());
  // A record is one length byte, the name and nine 4-byte floats, so Cup takes 1 + 3 + 36 = 40
  // bytes. Cutting 2 bytes more leaves 14 of the 16 sub-data bytes of Roto3r.
  const size_t cupRecord = 1 + 3 + 36;
  plain.resize(plain.size() - cupRecord - 2);
  b = NewBuilder();
  // Needed for this case: without a reader "Roto3r@" would ask for no values, and the cut would
  // not fall inside its sub-data.
  b->RegisterSubDataReaders();
  // Encrypts the cut bytes as they are, where EncodeCourseLine would write whole records. The line
  // therefore decrypts, and the failure comes from reading the records.
  rep = b->LoadCourseData(EncryptCourseLine(plain, kTestPassword));
  EXPECT_FALSE(rep.ok);
  EXPECT_EQ(rep.failedRecord, 4u);
  EXPECT_EQ(b->transform()->childCount(), 5) << "the roto was created before its sub-data ran out";
}

TEST_F(CourseBuilderTest, LoadCourseReadsTheLevelsLineAndReplacesTheChildren) {
  std::string file0, file1;
  // Line i holds level i + 1, and its Tee stands at x = level, so a position tells which line was
  // read. The line ends take turns, so a reader that missed one kind or counted "\r\n" twice would
  // return another level's line.
  for (int i = 0; i < 100; ++i) {
    std::vector<CourseRecord> recs = {R("Tee", {float(i + 1), 0, 0})};
    file0 += EncodeCourseLine(recs, kTestPassword) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  std::vector<CourseRecord> level101 = {R("Tee", {101, 0, 0}), R("Wall")};
  file1 = EncodeCourseLine(level101, kTestPassword);  // no line end at all
  // The test folder has no manifest, so the course files are read without being checked against
  // one.
  File("course_0.txt", file0);
  File("course_1.txt", file1);

  CourseBuilder* b = NewBuilder();
  // Levels 1 to 3 end in the three different line ends, 100 is the last line of the first file and
  // 101 the first line of the second.
  for (int level : {1, 2, 3, 4, 100, 101}) {
    CourseBuildReport rep = b->LoadCourse(level);
    ASSERT_TRUE(rep.ok) << level << ": " << rep.error;
    EXPECT_EQ(b->holeNumber, level);
    // The old children are still there and the new ones come after them. For level 101 there are 1
    // + 2 = 3 children, so the first new one is at 3 - 2 = 1.
    engine::Transform* first = b->transform()->GetChild(b->transform()->childCount() - int(rep.created));
    EXPECT_FLOAT_EQ(first->localPosition().x, float(level)) << level;
    engine_.Step(1.0f / 60.0f);  // the previous level's objects go at the end of the frame
    EXPECT_EQ(size_t(b->transform()->childCount()), rep.created) << level;
  }
  EXPECT_FALSE(b->LoadCourse(102).ok) << "course_1.txt has one line";
  EXPECT_FALSE(b->LoadCourse(201).ok) << "no course_2.txt";
  engine_.Step(1.0f / 60.0f);
  // A load that fails still clears the previous level: after the frame nothing of level 101 is
  // left.
  EXPECT_EQ(b->transform()->childCount(), 0);
}

TEST_F(CourseBuilderTest, StartBuildsTheHoleOrCollectsChildrenInEditMode) {
  File("course_0.txt", EncodeCourseLine(SampleRecords(), kTestPassword) + "\n");
  CourseBuilder* b = NewBuilder();
  // Has to be set before the first step, because that is when the builder starts and loads the
  // hole.
  b->holeNumber = 1;
  engine_.Step(1.0f / 60.0f);
  EXPECT_EQ(b->transform()->childCount(), 6);
  EXPECT_EQ(b->listCourseObjects.size(), 2u);
  // The test never registers the readers, so the four values show that starting the builder does
  // it.
  EXPECT_EQ(b->gameObject()->transform()->GetChild(4)->gameObject()->GetComponentInChildren<PoseProbe>()->subData.size(),
            4u);

  auto* g = GameObject::Create("EditBuilder");
  // Made by hand instead of from a template, so the tag that puts it in the list has to be set
  // here. The Tee has no such tag and stays out.
  auto* wall = GameObject::Create("Wall (3)", g->transform());
  wall->tag = "CourseObject";
  GameObject::Create("Tee", g->transform());
  auto* edit = g->AddComponent<CourseBuilder>();
  edit->isEditMode = true;
  // The file does have a line for level 1, so the unchanged count of 2 comes from edit mode and
  // not from a missing level.
  edit->holeNumber = 1;
  engine_.Step(1.0f / 60.0f);
  EXPECT_EQ(g->transform()->childCount(), 2) << "edit mode loads nothing";
  ASSERT_EQ(edit->listCourseObjects.size(), 1u);
  EXPECT_EQ(edit->listCourseObjects[0], wall);
}

TEST_F(CourseBuilderTest, ALevelThatBuildsNothingTellsThePlayer) {
  File("course_0.txt", EncodeCourseLine(SampleRecords(), kTestPassword) + "\nbm66LAMevKhhOC==\n");
  std::vector<std::string> shown;
  AppFrame& frame = AppFrame::Get();
  frame.ShowCommonMessageDialog = [&](const std::string& m) { shown.push_back(m); };
  // The brackets show that the dialog gets the looked-up text and not the bare key.
  frame.GetLocalizedStr = [](const std::string& key) { return "[" + key + "]"; };
  for (int level : {1, 2, 3}) {  // whole, unreadable, missing
    CourseBuilder* b = NewBuilder();
    b->holeNumber = level;
    engine_.Step(1.0f / 60.0f);
  }
  // The frame is shared and the dialog callback holds a reference to the local list, so both
  // callbacks are taken out before the test returns.
  frame.ShowCommonMessageDialog = nullptr;
  frame.GetLocalizedStr = nullptr;
  // Two messages for three levels: the whole one shows nothing, the unreadable and the missing one
  // show the same text.
  EXPECT_EQ(shown, (std::vector<std::string>{"[Msg_CourseDataDamaged]", "[Msg_CourseDataDamaged]"}));
}

TEST_F(CourseBuilderTest, TheWriterSideTurnsABuiltCourseBackIntoItsRecords) {
  CourseBuilder* b = NewBuilder();
  b->RegisterSubDataReaders();
  b->RegisterSubDataWriters();
  const std::vector<CourseRecord> recs = SampleRecords();
  ASSERT_TRUE(b->LoadCourseData(EncodeCourseLine(recs, kTestPassword)).ok);
  // Authors rename copies; the template name is cut from the object name.
  b->transform()->GetChild(2)->gameObject()->name = "Wall (1)";
  b->transform()->GetChild(5)->gameObject()->name = "Cup(Clone)";

  // Both directions are registered above: the readers fill the probe during the load, and the
  // writers fetch its values here so that the record gets its "@" and floats back.
  const std::string line = b->WriteCourseDataString();
  CourseLineDecode back = DecodeCourseLine(line, kTestPassword);
  ASSERT_TRUE(back.ok) << back.error;
  ASSERT_EQ(back.records.size(), recs.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    const CourseRecord& a = recs[i];
    const CourseRecord& c = back.records[i];
    EXPECT_EQ(c.name, a.name) << i;
    EXPECT_NEAR(glm::distance(c.pose.position, a.pose.position), 0, 1e-5) << i;
    const glm::quat qa = engine::QuatFromEuler(a.pose.angles), qc = engine::QuatFromEuler(c.pose.angles);
    // Different Euler triples can describe one rotation, and q and -q are the same rotation too.
    // Comparing the absolute dot product with 1 accepts both.
    EXPECT_NEAR(std::abs(glm::dot(qa, qc)), 1.0f, 1e-5) << i;
    EXPECT_NEAR(glm::distance(c.pose.scale, a.pose.scale), 0, 1e-5) << i;
    EXPECT_EQ(c.camera.has_value(), a.camera.has_value()) << i;
    EXPECT_EQ(c.subData, a.subData) << i;
  }
  EXPECT_NEAR(back.records[3].camera->position.z, -9.0f, 1e-5);

  // Without a writer a rotating segment is written without "@" and without values.
  CourseBuilder* plainWriter = NewBuilder();
  plainWriter->RegisterSubDataReaders();
  ASSERT_TRUE(plainWriter->LoadCourseData(EncodeCourseLine(recs, kTestPassword)).ok);
  std::vector<CourseRecord> noSub = plainWriter->CollectCourseRecords();
  EXPECT_EQ(noSub[4].WrittenName(), "Roto3r");
  // Reading the stream again proves that the mark and the values are dropped together. A mark left
  // without its floats would make the reader take the Cup record's bytes as sub-data.
  CourseReadResult reread = ReadCourseRecords(WriteCourseRecords(noSub));
  ASSERT_TRUE(reread.ok);
  EXPECT_EQ(reread.records.size(), recs.size());
}

TEST_F(CourseBuilderTest, StartBuildsWhatItIsHanded) {
  File("course_0.txt", EncodeCourseLine(SampleRecords(), kTestPassword) + "\n");
  std::vector<CourseRecord> tm = {R("Tee", {5, 0, 5}), R("Cup")};

  CourseBuilder* tour = NewBuilder();
  tour->holeNumber = 77;  // replaced by what it is handed
  // The fields are the hole number, whether the course is prebuilt, and an optional line of its
  // own. Here the line has two records and the level file six, so the child count tells which one
  // was built.
  tour->toBuild = CourseToBuild{1, false, EncodeCourseLine(tm, kTestPassword)};
  engine_.Step(1.0f / 60.0f);
  EXPECT_EQ(tour->holeNumber, 1);
  engine_.Step(1.0f / 60.0f);  // the level's objects, built first, go at the end of the frame
  ASSERT_EQ(tour->transform()->childCount(), 2) << "a tournament hole builds from its own line";
  EXPECT_FLOAT_EQ(tour->transform()->GetChild(0)->localPosition().x, 5.0f);

  CourseBuilder* level = NewBuilder();
  level->toBuild = CourseToBuild{1, false, std::nullopt};
  engine_.RunFrames(2, 1.0f / 60.0f);
  EXPECT_EQ(level->transform()->childCount(), 6) << "the level's own line";

  CourseBuilder* course = NewBuilder();
  course->toBuild = CourseToBuild{1, true, std::nullopt};
  // A Ref can be asked whether its object still exists, which a plain pointer could not answer
  // once the object is gone.
  engine::Ref<GameObject> courseObj = course->gameObject();
  engine_.RunFrames(2, 1.0f / 60.0f);
  EXPECT_FALSE(courseObj) << "course mode removes the builder";
}

TEST(CourseToBuildTest, FollowsThePlaySelectionOfTheDataService) {
  EXPECT_FALSE(hole_data::CourseToBuildNow()) << "no data service: the builder keeps its hole number";
  // The data singleton is only read here; it is not woken (that would open its databases).
  DataManager dm;
  // The service pointer is set to a local object, so it has to be cleared again before the test
  // ends.
  DataManager::Instance = &dm;
  dm.currentHoleNumber = 12;
  dm.sTournamentHoleData = "tm-line";
  dm.sPastTournamentHoleData = "past-line";
  struct Case {
    bool tournament, past, course;
    std::optional<std::string> line;
  };
  // Only the two tournament flags bring a line of their own; a plain level and course mode have
  // none. Course mode differs from the plain level by prebuilt alone.
  for (const Case& c : {Case{false, false, false, std::nullopt}, Case{true, false, false, "tm-line"},
                        Case{false, true, false, "past-line"}, Case{false, false, true, std::nullopt}}) {
    dm.isTournament = c.tournament;
    dm.isPastTM = c.past;
    dm.isCourse = c.course;
    std::optional<CourseToBuild> b = hole_data::CourseToBuildNow();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->holeNumber, 12);
    EXPECT_EQ(b->prebuilt, c.course);
    EXPECT_EQ(b->ownLine, c.line);
  }
  DataManager::Instance = nullptr;
}

TEST(CourseDataTest, LevelNumbersMapToFilesLinesAndWorlds) {
  // The results fit (level - 1) / 100: level 100 gives 0 and 101 gives 1. Level 0 has no file and
  // gives an empty name.
  EXPECT_EQ(CourseDataFileName(1), "course_0.txt");
  EXPECT_EQ(CourseDataFileName(100), "course_0.txt");
  EXPECT_EQ(CourseDataFileName(101), "course_1.txt");
  EXPECT_EQ(CourseDataFileName(1000), "course_9.txt");
  EXPECT_EQ(CourseDataFileName(0), "");
  // Twenty levels make a world and the ten worlds repeat after 200: level 21 gives 20 / 20 = 1,
  // and level 201 gives 200 / 20 = 10, which wraps to 0.
  const std::pair<int, int> worlds[] = {{1, 0}, {20, 0}, {21, 1}, {200, 9}, {201, 0}, {1000, 9}};
  for (auto [level, world] : worlds) EXPECT_EQ(CourseWorldIndex(level), world) << level;

  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_course_data_lines_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "course_0.txt", std::ios::binary) << "L0\r\nL1\rL2\n\nL4";
  EXPECT_EQ(ReadCourseDataString(1, dir.string()), "L0");
  EXPECT_EQ(ReadCourseDataString(2, dir.string()), "L1");
  EXPECT_EQ(ReadCourseDataString(3, dir.string()), "L2");
  // An empty line counts as a line, so L4 is level 5. The empty result is the same as for a
  // missing line, a missing file or a level below 1, so a caller cannot tell them apart.
  EXPECT_EQ(ReadCourseDataString(4, dir.string()), "");
  EXPECT_EQ(ReadCourseDataString(5, dir.string()), "L4");
  EXPECT_EQ(ReadCourseDataString(6, dir.string()), "") << "fewer lines than asked for";
  EXPECT_EQ(ReadCourseDataString(0, dir.string()), "");
  EXPECT_EQ(ReadCourseDataString(-5, dir.string()), "");
  EXPECT_EQ(ReadCourseDataString(101, dir.string()), "") << "missing file";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelvo::test
