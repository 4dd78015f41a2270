/*
 * Reads and writes the plain record stream and holds the naming rules that give it its shape. The
 * stream has no lengths or separators, so the name alone decides how many values follow: a pivot
 * name adds a camera pose, and "@" with an entry in the kind table adds floats. Reader and writer
 * must therefore decide from the same stripped name and marker. Any change to one side, or to the
 * kind table, has to be matched on the other.
 */
#include "game/physics/CourseRecord.h"

#include <cmath>

namespace kelvo {
namespace {

// The field order is both the stream order and the index into CourseRecord::subData, so reordering
// gives existing lines another meaning.
const CourseSubDataKind kRotoKind{"RotoSegment", {"xSpeed", "ySpeed", "zSpeed", "delay"}};
const CourseSubDataKind kDoorKind{"AutoDoor", {"offset", "openSpeed", "closeSpeed", "delay"}};

struct NamedKind {
  std::string_view name;
  const CourseSubDataKind* kind;
};

const std::vector<NamedKind>& KindTable() {
  static const std::vector<NamedKind> table = {
      {"Roto1", &kRotoKind},      {"Roto2", &kRotoKind},       {"Roto3", &kRotoKind},
      {"Roto3r", &kRotoKind},     {"Roto4", &kRotoKind},       {"Roto5", &kRotoKind},
      {"RotoBooster", &kRotoKind}, {"RotoEmpty", &kRotoKind},  {"RotoSegment", &kRotoKind},
      {"RotoWdTube", &kRotoKind}, {"AutoDoor", &kDoorKind},    {"SlideWood", &kDoorKind},
  };
  return table;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// `what` is put before the part name, as in "the data ends inside the camera angles". Parts read
// before a failure stay in `pose`.
bool ReadPose(CourseStreamReader& in, CoursePose& pose, const char* what, std::string* error) {
  const char* parts[3] = {"position", "angles", "scale"};
  glm::vec3* dst[3] = {&pose.position, &pose.angles, &pose.scale};
  for (int i = 0; i < 3; ++i) {
    if (!in.ReadVector(*dst[i])) {
      if (error) *error = std::string("the data ends inside the ") + what + parts[i];
      return false;
    }
    // Course lines can come from the server; a NaN or infinite pose would poison the physics
    // world, so it is refused like a damaged record.
    if (!Finite(*dst[i])) {
      if (error) *error = std::string("the ") + what + parts[i] + " is not a finite number";
      return false;
    }
  }
  return true;
}

}  // namespace

// The match is exact, so strip "@" first. The pointer refers to a static object and needs no
// release.
const CourseSubDataKind* FindCourseSubDataKind(std::string_view name) {
  for (const NamedKind& k : KindTable())
    if (k.name == name) return k.kind;
  return nullptr;
}

const std::vector<std::string_view>& CourseSubDataNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const NamedKind& k : KindTable()) n.push_back(k.name);
    return n;
  }();
  return names;
}

std::string CourseRecord::WrittenName() const {
  if (!storedName.empty()) return storedName;
  return FindCourseSubDataKind(name) ? name + "@" : name;
}

std::string CourseRecord::TemplateName() const { return CourseTemplateName(name); }

// For "Roto3r@@" `end` goes from 8 to 6, which leaves "Roto3r" and sets `marked`. A name of "@"
// alone becomes empty.
std::string StripSubDataMarker(std::string_view name, bool* marked) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] == '@') --end;
  if (marked) *marked = end != name.size();
  return std::string(name.substr(0, end));
}

std::string CourseTemplateName(std::string_view strippedName, std::string_view cameraPivotName) {
  if (strippedName == kCameraTargetName) return std::string(cameraPivotName);
  return std::string(strippedName);
}

std::string PlacedObjectTemplateName(std::string_view objectName) {
  const size_t spaced = objectName.find(" (");
  const size_t bare = objectName.find('(');
  size_t cut = std::string_view::npos;
  if (spaced != std::string_view::npos) cut = spaced;
  // In "Roto1 (3)" the finds give 5 and 6, so the cut at 5 also drops the space. In "Wall(Clone)
  // (2)" they give 11 and 4, and the earlier bracket wins.
  if (bare != std::string_view::npos && (cut == std::string_view::npos || bare < cut)) cut = bare;
  return std::string(cut == std::string_view::npos ? objectName : objectName.substr(0, cut));
}

