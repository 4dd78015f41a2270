// kelvo-course: the authoring tool of course data lines.
//
//   kelvo-course decode  (LINE | --file F --line N | --level N) [-o OUT.json]
//   kelvo-course encode  COURSE.json [-o OUT.txt]
//   kelvo-course inspect (LINE | COURSE.json | --file F --line N | --level N)
//   kelvo-course validate FILE...        course_k.txt files (every line) or COURSE.json files
//   kelvo-course preview (LINE | COURSE.json | --file F --line N | --level N) -o OUT.png [--size PX]
//
// Common flags: --settings FILE and --deploy key=value (the deploy settings, where the
// course-data password comes from), --content-dir DIR (templates and course files).
// Line numbers given to --line count from 1, as editors show them. Exit status 0 on
// success, 1 on bad input, 2 on bad usage.
#include "Preview.h"
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Folders.h"
#include "game/base/DeploySettings.h"
#include "game/physics/CourseData.h"
#include "game/physics/CourseJson.h"
#include "game/physics/CourseLine.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Option values shared by the commands. main may fill settingsFile itself from the content folder
// when --settings is absent, so read it only after that step.
struct Common {
  std::string settingsFile;
  std::vector<std::string> overrides;
  std::string contentDir;
  std::string password;
};

// Where a course comes from, as given by the options. Zero or empty means not given. ResolveLine
// tries level first, then file, then line, while Inspect and LoadRecords look before that for a
// JSON file named in line.
struct Source {
  std::string line;      // a line given on the command line
  std::string file;      // with lineNumber
  int lineNumber = 0;    // from 1
  int level = 0;         // a numbered level of the content folder
};

// Reads in binary mode so that CR and LF bytes reach SplitLines unchanged. An empty file is a
// success with empty text; only a file that cannot be opened fails.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Lines of a course file, ended by LF, CR LF or CR.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  // A terminator closes the current line even when it is empty, so blank lines keep their place
  // and the numbers match an editor's. "a\r\n\r\nb" gives "a", "" and "b".
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(cur);
      cur.clear();
      // Skips the LF of a CR LF pair; without this each such pair would count as two line ends and
      // add an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  // Text after the last terminator is a line of its own, but a terminator at the very end adds no
  // extra empty line.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string Trim(std::string s) {
  const char* ws = " \t\r\n";
  // For a string of only blanks the search gives npos, so this erases everything; the npos test
  // below then keeps end + 1 from being computed on it.
  s.erase(0, s.find_first_not_of(ws));
  const size_t end = s.find_last_not_of(ws);
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

// Asks for both the ending and an existing file, so a mistyped path is handled as a course line
// and not reported as a missing file.
bool LooksLikeJsonFile(const std::string& arg) {
  return arg.ends_with(".json") && fs::exists(arg);
}

// The line the source names, or an error.
bool ResolveLine(const Source& src, std::string& line, std::string& where, std::string& err) {
  // The sources are tried in a fixed order and the first one given wins: a level above 0 hides
  // --file, and --file hides a line argument. where is set only on the paths that find a source,
  // for use in later messages.
  if (src.level > 0) {
    line = kelvo::GetCourseDataString(src.level);
    where = fmt::format("level {} ({} line {})", src.level, kelvo::CourseDataFileName(src.level),
                        (src.level - 1) % 100 + 1);
    // The level lookup gives no error text, so an empty string is what counts as not found here.
    // where must be built first because the message uses it.
    if (line.empty()) {
      err = where + ": no course data";
      return false;
    }
    return true;
  }
  if (!src.file.empty()) {
    std::string text;
    if (!ReadWholeFile(src.file, text, err)) return false;
    const auto lines = SplitLines(text);
    // For a file of 100 lines, 1 to 100 pass and 101 is refused. So is 0, the value lineNumber
    // keeps when --file comes without --line.
    if (src.lineNumber < 1 || src.lineNumber > int(lines.size())) {
      err = fmt::format("{} has {} lines; there is no line {}", src.file, lines.size(), src.lineNumber);
      return false;
    }
    line = lines[size_t(src.lineNumber - 1)];
    where = fmt::format("{} line {}", src.file, src.lineNumber);
    return true;
  }
  if (src.line.empty()) {
    err = "give a course line, --file F --line N, or --level N";
    return false;
  }
  // Only the command-line argument is trimmed, since pasting easily adds blanks around it. A line
  // from a file is used exactly as SplitLines cut it.
  line = Trim(src.line);
  where = "the line";
  return true;
}

