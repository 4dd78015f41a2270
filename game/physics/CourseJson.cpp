/*
 * Converts course records to the JSON that authors edit and back, checking strictly on the way in.
 * A read passes each list entry to ReadRecord, which uses the name rules and the sub-data kind
 * table of CourseRecord to decide what that entry may hold. The reading helpers return false and
 * fill an error string, and callers put their own context in front of it. Writing does no checks:
 * it pads missing sub-data and prints floats in their short form.
 */
#include "game/physics/CourseJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kelvo {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// The double that prints as the shortest text reading back as the same float, so -2.1f is
// written "-2.1" and not "-2.0999999046325684".
double Nice(float f) {
  // The longest shortest-form floats, such as -1.17549435e-38, have 15 characters, so the buffer
  // has room for the terminator, which strtod needs and to_chars does not write.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

ojson Vec(const glm::vec3& v) { return ojson::array({Nice(v.x), Nice(v.y), Nice(v.z)}); }

ojson Pose(const CoursePose& p) {
  ojson j;
  j["position"] = Vec(p.position);
  j["angles"] = Vec(p.angles);
  j["scale"] = Vec(p.scale);
  return j;
}

// A missing key succeeds and leaves `out` as it was, which is how the defaults of CoursePose
// survive. After a failure `out` may be partly overwritten.
bool ReadVec(const json& obj, const char* key, glm::vec3& out, std::string& err) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_array() || it->size() != 3) {
    err = std::string("'") + key + "' must be an array of three numbers";
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!(*it)[i].is_number()) {
      err = std::string("'") + key + "' must be an array of three numbers";
      return false;
    }
    out[i] = (*it)[i].get<float>();
    // JSON numbers are held as doubles, so 1e39 is valid there but too large for a float; the test
    // has to come after the narrowing.
    if (!std::isfinite(out[i])) {
      err = std::string("'") + key + "' must be finite";
      return false;
    }
  }
  return true;
}

bool CheckKeys(const json& obj, std::initializer_list<std::string_view> allowed, std::string& err) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string& k = it.key();
    if (k.starts_with("_")) continue;
    bool ok = false;
    for (std::string_view a : allowed) ok = ok || k == a;
    if (!ok) {
      err = "unknown key '" + k + "'";
      return false;
    }
  }
  return true;
}

bool ReadPose(const json& obj, CoursePose& pose, std::string& err) {
  return ReadVec(obj, "position", pose.position, err) && ReadVec(obj, "angles", pose.angles, err) &&
         ReadVec(obj, "scale", pose.scale, err);
}

bool ReadRecord(const json& j, CourseRecord& rec, std::string& err) {
  if (!j.is_object()) {
    err = "a record must be an object";
    return false;
  }
  if (!CheckKeys(j, {"name", "storedName", "position", "angles", "scale", "camera", "sub"}, err)) return false;
  // The order matters: operator[] on a const object needs the key to exist, and get needs a
  // string.
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
    err = "'name' must be a non-empty string";
    return false;
  }
  const std::string name = j["name"].get<std::string>();
  rec.name = StripSubDataMarker(name);
  // "Roto1@" strips to "Roto1" and so differs from itself, which refuses it here; a name made only
  // of "@" strips to nothing.
  if (rec.name != name || rec.name.empty()) {
    err = "'name' must be the template name without '@' (use 'storedName' for an exact spelling)";
    return false;
  }
  if (auto it = j.find("storedName"); it != j.end()) {
    if (!it->is_string() || StripSubDataMarker(it->get<std::string>()) != rec.name) {
      err = "'storedName' must be the name with or without trailing '@'";
      return false;
    }
    rec.storedName = it->get<std::string>();
  }
  if (!ReadPose(j, rec.pose, err)) return false;
  if (auto it = j.find("camera"); it != j.end()) {
    if (rec.name != kCourseCameraPivotName) {
      err = "only \"CourseCameraPivot\" records carry a camera";
      return false;
    }
    if (!it->is_object() || !CheckKeys(*it, {"position", "angles", "scale"}, err)) {
      // `err` is still empty here unless CheckKeys filled it, so an empty one means the value was
      // not an object. This relies on the caller passing in an empty `err`.
      if (err.empty()) err = "'camera' must be an object";
      err = "camera: " + err;
      return false;
    }
    CoursePose cam;
    if (!ReadPose(*it, cam, err)) {
      err = "camera: " + err;
      return false;
    }
    rec.camera = cam;
  } else if (rec.name == kCourseCameraPivotName) {
    // The stream holds camera vectors for every pivot, so a pivot authored without a camera gets
    // the default pose.
    rec.camera = CoursePose{};
  }
  const CourseSubDataKind* kind = FindCourseSubDataKind(rec.name);
  if (auto it = j.find("sub"); it != j.end()) {
    if (!kind) {
      err = "'" + rec.name + "' takes no sub-data";
      return false;
    }
    if (!it->is_object()) {
      err = "'sub' must be an object";
      return false;
    }
    // Values are stored by their place in the kind's field list, not in JSON order. For "Roto1",
    // {"ySpeed": 60} gives 0, 60, 0, 0.
    rec.subData.assign(kind->fields.size(), 0.0f);
    for (auto f = it->begin(); f != it->end(); ++f) {
      if (f.key().starts_with("_")) continue;
      size_t i = 0;
      while (i < kind->fields.size() && kind->fields[i] != f.key()) ++i;
      if (i == kind->fields.size()) {
        err = "'" + f.key() + "' is not a field of " + std::string(kind->component);
        return false;
      }
      if (!f->is_number() || !std::isfinite(f->get<float>())) {
        err = "sub-data '" + f.key() + "' must be a finite number";
        return false;
      }
      rec.subData[i] = f->get<float>();
    }
  } else if (kind) {
    rec.subData.assign(kind->fields.size(), 0.0f);
  }
  // What the stream will hold decides whether sub-data is there.
  rec.hasSubData = kind && rec.WrittenName().ends_with('@');
  // With "storedName": "Roto1" the name is written without "@", so even valid "sub" values are
  // dropped: floats without the marker would not be read back.
  if (!rec.hasSubData) rec.subData.clear();
  return true;
}

}  // namespace

