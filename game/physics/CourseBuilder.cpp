/*
 * Lays out a hole by turning an encrypted course line into template instances under the builder,
 * and turns such children back into a line. Start picks the source; LoadCourse fetches the level's
 * line, LoadCourseData decrypts a line, and Build walks its records from front to back. Records
 * follow each other in one stream, so a sub-data reader must consume its values before the next
 * record can be read. Start therefore fills dicLoadSubData before it builds. It does not fill
 * dicWriteSubData, so a caller that wants sub-data in its written records runs
 * RegisterSubDataWriters first.
 */
#include "game/physics/CourseBuilder.h"

#include "engine/time/Time.h"
#include "game/base/AppFrame.h"
#include "game/physics/CourseManifest.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/render/Camera.h"
#include "game/physics/CourseData.h"
#include "game/physics/CourseLine.h"

namespace kelvo {
namespace {

// The map is created on first use, so a module may register its component during static
// initialisation, whatever the order of the source files.
std::map<std::string, CourseSubDataTarget, std::less<>>& Targets() {
  static std::map<std::string, CourseSubDataTarget, std::less<>> t;
  return t;
}

// Writes exactly one float per field of the kind, which keeps the stream in step with the reader.
// With three fields and a getter that gives two values, the third is written as 0; without a
// target, or when the getter returns false, all three are 0.
void WriteSubDataOf(CourseStreamWriter& writer, engine::GameObject& obj, const CourseSubDataKind& kind) {
  std::vector<float> values(kind.fields.size(), 0.0f);
  if (const CourseSubDataTarget* t = CourseBuilder::FindSubDataTarget(kind.component); t && t->get) {
    std::vector<float> got;
    if (t->get(obj, got))
      for (size_t i = 0; i < values.size() && i < got.size(); ++i) values[i] = got[i];
  }
  for (float v : values) writer.WriteFloat(v);
}

// Depth first: a child's whole subtree is searched before its next sibling. The name of `t` itself
// is not compared.
engine::GameObject* FindNamed(engine::Transform* t, std::string_view name) {
  for (engine::Transform* c : t->children()) {
    if (c->gameObject()->name == name) return c->gameObject();
    if (engine::GameObject* g = FindNamed(c, name)) return g;
  }
  return nullptr;
}

}  // namespace

void CourseBuilder::RegisterSubDataTarget(std::string component, CourseSubDataTarget target) {
  Targets()[std::move(component)] = std::move(target);
}

// The pointer leads into the registry. Map nodes do not move, so it outlives later registrations,
// but registering the same component again replaces the target behind it.
const CourseSubDataTarget* CourseBuilder::FindSubDataTarget(std::string_view component) {
  auto it = Targets().find(component);
  return it == Targets().end() ? nullptr : &it->second;
}

engine::GameObject* CourseBuilder::FindCameraObject(engine::GameObject& pivot) {
  if (engine::Camera* cam = pivot.GetComponentInChildren<engine::Camera>(true)) return cam->gameObject();
  return FindNamed(pivot.transform(), "Camera");
}

// Subtracts in double and narrows afterwards. Near 100000 seconds neighbouring floats are about
// 0.008 apart, so narrowing first would make short intervals jump.
float HoleClock::Now() const { return static_cast<float>(engine::Time::timeAsDouble() - origin); }

void CourseBuilder::Start() {
  if (toBuild) {
    holeNumber = toBuild->holeNumber;
    if (toBuild->prebuilt) {
      engine::Object::Destroy(gameObject());
      return;
    }
  }
  RegisterSubDataReaders();
  if (isEditMode) {
    SetAllCouseObjectsToList();
    return;
  }
  const bool ownLine = toBuild && toBuild->ownLine;
  // Number 0 or below reads no level line. A hole with its own line takes the other branch, where
  // the level's report is dropped because its objects are replaced just below.
  if (holeNumber > 0 && !ownLine) {
    const CourseBuildReport report = LoadCourse(holeNumber);
    // A level whose line is missing, refused (its course file does not match the manifest) or
    // unreadable builds nothing, and the hole cannot start: the player is told why.
    if (!report.ok && report.created == 0) {
      AppFrame& frame = AppFrame::Get();
      if (frame.ShowCommonMessageDialog && frame.GetLocalizedStr)
        frame.ShowCommonMessageDialog(frame.GetLocalizedStr("Msg_CourseDataDamaged"));
    }
  } else if (holeNumber > 0) {
    LoadCourse(holeNumber);
  }
  if (ownLine) {
    RemoveAllCourseObjectsUnderThisObject();
    const CourseBuildReport report = LoadCourseData(*toBuild->ownLine);
    // True only when nothing was created. If record 5 names an unknown template, records 0 to 4
    // already stand, created is 5 and the flag stays false.
    buildFailed = !report.ok && report.created == 0;
  }
}

void CourseBuilder::RegisterSubDataReaders() {
  for (std::string_view name : CourseSubDataNames()) {
    const CourseSubDataKind* kind = FindCourseSubDataKind(name);
    dicLoadSubData[std::string(name)] = [kind](CourseStreamReader& in, engine::GameObject& instance,
                                                std::string* error) {
      std::vector<float> values;
      if (!ReadCourseSubData(in, *kind, values, error)) return false;
      // Looked up when a record is read, not when the reader is registered, so the component's
      // module may register after this builder has started.
      const CourseSubDataTarget* t = FindSubDataTarget(kind->component);
      // The values have already been consumed here, so an instance that cannot take them costs
      // only a warning and the next record still starts at the right place.
      if (!t || !t->set || !t->set(instance, values))
        KLOG_WARN("course", "'{}' has no {} to take its sub-data", instance.name, kind->component);
      return true;
    };
  }
}

void CourseBuilder::RegisterSubDataWriters() {
  for (std::string_view name : CourseSubDataNames()) {
    const CourseSubDataKind* kind = FindCourseSubDataKind(name);
    if (kind->component == "RotoSegment")
      dicWriteSubData[std::string(name)] = &CourseBuilder::WriteSubDataRotoSegment;
    else if (kind->component == "AutoDoor")
      dicWriteSubData[std::string(name)] = &CourseBuilder::WriteSubDataAutoDoor;
  }
}

void CourseBuilder::WriteSubDataRotoSegment(CourseStreamWriter& writer, engine::GameObject& obj) {
  WriteSubDataOf(writer, obj, *FindCourseSubDataKind("RotoSegment"));
}

void CourseBuilder::WriteSubDataAutoDoor(CourseStreamWriter& writer, engine::GameObject& obj) {
  WriteSubDataOf(writer, obj, *FindCourseSubDataKind("AutoDoor"));
}

// The old children are given up before the new line is read, so a line that cannot be opened
// leaves an empty hole, not the previous one.
CourseBuildReport CourseBuilder::LoadCourse(int targetHoleNumber) {
  holeNumber = targetHoleNumber;
  RemoveAllCourseObjectsUnderThisObject();
  return LoadCourseData(GetCourseDataString(targetHoleNumber));
}

// The list is emptied although the children stay, so afterwards it holds only objects of this
// build. Failures before Build leave failedRecord at 0; the error text tells them from a failure
// in record 0.
CourseBuildReport CourseBuilder::LoadCourseData(std::string_view dataStr) {
  listCourseObjects.clear();
  CourseBuildReport report;
  if (dataStr.empty()) {
    report.ok = false;
    report.error = "no course data";
    KLOG_ERROR("course", "hole {}: no course data", holeNumber);
    return report;
  }
  auto plain = DecryptCourseLine(dataStr, CourseDataPassword());
  if (!plain) {
    report.ok = false;
    report.error = "the course data line cannot be opened: " + plain.error();
    KLOG_ERROR("course", "hole {}: {}", holeNumber, report.error);
    return report;
  }
  return Build(*plain);
}

CourseBuildReport CourseBuilder::LoadCourseRecords(std::span<const uint8_t> plain) {
  listCourseObjects.clear();
  return Build(plain);
}

CourseBuildReport CourseBuilder::Build(std::span<const uint8_t> plain) {
  CourseBuildReport report;
  engine::World& world = engine::Engine::Current().world();
  // One batch for the whole course: every pose and sub-data value is in place before any
  // collider or obstacle wakes.
  world.BeginAwakeBatch();
  CourseStreamReader in(plain);
  size_t index = 0;
  // Captures index by reference, so it names the record being read at that moment. Callers leave
  // the loop with break, not return, because EndAwakeBatch must still run for the objects already
  // created.
  auto fail = [&](std::string why) {
    report.ok = false;
    report.failedRecord = index;
    report.error = "record " + std::to_string(index) + ": " + why;
    KLOG_ERROR("course", "hole {}: {}; the build stops here", holeNumber, report.error);
  };
  for (; !in.AtEnd(); ++index) {
    CourseRecord rec;
    std::string err;
    if (!ReadCourseRecordHead(in, rec, &err, nameOfCourseCamera)) {
      fail(err);
      break;
    }
    const std::string templateName = CourseTemplateName(rec.name, nameOfCourseCamera);
    // Only the course templates are looked up: a damaged line names garbage, and a line from
    // the server must not reach other templates.
    if (!IsKnownCourseTemplate(templateName)) {
      fail("'" + templateName + "' is not a course template");
      break;
    }
    const std::string path = pathCoursePrefab + templateName;
    engine::GameObject* obj = engine::Prefabs::Instantiate(path, transform());
    if (!obj) {
      fail("template '" + path + "' does not exist");
      break;
    }
    // Counted before the sub-data is read: if record 0 breaks off inside its sub-data, created is
    // 1, failedRecord is 0 and the instance remains.
    ++report.created;
    // MakeRecord derives the template name from the object's name, so this keeps the instance
    // writable as a record.
    obj->name = templateName;
    engine::Transform* t = obj->transform();
    t->SetLocalPosition(rec.pose.position);
    t->SetLocalEulerAngles(rec.pose.angles);
    t->SetLocalScale(rec.pose.scale);
    if (rec.camera) {
      if (engine::GameObject* cam = FindCameraObject(*obj)) {
        engine::Transform* ct = cam->transform();
        ct->SetLocalPosition(rec.camera->position);
        ct->SetLocalEulerAngles(rec.camera->angles);
        ct->SetLocalScale(rec.camera->scale);
      } else {
        KLOG_WARN("course", "record {}: '{}' has no camera", index, path);
      }
    }
    if (obj->CompareTag("CourseObject")) listCourseObjects.push_back(obj);
    // The stored name's trailing "@" says that sub-data follows. Without it nothing may be read
    // here, or the reader would eat into the next record.
    if (rec.WrittenName().ends_with('@')) {
      if (auto it = dicLoadSubData.find(rec.name); it != dicLoadSubData.end()) {
        if (!it->second(in, *obj, &err)) {
          fail(err);
          break;
        }
      }
    }
  }
  world.EndAwakeBatch();
  return report;
}

void CourseBuilder::RemoveAllCourseObjectsUnderThisObject() {
  // Destruction waits for the end of the frame, so the children are still listed until then. That
  // is why the walks that list or write children test IsDestroyed.
  for (engine::Transform* c : transform()->children()) engine::Object::Destroy(c->gameObject());
  listCourseObjects.clear();
}

void CourseBuilder::SetAllCouseObjectsToList() {
  listCourseObjects.clear();
  for (engine::Transform* c : transform()->children())
    if (!c->gameObject()->IsDestroyed() && c->gameObject()->CompareTag("CourseObject"))
      listCourseObjects.push_back(c->gameObject());
}

CourseRecord CourseBuilder::MakeRecord(engine::GameObject& obj) const {
  CourseRecord rec;
  rec.name = PlacedObjectTemplateName(obj.name);
  const engine::Transform* t = obj.transform();
  rec.pose = {t->localPosition(), t->localEulerAngles(), t->localScale()};
  // "CameraTarget" is written as it was read: the pivot without its camera.
  if (rec.name == kCourseCameraPivotName) {
    // A pivot without a camera object still gets a camera pose, with the default values.
    CoursePose cam;
    if (engine::GameObject* c = FindCameraObject(obj)) {
      const engine::Transform* ct = c->transform();
      cam = {ct->localPosition(), ct->localEulerAngles(), ct->localScale()};
    }
    rec.camera = cam;
  }
  if (auto it = dicWriteSubData.find(rec.name); it != dicWriteSubData.end()) {
    // Writers produce a stream while a record keeps floats, so the output goes through a scratch
    // stream and is read back until it runs out.
    CourseStreamWriter w;
    it->second(w, obj);
    CourseStreamReader r(w.bytes());
    float f;
    while (r.ReadFloat(f)) rec.subData.push_back(f);
    rec.hasSubData = true;
  } else if (FindCourseSubDataKind(rec.name)) {
    // No writer: no "@", so the readers read nothing for this record.
    rec.storedName = rec.name;
  }
  return rec;
}

std::vector<CourseRecord> CourseBuilder::CollectCourseRecords() const {
  std::vector<CourseRecord> out;
  for (engine::Transform* c : transform()->children())
    if (!c->gameObject()->IsDestroyed()) out.push_back(MakeRecord(*c->gameObject()));
  return out;
}

std::vector<uint8_t> CourseBuilder::WriteCourseRecordStream() const {
  const std::vector<CourseRecord> recs = CollectCourseRecords();
  return WriteCourseRecords(recs);
}

// Encrypts with the password LoadCourseData opens lines with, so the result can be loaded again.
std::string CourseBuilder::WriteCourseDataString() const {
  const std::vector<uint8_t> plain = WriteCourseRecordStream();
  return EncryptCourseLine(plain, CourseDataPassword());
}

}  // namespace kelvo