// An empty outFile means standard output. Both ways end the text with a newline, so an encoded
// line written here reads back through SplitLines as exactly one line.
bool WriteOut(const std::string& outFile, const std::string& text) {
  if (outFile.empty()) {
    std::cout << text << "\n";
    return true;
  }
  std::ofstream out(outFile, std::ios::binary);
  out << text << "\n";
  // One test after the write also covers a file that could not be opened, because a stream that
  // failed to open stays failed.
  if (!out) {
    std::cerr << "kelvo-course: cannot write " << outFile << "\n";
    return false;
  }
  return true;
}

// The result is told twice, by the return value and by out.ok, and both agree on each path. Error
// texts name the path, so callers need not add it.
bool LoadJsonCourse(const std::string& path, kelvo::CourseJsonRead& out) {
  std::string text, err;
  if (!ReadWholeFile(path, text, err)) {
    out.ok = false;
    out.error = err;
    return false;
  }
  // The last two arguments turn exceptions off and let the JSON hold comments. A syntax error
  // therefore gives a discarded value, which has to be tested before the document is used.
  json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded()) {
    out.ok = false;
    out.error = path + ": not valid JSON";
    return false;
  }
  out = kelvo::CourseRecordsFromJson(doc);
  if (!out.ok) out.error = path + ": " + out.error;
  return out.ok;
}

// Template problems of a record list: one message per record whose template is missing.
std::vector<std::string> MissingTemplates(const std::vector<kelvo::CourseRecord>& recs) {
  std::vector<std::string> problems;
  // The index in a message counts from 0, the same numbering PrintSummary prints, so a problem can
  // be matched to its row in the inspect output.
  for (size_t i = 0; i < recs.size(); ++i) {
    const std::string path = std::string(kelvo::kCoursePrefabPath) + recs[i].TemplateName();
    std::string err;
    if (!engine::Prefabs::Load(path, &err))
      problems.push_back(fmt::format("record {}: {}", i, err));
  }
  return problems;
}

// Tags of a template's objects, nested templates included.
void CollectNodeTags(const engine::PrefabNode& n, std::set<std::string>& tags, int depth);
void CollectTags(const std::string& path, std::set<std::string>& tags, int depth) {
  // Stops templates that nest each other in a circle from recursing without end. The course's own
  // template has depth 0 and each nested one adds 1, so depth 8 is still loaded and depth 9 is
  // not. A template that fails to load just adds no tags; MissingTemplates is what reports it.
  if (depth > 8) return;
  if (auto p = engine::Prefabs::Load(path)) CollectNodeTags(p->root, tags, depth);
}
void CollectNodeTags(const engine::PrefabNode& n, std::set<std::string>& tags, int depth) {
  if (!n.prefab.empty()) CollectTags(n.prefab, tags, depth + 1);
  // An object that stands for a nested template adds its own tag only when it sets one. Otherwise
  // its tag field is left out, and the tags come from the nested template gathered above.
  if (n.prefab.empty() || n.hasTag) tags.insert(n.tag);
  // Children stay at the same depth because they belong to the same template; only stepping into
  // another template counts towards the limit.
  for (const auto& c : n.children) CollectNodeTags(c, tags, depth);
}

// The g format drops trailing zeros, so 1.50 prints as 1.5 and 2.0 as 2.
std::string V(const glm::vec3& v) { return fmt::format("({:g}, {:g}, {:g})", v.x, v.y, v.z); }

