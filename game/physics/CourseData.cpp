#include "game/physics/CourseData.h"

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Folders.h"
#include "game/physics/CourseManifest.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <fstream>
#include <optional>
#include <sstream>

namespace kelvo {
namespace {

constexpr int kLinesPerFile = 100;
constexpr size_t kCourseFiles = 10;

// The whole file, read at its size in one go; nothing when it cannot be opened.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  std::string text;
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    text.resize(static_cast<size_t>(in.gcount()));
  }
  // A file that grew while read, or reports no size: the rest is read on.
  if (in) text.append(std::istreambuf_iterator<char>(in), {});
  return text;
}

// The first line end ('\r' or '\n') at or after `pos`, or npos. A file without a '\r' (the
// shipped ones) is searched for '\n' alone, a whole block at a time; find_first_of would
// look each character up in the set of two.
size_t LineEnd(std::string_view text, size_t pos, bool hasCr) {
  if (!hasCr) return text.find('\n', pos);
  for (size_t i = pos; i < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') return i;
  return std::string_view::npos;
}

// Line `index` (from 0) of `text`, or nothing.
std::optional<std::string> LineOf(std::string_view text, int index) {
  const bool hasCr = text.find('\r') != std::string_view::npos;
  size_t pos = 0;
  for (int line = 0; pos <= text.size(); ++line) {
    if (pos == text.size()) return std::nullopt;  // no more lines
    size_t end = LineEnd(text, pos, hasCr);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (line == index) return std::string(text.substr(pos, stop - pos));
    if (end == std::string_view::npos) return std::nullopt;
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return std::nullopt;
}

std::string FetchUrl(const std::string& url) {
  engine::HttpClient& http = engine::HttpClient::Instance();
  std::optional<engine::HttpResponse> reply;
  http.Get(url, std::chrono::seconds(10), [&](const engine::HttpResponse& r) { reply = r; });
  // The read is synchronous: the caller waits until the file has arrived or failed.
  while (!reply) {
    http.WaitForCompletion(std::chrono::milliseconds(100));
    http.Poll();
  }
  if (!reply->ok()) {
    KLOG_ERROR("course", "course data '{}' cannot be loaded: {} {}", url, reply->status, reply->error);
    return {};
  }
  return std::move(reply->body);
}

// The manifest beside packaged course files; nothing when the package has none.
std::optional<std::string> FetchUrlIfThere(const std::string& url) {
  engine::HttpClient& http = engine::HttpClient::Instance();
  std::optional<engine::HttpResponse> reply;
  http.Get(url, std::chrono::seconds(10), [&](const engine::HttpResponse& r) { reply = r; });
  while (!reply) {
    http.WaitForCompletion(std::chrono::milliseconds(100));
    http.Poll();
  }
  if (!reply->ok()) return std::nullopt;
  return std::move(reply->body);
}

}  // namespace

std::string CourseDataFileName(int holeNumber) {
  if (holeNumber < 1) return {};
  return "course_" + std::to_string((holeNumber - 1) / kLinesPerFile) + ".txt";
}

std::string ReadCourseDataString(int holeNumber, std::string_view dataFolder) {
  // Level numbers start at 1; 0 and below name no line (and would index line -1).
  if (holeNumber < 1) return {};
  const int index = (holeNumber - 1) % kLinesPerFile;
  std::string path(dataFolder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += CourseDataFileName(holeNumber);
  const std::string fileName = CourseDataFileName(holeNumber);
  const std::string manifestPath = path.substr(0, path.size() - fileName.size()) + kCourseManifestName;
  std::string text;
  std::optional<std::string> manifest;
  if (path.find("://") != std::string::npos) {
    text = FetchUrl(path);
    if (text.empty()) return {};
    manifest = FetchUrlIfThere(manifestPath);
  } else {
    std::optional<std::string> all = ReadWhole(path);
    if (!all) return {};
    text = std::move(*all);
    manifest = ReadWhole(manifestPath);
  }
  // A file that does not match its manifest is refused whole: a lost line would shift every
  // later level onto the wrong hole. The files last found good are remembered with their
  // manifest (one for each of the course files at most), so a process that builds many holes
  // (or one hole twice) hashes each once.
  struct Checked {
    std::string fileName, text;
    std::optional<std::string> manifest;
  };
  static thread_local std::vector<Checked> good;
  auto known = std::find_if(good.begin(), good.end(), [&](const Checked& c) { return c.fileName == fileName; });
  if (known == good.end() || known->text != text || known->manifest != manifest) {
    if (known != good.end()) good.erase(known);
    if (auto check = CheckCourseFile(manifest, fileName, text); !check) {
      KLOG_ERROR("course", "course file {} refused: {}", path, check.error());
      return {};
    }
    if (good.size() >= kCourseFiles) good.erase(good.begin());
    good.push_back(Checked{fileName, text, manifest});
  }
  return LineOf(text, index).value_or("");
}

std::string GetCourseDataString(int holeNumber) {
  return ReadCourseDataString(holeNumber, engine::Folders::Get().content.string());
}

int CourseWorldIndex(int holeNumber) {
  if (holeNumber < 1) return 0;
  return ((holeNumber - 1) / 20) % 10;
}

}  // namespace kelvo