// Keys appear in the order they are inserted, since ordered_json does not sort them. "storedName"
// is left out for the canonical spelling, and "sub" names every field of the kind.
ojson CourseRecordToJson(const CourseRecord& r) {
  ojson j;
  j["name"] = r.name;
  if (!r.storedName.empty()) j["storedName"] = r.storedName;
  j["position"] = Vec(r.pose.position);
  j["angles"] = Vec(r.pose.angles);
  j["scale"] = Vec(r.pose.scale);
  if (r.camera) j["camera"] = Pose(*r.camera);
  if (r.hasSubData)
    if (const CourseSubDataKind* kind = FindCourseSubDataKind(r.name)) {
      ojson sub = ojson::object();
      for (size_t i = 0; i < kind->fields.size(); ++i)
        sub[std::string(kind->fields[i])] = Nice(i < r.subData.size() ? r.subData[i] : 0.0f);
      j["sub"] = sub;
    }
  return j;
}

ojson CourseRecordsToJson(std::span<const CourseRecord> records) {
  ojson arr = ojson::array();
  for (const CourseRecord& r : records) arr.push_back(CourseRecordToJson(r));
  ojson doc;
  doc["records"] = arr;
  return doc;
}

// The outer layout is built by hand because dump() puts either everything or nothing on one line.
// Each record starts on its own line with four spaces, and the comma goes before every record but
// the first.
std::string CourseRecordsToJsonText(std::span<const CourseRecord> records) {
  std::string out = "{\n  \"records\": [";
  for (size_t i = 0; i < records.size(); ++i) {
    out += i ? ",\n    " : "\n    ";
    out += CourseRecordToJson(records[i]).dump();
  }
  out += records.empty() ? "]\n}" : "\n  ]\n}";
  return out;
}

// Stops at the first bad record and keeps those read before it, so callers must look at `ok` and
// not at the list. Other keys of the document object, such as "title", are ignored. The index in
// the error counts from 0.
CourseJsonRead CourseRecordsFromJson(const json& doc) {
  CourseJsonRead out;
  const json* list = &doc;
  if (doc.is_object()) {
    auto it = doc.find("records");
    if (it == doc.end()) {
      out.ok = false;
      out.error = "the course has no 'records' list";
      return out;
    }
    list = &*it;
  }
  if (!list->is_array()) {
    out.ok = false;
    out.error = "'records' must be a list";
    return out;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    CourseRecord rec;
    std::string err;
    if (!ReadRecord((*list)[i], rec, err)) {
      out.ok = false;
      out.error = "record " + std::to_string(i) + ": " + err;
      return out;
    }
    out.records.push_back(std::move(rec));
  }
  return out;
}

}  // namespace kelvo