void PrintSummary(const std::vector<kelvo::CourseRecord>& recs, std::ostream& os) {
  os << recs.size() << " records\n";
  for (size_t i = 0; i < recs.size(); ++i) {
    const kelvo::CourseRecord& r = recs[i];
    os << fmt::format("  {:3}  {:<20} pos {} rot {} scale {}", i, r.WrittenName(), V(r.pose.position),
                      V(r.pose.angles), V(r.pose.scale));
    // The arrow appears only when the record's name and the template it loads differ, which is
    // where a reader could look for the wrong template.
    if (r.TemplateName() != r.name) os << "  -> " << r.TemplateName();
    if (r.camera)
      os << fmt::format("\n       camera pos {} rot {} scale {}", V(r.camera->position), V(r.camera->angles),
                        V(r.camera->scale));
    if (r.hasSubData) {
      const kelvo::CourseSubDataKind* kind = kelvo::FindCourseSubDataKind(r.name);
      os << "\n       " << kind->component << ":";
      // Stops at the shorter of the two lists, so a record with fewer values than the kind has
      // field names prints only the values it has.
      for (size_t k = 0; k < kind->fields.size() && k < r.subData.size(); ++k)
        os << fmt::format(" {}={:g}", kind->fields[k], r.subData[k]);
    }
    os << "\n";
  }
  // Counted by template name, not record name, so records with different names that load the same
  // template add up in one entry. The cup test at the end looks into this same map.
  std::map<std::string, int> counts;
  for (const auto& r : recs) ++counts[r.TemplateName()];
  os << "templates:";
  for (auto& [n, c] : counts) os << " " << n << "×" << c;
  os << "\n";
  // A playable hole has these; the hole controller waits for the camera and the sign.
  std::set<std::string> tags;
  // Tags are gathered over the whole course before the test, so a tee or sign inside a nested
  // template counts as present. What is missing gives notes only, and inspect's exit status does
  // not depend on them.
  for (const auto& r : recs) CollectTags(std::string(kelvo::kCoursePrefabPath) + r.TemplateName(), tags, 0);
  const std::pair<const char*, const char*> needed[] = {
      {"startpoint", "tee"}, {"CourseCamera", "course camera"}, {"HoleNumber", "hole-number sign"}};
  for (auto [tag, what] : needed)
    if (!tags.contains(tag)) os << "note: no " << what << " (tag \"" << tag << "\")\n";
  if (!counts.contains("Cup") && !counts.contains("CupEnd")) os << "note: no cup piece\n";
}

int Decode(const Source& src, const std::string& outFile) {
  std::string line, where, err;
  if (!ResolveLine(src, line, where, err)) {
    std::cerr << "kelvo-course: " << err << "\n";
    return 1;
  }
  kelvo::CourseLineDecode d = kelvo::DecodeCourseLine(line, kelvo::CourseDataPassword());
  // Two kinds of failure are kept apart. Without decryption there are no records to show, so
  // nothing is written. After decryption a bad record still leaves the ones before it, and these
  // are written before the error is reported with status 1.
  if (!d.decrypted) {
    std::cerr << "kelvo-course: " << where << ": " << d.error << "\n";
    return 1;
  }
  if (!WriteOut(outFile, kelvo::CourseRecordsToJsonText(d.records))) return 1;
  if (!d.ok) {
    std::cerr << "kelvo-course: " << where << ": " << d.error << " (" << d.records.size()
              << " records before it were decoded)\n";
    return 1;
  }
  return 0;
}

int Encode(const std::string& jsonFile, const std::string& outFile, bool checkTemplates) {
  kelvo::CourseJsonRead r;
  if (!LoadJsonCourse(jsonFile, r)) {
    std::cerr << "kelvo-course: " << r.error << "\n";
    return 1;
  }
  if (checkTemplates) {
    // The whole list is printed before giving up, so one run shows each missing template. Nothing
    // is written in that case, and an existing output file keeps its content.
    const auto problems = MissingTemplates(r.records);
    if (!problems.empty()) {
      for (const auto& p : problems) std::cerr << "kelvo-course: " << jsonFile << ": " << p << "\n";
      std::cerr << "kelvo-course: not encoded (use --no-template-check to encode anyway)\n";
      return 1;
    }
  }
  return WriteOut(outFile, kelvo::EncodeCourseLine(r.records, kelvo::CourseDataPassword())) ? 0 : 1;
}

int Inspect(const Source& src) {
  std::vector<kelvo::CourseRecord> recs;
  std::string failure;
  // A JSON file given as the argument is taken before --file and --level are looked at, because
  // ResolveLine is reached only in the other branch.
  if (LooksLikeJsonFile(src.line)) {
    kelvo::CourseJsonRead r;
    if (!LoadJsonCourse(src.line, r)) failure = r.error;
    // Copied even after a failed load, so the summary shows whatever records the reader left in
    // the result. The failure is held back and printed after the summary.
    recs = r.records;
  } else {
    std::string line, where, err;
    if (!ResolveLine(src, line, where, err)) {
      std::cerr << "kelvo-course: " << err << "\n";
      return 1;
    }
    kelvo::CourseLineDecode d = kelvo::DecodeCourseLine(line, kelvo::CourseDataPassword());
    if (!d.decrypted) {
      std::cerr << "kelvo-course: " << where << ": " << d.error << "\n";
      return 1;
    }
    std::cout << where << ": " << line.size() << " characters\n";
    recs = d.records;
    if (!d.ok) failure = d.error;
  }
  PrintSummary(recs, std::cout);
  // Missing templates are listed as problems but leave the exit status alone; only a failed read
  // or decode makes it 1. Use validate when the status must cover templates.
  for (const auto& p : MissingTemplates(recs)) std::cout << "problem: " << p << "\n";
  if (!failure.empty()) {
    std::cerr << "kelvo-course: " << failure << "\n";
    return 1;
  }
  return 0;
}

