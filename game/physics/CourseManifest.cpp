/*
 * Guards course files against lost lines and changed bytes, and holds the list of template names.
 * Writing a manifest and checking a file both go through CourseFileFactsOf, so the two sides count
 * and hash alike. Both work on whole file texts in memory and leave file access to the caller.
 */
#include "game/physics/CourseManifest.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/crypto/Sha256.h"

namespace kelvo {

// CR LF counts once and a lone CR counts too: "a\r\nb" gives 2, "a\n" gives 1 and an empty text 0.
// The rule has to agree with how level lines are split, or a level number would point at another
// line.
int CountCourseFileLines(std::string_view text) {
  int lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lines;
    } else if (text[i] == '\r') {
      ++lines;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
  return lines;
}

CourseFileFacts CourseFileFactsOf(std::string_view text) {
  return {CountCourseFileLines(text), engine::Sha256Hex(text)};
}

std::string CourseManifestText(const std::map<std::string, std::string>& files) {
  nlohmann::ordered_json j;
  j["files"] = nlohmann::ordered_json::object();
  for (const auto& [name, text] : files) {
    const CourseFileFacts f = CourseFileFactsOf(text);
    j["files"][name] = {{"lines", f.lines}, {"sha256", f.sha256}};
  }
  return j.dump(2) + "\n";
}

engine::Result<void> CheckCourseFile(const std::optional<std::string>& manifest, std::string_view fileName,
                                     std::string_view text) {
  using R = engine::Result<void>;
  if (!manifest) return R::Ok();
  const std::string file(fileName);
  // Parsing without exceptions yields a discarded value for bad text. That is not an object, so a
  // damaged or empty manifest refuses the file, unlike an absent one, which passes it.
  const auto j = nlohmann::json::parse(*manifest, nullptr, false);
  if (!j.is_object() || !j.contains("files") || !j["files"].is_object())
    return R::Fail(std::string(kCourseManifestName) + " cannot be read, so " + file + " is refused");
  const auto& files = j["files"];
  auto it = files.find(file);
  if (it == files.end() || !it->is_object()) return R::Fail(file + " is not in " + kCourseManifestName);
  // A missing count becomes -1, which no text can have, so the entry is refused.
  const int lines = it->value("lines", -1);
  const std::string sha = it->value("sha256", std::string());
  const CourseFileFacts f = CourseFileFactsOf(text);
  if (f.lines != lines)
    return R::Fail(file + " has " + std::to_string(f.lines) + " lines, its manifest says " + std::to_string(lines));
  if (f.sha256 != sha) return R::Fail(file + " does not match the hash in its manifest");
  return R::Ok();
}

namespace {
// The size must match the list: an unfilled slot would be an empty string view and make "" a known
// template.
constexpr std::array<std::string_view, 56> kTemplates = {
    "AutoDoor",      "Block",          "Booster",          "BoosterStrong",   "Bumper",         "Chicken",
    "CourseCameraPivot", "Crate",      "CrateLarge",       "Cup",             "CupEnd",         "DecoFlag",
    "DecoPulse",     "DecoSpinner",    "DecoWater",        "DecoWindmill",    "FloorBridge",    "FloorCorner",
    "FloorEnd",      "FloorFlat",      "FloorFlatHalf",    "FloorFlatRails",  "FloorNarrow",    "FloorNarrowRails",
    "FloorRamp",     "FloorSlope",     "FloorSlopeGentle", "FloorSlopeSteep", "HoleNumberSign", "JumpPad",
    "OBFloor",       "OutArea",        "OutWater",         "RailLong",        "RailShort",      "RailStraight",
    "Roto1",         "Roto2",          "Roto3",            "Roto3r",          "Roto4",          "Roto5",
    "RotoBooster",   "RotoEmpty",      "RotoSegment",      "RotoWdTube",      "SlideWood",      "SwitchGate",
    "SwitchGate3",   "Tee",            "TreasureBox",      "Wall",            "WallShort",      "Wind",
    "ZoneIce",       "ZoneSand",
};
}  // namespace

std::span<const std::string_view> KnownCourseTemplates() { return kTemplates; }

// Compares the exact template name. "Roto1@" and "CameraTarget" are not in the list, so strip the
// marker and map the alias first.
bool IsKnownCourseTemplate(std::string_view name) {
  return std::find(kTemplates.begin(), kTemplates.end(), name) != kTemplates.end();
}

}  // namespace kelvo
