#include "engine/base/Log.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace engine::log {
namespace {

constexpr std::string_view kLevelNames[] = {"trace", "debug", "info", "warning", "error", "critical", "off"};
// ANSI colours of the level names on a terminal.
constexpr std::string_view kLevelColours[] = {"\033[37m",          "\033[36m",          "\033[32m",
                                              "\033[33m\033[1m",   "\033[31m\033[1m",   "\033[1m\033[41m",
                                              ""};
constexpr std::string_view kColourEnd = "\033[m";

// A terminal that shows colours: stderr is one and says it knows ANSI colours.
bool ColourTerminal() {
  if (!::isatty(STDERR_FILENO)) return false;
  if (std::getenv("COLORTERM") != nullptr) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  for (const char* known : {"ansi", "color", "console", "cygwin", "gnome", "konsole", "kterm", "linux", "msys",
                            "putty", "rxvt", "screen", "vt100", "xterm", "tmux", "alacritty", "kitty"}) {
    if (std::strstr(term, known) != nullptr) return true;
  }
  return false;
}

struct Registry {
  std::mutex mutex;  // the map, the file and the order of lines
  std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
  std::FILE* file = nullptr;
  bool verbose = false;
  bool colour = ColourTerminal();
};

// Made once and never destroyed, so a log line written while the process ends (from another
// object's destructor) still finds it.
Registry& R() {
  static Registry* r = new Registry;
  return *r;
}

Level DefaultLevel(const Registry& r) { return r.verbose ? Level::trace : Level::info; }

// Writes one line: the time, category and level, then the text.
void Emit(const std::string& category, Level level, std::string_view text) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto index = static_cast<size_t>(level);
  fmt::memory_buffer head, tail;
  fmt::format_to(std::back_inserter(head), "[{:02}:{:02}:{:02}.{:03}] [{}] [", local.tm_hour, local.tm_min,
                 local.tm_sec, ms, category);
  fmt::format_to(std::back_inserter(tail), "] {}\n", text);
  const std::string_view name = kLevelNames[index];

  auto& r = R();
  std::lock_guard lock(r.mutex);
  fmt::memory_buffer line;
  line.append(head);
  if (r.colour) line.append(kLevelColours[index]);
  line.append(name);
  if (r.colour) line.append(kColourEnd);
  line.append(tail);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (r.file) {
    std::fwrite(head.data(), 1, head.size(), r.file);
    std::fwrite(name.data(), 1, name.size(), r.file);
    std::fwrite(tail.data(), 1, tail.size(), r.file);
    std::fflush(r.file);
  }
}

}  // namespace

void Logger::Write(Level level, fmt::string_view format, fmt::format_args args) {
  std::string text;
  try {
    text = fmt::vformat(format, args);
  } catch (const std::exception& e) {
    // A value whose formatting throws (a width out of range, a formatter that fails): the
    // line says so rather than losing the message's place or ending the program.
    text = fmt::format("(the message '{}' could not be formatted: {})", std::string_view(format.data(), format.size()),
                       e.what());
  }
  Emit(name_, level, text);
}

void Logger::WriteText(Level level, std::string_view text) { Emit(name_, level, text); }

Logger& Get(std::string_view category) {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  auto it = r.loggers.find(category);
  if (it == r.loggers.end()) {
    auto logger = std::make_unique<Logger>(std::string(category));
    logger->set_level(DefaultLevel(r));
    it = r.loggers.emplace(std::string(category), std::move(logger)).first;
  }
  return *it->second;
}

void SetVerbose(bool verbose) {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  r.verbose = verbose;
  for (auto& [name, logger] : r.loggers) logger->set_level(DefaultLevel(r));
}

bool IsVerbose() {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  return r.verbose;
}

void SetLogFile(const std::string& path) {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  if (r.file) std::fclose(r.file);
  r.file = nullptr;
  if (path.empty()) return;
  r.file = std::fopen(path.c_str(), "w");
  if (!r.file) {
    const std::string why = std::strerror(errno);
    std::fprintf(stderr, "log: cannot write the log file %s: %s\n", path.c_str(), why.c_str());
  }
}

}  // namespace engine::log