// The records of a source: a JSON course file or a line.
bool LoadRecords(const Source& src, std::vector<kelvo::CourseRecord>& recs, std::string& err) {
  if (LooksLikeJsonFile(src.line)) {
    kelvo::CourseJsonRead r;
    if (!LoadJsonCourse(src.line, r)) {
      err = r.error;
      return false;
    }
    recs = r.records;
    return true;
  }
  std::string line, where;
  if (!ResolveLine(src, line, where, err)) return false;
  kelvo::CourseLineDecode d = kelvo::DecodeCourseLine(line, kelvo::CourseDataPassword());
  recs = d.records;
  if (!d.ok) {
    err = where + ": " + d.error;
    // A true result can come with err set. If record 5 is bad, records 0 to 4 are returned along
    // with the message, so callers must test both. With no usable record the result is false.
    return d.decrypted && !recs.empty();  // draw what was read before a bad record
  }
  return true;
}

int Preview(const Source& src, const std::string& outFile, int size) {
  std::vector<kelvo::CourseRecord> recs;
  std::string err;
  const bool ok = LoadRecords(src, recs, err);
  // Printed before ok is tested, because a course decoded in part has a message and still goes on
  // to be drawn.
  if (!err.empty()) std::cerr << "kelvo-course: " << err << "\n";
  if (!ok) return 1;
  kelvo_tool::PreviewOptions opt;
  opt.maxSize = size;
  std::string summary;
  if (!kelvo_tool::WriteCoursePreview(recs, outFile, opt, err, summary)) {
    std::cerr << "kelvo-course: preview: " << err << "\n";
    return 1;
  }
  std::cout << outFile << ": " << summary << "\n";
  // A message left from a partial decode makes the status 1 although the picture was written, so a
  // script can tell an incomplete preview from a full one.
  return err.empty() ? 0 : 1;
}

