#pragma once
// CourseBuilder: the component of the game scene that lays out a level's hole. It reads the
// level's course data line (or a tournament hole's line), decrypts it and creates one course
// template instance per record as its own child, in record order. In edit mode it keeps the
// children it already has, and its writer side turns them back into a line (authoring).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/physics/CourseRecord.h"
#include "game/physics/HoleClock.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Reads the sub-data of one record into the created instance. False when the stream ends
// inside it (the build stops there).
using CourseSubDataReader =
    std::function<bool(CourseStreamReader& in, engine::GameObject& instance, std::string* error)>;
// Writes the sub-data of a placed object, exactly the fields its reader reads.
using CourseSubDataWriter = std::function<void(CourseStreamWriter& out, engine::GameObject& obj)>;

// How a sub-data kind reaches its component: `set` gives the values (in field order) to the
// first component of the kind in the instance or its descendants; `get` reads them back for
// the writer. Registered by the module that owns the component.
struct CourseSubDataTarget {
  std::function<bool(engine::GameObject& instance, std::span<const float> values)> set;
  std::function<bool(engine::GameObject& obj, std::vector<float>& values)> get;
};

// The outcome of one build from a line.
struct CourseBuildReport {
  bool ok = true;
  size_t created = 0;       // instances created
  size_t failedRecord = 0;  // when !ok and the line opened: the record the build stopped at
  std::string error;
};

// What a builder lays out when it starts, as its controller hands it over (the game controller
// fills it from the play selection before the builder starts).
struct CourseToBuild {
  int32_t holeNumber = 0;
  // Course-mode holes are prebuilt in their course scene: the builder removes itself.
  bool prebuilt = false;
  // A tournament hole (or a past one) builds from its own line after the level's.
  std::optional<std::string> ownLine;
};

class CourseBuilder : public engine::Component {
 public:
  int32_t holeNumber = 0;
  bool isEditMode = false;
  // The tournament or past-tournament hole's line built nothing (it does not decode): the hole
  // cannot start, and its controller takes the player back.
  bool buildFailed = false;
  std::string pathCoursePrefab{kCoursePrefabPath};
  std::string nameOfCourseCamera{kCourseCameraPivotName};
  // Created objects tagged "CourseObject", in creation order (direct children of the builder).
  std::vector<engine::GameObject*> listCourseObjects;
  std::map<std::string, CourseSubDataReader, std::less<>> dicLoadSubData;
  std::map<std::string, CourseSubDataWriter, std::less<>> dicWriteSubData;

  // The hole's own clock and chance (see HoleClock); the hole controller starts it when the
  // hole opens.
  HoleClock holeClock;

  // What Start builds; without it, the hole numbered holeNumber.
  std::optional<CourseToBuild> toBuild;

  // Builds what toBuild names (see CourseToBuild); in edit mode only lists the children.
  void Start() override;

  // holeNumber = target; removes every child; builds from the level's line.
  CourseBuildReport LoadCourse(int targetHoleNumber);
  // Builds from one course data line; the children already there stay.
  CourseBuildReport LoadCourseData(std::string_view dataStr);
  // Builds from records already decoded (tools, tests).
  CourseBuildReport LoadCourseRecords(std::span<const uint8_t> plain);
  // Destroys every child (at the end of the frame) and empties listCourseObjects.
  void RemoveAllCourseObjectsUnderThisObject();
  // listCourseObjects = the direct children tagged "CourseObject".
  void SetAllCouseObjectsToList();
  const std::vector<engine::GameObject*>& GetCouseObjectList() const { return listCourseObjects; }

  // Fills dicLoadSubData with the readers of every name that has a sub-data kind.
  void RegisterSubDataReaders();
  // Fills dicWriteSubData with the writers of the kinds whose component is registered.
  void RegisterSubDataWriters();

  // ---- authoring ----
  // The record of one placed object: template name from the object's name, its local pose,
  // the camera pose for the camera pivot, the sub-data through dicWriteSubData.
  CourseRecord MakeRecord(engine::GameObject& obj) const;
  // Records of the direct children (active or not), in sibling order.
  std::vector<CourseRecord> CollectCourseRecords() const;
  // The record stream of the children, and the encrypted line of it.
  std::vector<uint8_t> WriteCourseRecordStream() const;
  std::string WriteCourseDataString() const;

  static void WriteSubDataRotoSegment(CourseStreamWriter& writer, engine::GameObject& obj);
  static void WriteSubDataAutoDoor(CourseStreamWriter& writer, engine::GameObject& obj);

  // Connects a sub-data kind ("RotoSegment", "AutoDoor") to its component.
  static void RegisterSubDataTarget(std::string component, CourseSubDataTarget target);
  static const CourseSubDataTarget* FindSubDataTarget(std::string_view component);

  // The first camera object inside a camera pivot instance: the first object below it with
  // an engine Camera, else the first named "Camera".
  static engine::GameObject* FindCameraObject(engine::GameObject& pivot);

 private:
  CourseBuildReport Build(std::span<const uint8_t> plain);
};

}  // namespace kelvo
