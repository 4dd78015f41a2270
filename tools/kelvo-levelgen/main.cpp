// kelvo-levelgen: writes the 1000 numbered levels as course data lines into course_0.txt ...
// course_9.txt (100 lines each) of the content folder, and their plans (path, turns,
// obstacles) into proofs/levels.json for the solver and the statistics.
//
//   kelvo-levelgen [--seed N] [--content-dir DIR] [--variants FILE] [--json-dir DIR]
//
// The levels are deterministic from the seed and each level's variant (proofs/variants.json:
// {"<level>": variant}; a level the solver could not prove is regenerated with the next
// variant). A line is kept as it stands when it already decodes to the same records, so an
// unchanged level keeps its bytes although every encryption draws a fresh salt and IV.
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "engine/platform/Folders.h"
#include "game/base/DeploySettings.h"
#include "game/data/ProgressTables.h"
#include "game/physics/CourseJson.h"
#include "game/physics/CourseLine.h"
#include "tools/kelvo-levelgen/LevelGen.h"

#include <nlohmann/json.hpp>

#include "game/physics/CourseManifest.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

std::vector<std::string> ReadLines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool WriteAtomically(const fs::path& p, const std::string& text) {
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"kelvo-levelgen: generates the 1000 numbered levels"};
  uint64_t seed = 20261223;
  std::string contentDir, variantsFile, jsonDir;
  app.add_option("--seed", seed, "generator seed");
  app.add_option("--content-dir", contentDir, "content folder (templates, settings; the course files are written here)");
  app.add_option("--variants", variantsFile, "JSON map level -> variant (default <content>/proofs/variants.json)");
  app.add_option("--json-dir", jsonDir, "also write each level in its JSON form (level_NNNN.json) here");
  if (auto code = app.parse(argc, argv)) return *code;
  engine::log::Get("core").set_level(engine::log::Level::off);

  if (!contentDir.empty()) engine::Folders::Get().content = contentDir;
  const fs::path content = engine::Folders::Get().content;
  std::string err;
  auto settings = DeploySettings::Load(DeploySettings::PathInContent(content.string()), {}, &err);
  if (!settings || settings->courseDataPassword.empty()) {
    std::cerr << "kelvo-levelgen: no course-data password in the deploy settings: " << err << "\n";
    return 2;
  }
  const std::string password = settings->courseDataPassword;

  std::map<int, int> variants, courseVariants;
  if (variantsFile.empty()) variantsFile = (content / "proofs" / "variants.json").string();
  if (fs::exists(variantsFile)) {
    std::ifstream in(variantsFile);
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
      std::cerr << "kelvo-levelgen: " << variantsFile << " is not a JSON object\n";
      return 1;
    }
    // "<level>" for a numbered level, "C<course><hole:02>" (C203) for a course hole.
    for (auto& [k, v] : j.items()) {
      if (!k.empty() && k[0] == 'C') courseVariants[std::stoi(k.substr(1))] = v.get<int>();
      else variants[std::stoi(k)] = v.get<int>();
    }
  }
  if (!jsonDir.empty()) fs::create_directories(jsonDir);

  nlohmann::json plans = nlohmann::json::array();
  std::map<std::string, std::string> courseFiles;  // for the manifest
  int kept = 0, written = 0;
  for (int file = 0; file < 10; ++file) {
    const fs::path path = content / ("course_" + std::to_string(file) + ".txt");
    const std::vector<std::string> old = ReadLines(path);
    std::string text;
    for (int i = 0; i < 100; ++i) {
      const int level = file * 100 + i + 1;
      const int variant = variants.count(level) ? variants[level] : 0;
      levelgen::Level L = levelgen::GenerateLevel(seed, level, variant);
      std::string line;
      if (static_cast<size_t>(i) < old.size()) {
        CourseLineDecode d = DecodeCourseLine(old[i], password);
        if (d.ok && d.records == L.records) line = old[i];
      }
      if (line.empty()) {
        line = EncodeCourseLine(L.records, password);
        ++written;
      } else {
        ++kept;
      }
      text += line + "\n";
      plans.push_back(levelgen::LevelPlanJson(L));
      if (!jsonDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "level_%04d.json", level);
        std::ofstream(fs::path(jsonDir) / name) << CourseRecordsToJsonText(L.records);
      }
    }
    if (!WriteAtomically(path, text)) {
      std::cerr << "kelvo-levelgen: cannot write " << path << "\n";
      return 1;
    }
    courseFiles[path.filename().string()] = text;
    std::cerr << "\rlevels " << (file + 1) * 100 << "/1000" << std::flush;
  }
  std::cerr << "\n";
  // Line counts and hashes of the files just written: the game refuses a file that differs.
  if (!WriteAtomically(content / kelvo::kCourseManifestName, kelvo::CourseManifestText(courseFiles))) {
    std::cerr << "kelvo-levelgen: cannot write the course manifest\n";
    return 1;
  }
  fs::create_directories(content / "proofs");
  if (!WriteAtomically(content / "proofs" / "levels.json", plans.dump(0) + "\n")) {
    std::cerr << "kelvo-levelgen: cannot write the plans\n";
    return 1;
  }
  // The five courses of nine holes: content/coursescenes/C<c>/hole<h>.json (the JSON course
  // form, with the hole's plan) and C<c>/course.json (name, difficulty, scenery world).
  static const int kCourseWorld[5] = {0, 1, 1, 5, 4};
  int holes = 0;
  for (int c = 1; c <= 5; ++c) {
    const fs::path dir = content / "coursescenes" / ("C" + std::to_string(c));
    fs::create_directories(dir);
    const int difficulty = kCourseDifficulties[c - 1];
    nlohmann::ordered_json course = {{"course", c},
                                     {"nameKey", kCourseNamesKey[c - 1]},
                                     {"difficulty", difficulty},
                                     {"world", kCourseWorld[c - 1]},
                                     {"holes", 9}};
    WriteAtomically(dir / "course.json", course.dump(1) + "\n");
    for (int h = 1; h <= 9; ++h) {
      const int key = c * 100 + h;
      const int variant = courseVariants.count(key) ? courseVariants[key] : 0;
      const int star3 = kStar3AryCourse[c - 1][h - 1];
      // How far along the obstacle catalogue: the course's difficulty, rising over its holes.
      const int tier = 40 + (difficulty - 1) * 110 + h * 8;
      levelgen::Level L = levelgen::GenerateHole(seed, tier, star3, variant, false, false, static_cast<uint64_t>(key));
      nlohmann::ordered_json doc = nlohmann::ordered_json::parse(CourseRecordsToJsonText(L.records));
      nlohmann::ordered_json out = {{"title", kCourseNamesKey[c - 1] + " hole " + std::to_string(h)},
                                    {"course", c}, {"hole", h}, {"star3", star3},
                                    {"plan", nlohmann::ordered_json::parse(levelgen::LevelPlanJson(L).dump())},
                                    {"records", doc.is_object() ? doc["records"] : doc}};
      WriteAtomically(dir / ("hole" + std::to_string(h) + ".json"), out.dump(1) + "\n");
      ++holes;
    }
  }
  std::cout << "kelvo-levelgen: " << holes << " course holes in " << (content / "coursescenes").string() << "\n";
  std::cout << "kelvo-levelgen: 1000 levels (seed " << seed << "): " << written << " lines written, " << kept
            << " kept unchanged\n";
  return 0;
}