int Validate(const std::vector<std::string>& files) {
  int bad = 0, lines = 0;
  for (const std::string& file : files) {
    // Looks at the ending alone, unlike LooksLikeJsonFile, so a JSON path that does not exist is
    // reported as a file that cannot be opened. A JSON file counts as one course.
    if (file.ends_with(".json")) {
      kelvo::CourseJsonRead r;
      ++lines;
      if (!LoadJsonCourse(file, r)) {
        std::cout << file << ": " << r.error << "\n";
        ++bad;
        continue;
      }
      const auto problems = MissingTemplates(r.records);
      for (const auto& p : problems) std::cout << file << ": " << p << "\n";
      if (!problems.empty()) ++bad;
      continue;
    }
    std::string text, err;
    if (!ReadWholeFile(file, text, err)) {
      std::cout << file << ": " << err << "\n";
      ++bad;
      continue;
    }
    const auto all = SplitLines(text);
    // Progress goes to the error stream and findings to standard output, so redirecting the output
    // gives a report without the progress lines.
    std::cerr << file << ": " << all.size() << " lines\n";
    int fileBad = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      ++lines;
      const std::string where = fmt::format("{} line {}", file, i + 1);
      kelvo::CourseLineDecode d = kelvo::DecodeCourseLine(all[i], kelvo::CourseDataPassword());
      std::vector<std::string> problems;
      if (!d.ok) problems.push_back(d.error);
      // Templates are checked even when the decode failed, for the records that were read, so one
      // pass can report both kinds of problem for a line.
      for (auto& p : MissingTemplates(d.records)) problems.push_back(p);
      for (const auto& p : problems) std::cout << where << ": " << p << "\n";
      // Counts lines, not problems: a line with a decode error and two missing templates prints
      // three messages and adds 1.
      if (!problems.empty()) ++fileBad;
      if ((i + 1) % 25 == 0) std::cerr << "  " << (i + 1) << "/" << all.size() << " lines checked\n";
    }
    bad += fileBad;
  }
  std::cout << fmt::format("{} of {} courses valid\n", lines - bad, lines);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"kelvo-course: course data lines and their JSON form"};
  app.require_subcommand(1);
  Common common;
  bool verbose = false;
  app.add_option("--settings", common.settingsFile, "deploy settings file (default content/settings/deploy.json)");
  app.add_option("--deploy", common.overrides, "override one deploy setting: key=value");
  app.add_option("--content-dir", common.contentDir, "content folder (templates, course files)");
  app.add_flag("--verbose", verbose, "debug output");

  Source src;
  std::string outFile, jsonFile;
  std::vector<std::string> files;
  bool noTemplateCheck = false;
  // The source commands write into the same src, which works because just one command is accepted
  // per run.
  auto addSource = [&](engine::cli::App* sub, const char* lineHelp) {
    sub->add_option("line", src.line, lineHelp);
    auto* file = sub->add_option("--file", src.file, "a course file");
    // Tied to --file because ResolveLine reads lineNumber only in its file branch; on its own the
    // number would have no effect.
    sub->add_option("--line", src.lineNumber, "line number in --file, from 1")->needs(file);
    sub->add_option("--level", src.level, "a numbered level of the content folder");
  };
  engine::cli::App* dec = app.add_subcommand("decode", "a course line to its JSON records");
  addSource(dec, "the course data line");
  dec->add_option("-o,--output", outFile, "write the JSON here");
  engine::cli::App* enc = app.add_subcommand("encode", "JSON records to a course line (fresh salt and IV)");
  enc->add_option("course", jsonFile, "the course JSON file")->required();
  enc->add_option("-o,--output", outFile, "write the line here");
  enc->add_flag("--no-template-check", noTemplateCheck, "encode even when a template is missing");
  engine::cli::App* ins = app.add_subcommand("inspect", "a readable summary of a line or a JSON course");
  addSource(ins, "the course data line or a .json course");
  engine::cli::App* val = app.add_subcommand("validate", "every line decodes and every template exists");
  val->add_option("files", files, "course_k.txt or .json files")->required();

  engine::cli::App* pre = app.add_subcommand("preview", "a PNG top view of a course");
  addSource(pre, "the course data line or a .json course");
  int previewSize = 768;
  pre->add_option("-o,--output", outFile, "the PNG to write")->required();
  pre->add_option("--size", previewSize, "pixels on the longer side")->check(engine::cli::Range(64, 8192));

  // A value here is an exit status that ends the program at once, before settings are loaded or a
  // command runs.
  if (auto code = app.parse(argc, argv)) return *code;
  engine::log::SetVerbose(verbose);
  if (!verbose) engine::log::Get("core").set_level(engine::log::Level::off);  // the tool reports itself

  // The content folder has to be set before the settings are loaded and before a command looks up
  // templates or levels. Its own settings file is used only when it exists and --settings was not
  // given, so an explicit choice wins.
  if (!common.contentDir.empty()) {
    engine::Folders::Get().content = common.contentDir;
    const std::string inContent = kelvo::DeploySettings::PathInContent(common.contentDir);
    if (common.settingsFile.empty() && fs::exists(inContent)) common.settingsFile = inContent;
  }
  std::string err;
  auto settings = kelvo::DeploySettings::Load(common.settingsFile, common.overrides, &err);
  if (!settings) {
    std::cerr << "kelvo-course: deploy settings: " << err << "\n";
    return 2;
  }
  // Checked once for every command, so even validating or inspecting a JSON course needs a
  // password in the settings.
  if (settings->courseDataPassword.empty()) {
    std::cerr << "kelvo-course: the deploy settings have no courseDataPassword\n";
    return 2;
  }
  // Must come before the commands, which ask for the password through CourseDataPassword and are
  // not handed the settings.
  kelvo::DeploySettings::SetCurrent(*settings);

  // Each subcommand pointer is tested for whether it was the one given on the command line, and
  // its function's result becomes the exit status.
  if (*dec) return Decode(src, outFile);
  if (*enc) return Encode(jsonFile, outFile, !noTemplateCheck);
  if (*ins) return Inspect(src);
  if (*val) return Validate(files);
  if (*pre) return Preview(src, outFile, previewSize);
  return 2;
}