bool ReadCourseRecordHead(CourseStreamReader& in, CourseRecord& out, std::string* error,
                          std::string_view cameraPivotName) {
  std::string stored;
  if (!in.ReadString(stored)) {
    if (error) *error = "bad template name: " + in.error();
    return false;
  }
  out.name = StripSubDataMarker(stored);
  // Clears what an earlier use of `out` may have left. storedName must be empty before the
  // comparison at the end, because WrittenName would otherwise return the old spelling instead of
  // the canonical one.
  out.storedName.clear();
  out.hasSubData = false;
  out.subData.clear();
  out.camera.reset();
  if (!ReadPose(in, out.pose, "", error)) return false;
  // Only the pivot's own name carries the camera; "CameraTarget" maps to it without.
  if (out.name == cameraPivotName) {
    CoursePose cam;
    if (!ReadPose(in, cam, "camera ", error)) return false;
    out.camera = cam;
  }
  // Keep the stored spelling only where it differs from the canonical one ("Wall@", "Roto1").
  if (stored != out.WrittenName()) out.storedName = std::move(stored);
  return true;
}

bool ReadCourseSubData(CourseStreamReader& in, const CourseSubDataKind& kind,
                       std::vector<float>& out, std::string* error) {
  // Four fields need 16 bytes. Testing this first means a short stream is left unread, and the
  // reads below cannot run out of data.
  const size_t need = kind.fields.size() * 4;
  if (in.remaining() < need) {
    if (error)
      *error = "the data ends inside the " + std::string(kind.component) + " sub-data (" +
               std::to_string(need) + " bytes needed, " + std::to_string(in.remaining()) + " left)";
    return false;
  }
  // Values are collected apart so that `out` changes only on success; a value that is not finite
  // still leaves the stream advanced.
  std::vector<float> values(kind.fields.size());
  for (size_t i = 0; i < values.size(); ++i) {
    (void)in.ReadFloat(values[i]);
    if (!std::isfinite(values[i])) {
      if (error) *error = "sub-data field '" + std::string(kind.fields[i]) + "' is not a finite number";
      return false;
    }
  }
  out = std::move(values);
  return true;
}

CourseReadResult ReadCourseRecords(std::span<const uint8_t> plain) {
  CourseReadResult result;
  CourseStreamReader in(plain);
  while (!in.AtEnd()) {
    // Kept for the error, since the reader has moved on by the time a record fails. Reading cannot
    // resume after a bad record, because nothing marks where the next one begins.
    const size_t start = in.position();
    CourseRecord rec;
    std::string err;
    bool good = ReadCourseRecordHead(in, rec, &err);
    if (good) {
      // Both conditions are needed: "Wall@" has the marker but no kind, and "Roto1" has a kind but
      // no marker, so neither is followed by floats.
      if (rec.WrittenName().ends_with('@'))
        if (const CourseSubDataKind* kind = FindCourseSubDataKind(rec.name)) {
          good = ReadCourseSubData(in, *kind, rec.subData, &err);
          rec.hasSubData = good;
        }
    }
    if (!good) {
      result.ok = false;
      result.failedRecord = result.records.size();
      result.failedOffset = start;
      result.error = std::move(err);
      return result;
    }
    result.records.push_back(std::move(rec));
  }
  return result;
}

// The written name decides what is written, not hasSubData: a "Roto1" record without a storedName
// goes out as "Roto1@" with four floats even when the flag is false.
void WriteCourseRecord(CourseStreamWriter& out, const CourseRecord& record) {
  const std::string written = record.WrittenName();
  out.WriteString(written);
  out.WriteVector(record.pose.position);
  out.WriteVector(record.pose.angles);
  out.WriteVector(record.pose.scale);
  bool marked = false;
  const std::string name = StripSubDataMarker(written, &marked);
  if (name == kCourseCameraPivotName) {
    // A pivot without a camera still writes the default pose, or the reader would take the next
    // record's bytes for it.
    const CoursePose cam = record.camera.value_or(CoursePose{});
    out.WriteVector(cam.position);
    out.WriteVector(cam.angles);
    out.WriteVector(cam.scale);
  }
  // Exactly as many floats as the kind has fields are written: 0, 60 becomes 0, 60, 0, 0, and
  // surplus values are dropped.
  if (marked)
    if (const CourseSubDataKind* kind = FindCourseSubDataKind(name))
      for (size_t i = 0; i < kind->fields.size(); ++i)
        out.WriteFloat(i < record.subData.size() ? record.subData[i] : 0.0f);
}

std::vector<uint8_t> WriteCourseRecords(std::span<const CourseRecord> records) {
  CourseStreamWriter w;
  for (const CourseRecord& r : records) WriteCourseRecord(w, r);
  return w.Take();
}

}  // namespace kelvo
