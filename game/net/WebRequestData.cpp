/*
 * Turns the JSON object of a reply into a flat record and a record back into JSON. FromJson
 * refuses a body that is not an object, then passes each known key to the helper for its field's
 * type. A helper writes its field only once the value has converted in full, so one bad value
 * costs that field and not the whole reply. The keys are spelled out in both directions, so a new
 * field has to be added to FromJson and ToJson alike.
 */
#include "game/net/WebRequestData.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace kelvo {

namespace {

using json = nlohmann::json;

// JSON integers (and integral numbers written with a fraction, "3.0") within 32 bits.
bool ToInt32(const json& v, int32_t* out) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // is_number_integer is true for unsigned values too, so these are split off and read as
    // uint64; read as int64, a value above its maximum could come out negative and pass the range
    // check.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max())) return false;
      *out = static_cast<int32_t>(u);
      return true;
    }
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    *out = static_cast<int32_t>(i);
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d != static_cast<double>(static_cast<std::int64_t>(d)) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    *out = static_cast<int32_t>(d);
    return true;
  }
  // Booleans, null, lists, objects and texts end here. A quoted "12" is not turned into a number,
  // although ToText does convert the other way.
  return false;
}

// Texts; a number given for a text field is taken as its decimal text (ids sent as numbers).
bool ToText(const json& v, std::string* out) {
  if (v.is_string()) {
    *out = v.get<std::string>();
    return true;
  }
  if (v.is_number_integer() || v.is_number_unsigned()) {
    *out = v.dump();
    return true;
  }
  // Numbers with a fraction part are refused as well: 12 becomes "12", but 1.5 leaves the field
  // empty.
  return false;
}

void Int(const json& doc, const char* key, int32_t* field) {
  auto it = doc.find(key);
  // The result of ToInt32 can be ignored, because on false it has not written to the field.
  if (it != doc.end()) ToInt32(*it, field);
}

void Text(const json& doc, const char* key, std::string* field) {
  auto it = doc.find(key);
  if (it != doc.end()) ToText(*it, field);
}

// A list whose entries do not all have the expected type stays empty: a partial list would
// break the parallel lists of a ranking.
void IntList(const json& doc, const char* key, std::vector<int32_t>* field) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return;
  std::vector<int32_t> out;
  for (const auto& e : *it) {
    int32_t v = 0;
    // The entries collect in a local list, so leaving early keeps the field as it was: [1, "x", 3]
    // gives an empty list and not {1, 3}, whose second entry would line up with the wrong name.
    if (!ToInt32(e, &v)) return;
    out.push_back(v);
  }
  *field = std::move(out);
}

// Same all-or-nothing rule as IntList, with numbers accepted as text: [7, "a"] gives {"7", "a"},
// and a null entry leaves the field empty.
void TextList(const json& doc, const char* key, std::vector<std::string>* field) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return;
  std::vector<std::string> out;
  for (const auto& e : *it) {
    std::string v;
    if (!ToText(e, &v)) return;
    out.push_back(std::move(v));
  }
  *field = std::move(out);
}

}  // namespace

std::optional<WebRequestData> WebRequestData::FromJson(std::string_view body) {
  // Broken text gives a discarded value here instead of an exception, and the object check then
  // turns it away.
  const json doc = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  WebRequestData d;
  // Keys that are not listed here are ignored, and the order of the calls does not matter. An
  // empty object still decodes, to a record of defaults with errcd 0.
  Int(doc, "errcd", &d.errcd);
  Text(doc, "error_msg", &d.error_msg);
  Text(doc, "userid", &d.userid);
  Int(doc, "kind", &d.kind);
  Text(doc, "tick", &d.tick);
  Text(doc, "runtime", &d.runtime);
  Int(doc, "score", &d.score);
  Int(doc, "userrank", &d.userrank);
  IntList(doc, "list_userid", &d.list_userid);
  IntList(doc, "list_score", &d.list_score);
  TextList(doc, "list_username", &d.list_username);
  IntList(doc, "list_rank", &d.list_rank);
  TextList(doc, "resultcsv", &d.resultcsv);
  Int(doc, "val", &d.val);
  Text(doc, "code", &d.code);
  Text(doc, "lbname", &d.lbname);
  Text(doc, "msg", &d.msg);
  Int(doc, "num", &d.num);
  IntList(doc, "list_point", &d.list_point);
  TextList(doc, "list_csv", &d.list_csv);
  IntList(doc, "list_season_info", &d.list_season_info);
  Int(doc, "score4", &d.score4);
  Text(doc, "usable_ball", &d.usable_ball);
  return d;
}

nlohmann::json WebRequestData::ToJson() const {
  // nlohmann builds an object from this because each element is a pair that starts with a string.
  // Fields at their default are written too, so the result no longer shows which keys the reply
  // had.
  return json{{"errcd", errcd},
              {"error_msg", error_msg},
              {"userid", userid},
              {"kind", kind},
              {"tick", tick},
              {"runtime", runtime},
              {"score", score},
              {"userrank", userrank},
              {"list_userid", list_userid},
              {"list_score", list_score},
              {"list_username", list_username},
              {"list_rank", list_rank},
              {"resultcsv", resultcsv},
              {"val", val},
              {"code", code},
              {"lbname", lbname},
              {"msg", msg},
              {"num", num},
              {"list_point", list_point},
              {"list_csv", list_csv},
              {"list_season_info", list_season_info},
              {"score4", score4},
              {"usable_ball", usable_ball}};
}

}  // namespace kelvo
