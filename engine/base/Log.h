#pragma once
// Logging by category with levels. Debug output is off unless verbose logging is switched on
// (the game's --verbose flag). Categories are created on first use.
//
// A line reads "[12:34:56.789] [category] [level] text" on stderr (the level coloured on a
// terminal) and, once SetLogFile names one, in a file too. The text is formatted with fmt; the
// format string is checked when the call compiles, and a call below its category's level costs
// one comparison. All formatting and writing happen in Log.cpp, so a call site holds no more
// than the packing of its arguments.
#include <fmt/format.h>

#include <atomic>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine::log {

enum class Level { trace, debug, info, warn, err, critical, off };

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  const std::string& name() const { return name_; }
  void set_level(Level level) { level_.store(level, std::memory_order_relaxed); }
  Level level() const { return level_.load(std::memory_order_relaxed); }
  bool should_log(Level level) const { return level != Level::off && level >= this->level(); }

  template <typename... Args>
  void trace(fmt::format_string<Args...> format, Args&&... args) { Log(Level::trace, format, std::forward<Args>(args)...); }
  template <typename... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) { Log(Level::debug, format, std::forward<Args>(args)...); }
  template <typename... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) { Log(Level::info, format, std::forward<Args>(args)...); }
  template <typename... Args>
  void warn(fmt::format_string<Args...> format, Args&&... args) { Log(Level::warn, format, std::forward<Args>(args)...); }
  template <typename... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) { Log(Level::err, format, std::forward<Args>(args)...); }
  template <typename... Args>
  void critical(fmt::format_string<Args...> format, Args&&... args) { Log(Level::critical, format, std::forward<Args>(args)...); }

  // One value alone is written as it is (text is not read as a format string).
  template <typename T>
  void trace(const T& value) { LogValue(Level::trace, value); }
  template <typename T>
  void debug(const T& value) { LogValue(Level::debug, value); }
  template <typename T>
  void info(const T& value) { LogValue(Level::info, value); }
  template <typename T>
  void warn(const T& value) { LogValue(Level::warn, value); }
  template <typename T>
  void error(const T& value) { LogValue(Level::err, value); }
  template <typename T>
  void critical(const T& value) { LogValue(Level::critical, value); }

 private:
  template <typename... Args>
  void Log(Level level, fmt::format_string<Args...> format, Args&&... args) {
    if (should_log(level)) Write(level, format, fmt::make_format_args(args...));
  }
  template <typename T>
  void LogValue(Level level, const T& value) {
    if (!should_log(level)) return;
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      WriteText(level, std::string_view(value));
    } else {
      Write(level, "{}", fmt::make_format_args(value));
    }
  }
  void Write(Level level, fmt::string_view format, fmt::format_args args);
  void WriteText(Level level, std::string_view text);

  std::string name_;
  std::atomic<Level> level_{Level::info};
};

// Returns the logger of a category ("core", "physics", "data", ...), creating it on first use.
// The reference stays valid for the rest of the process.
Logger& Get(std::string_view category);

// Debug and trace output on or off for every category (off by default).
void SetVerbose(bool verbose);
bool IsVerbose();

// Sends every category to a file as well as stderr (empty path: stderr only). The file is
// started empty and each line reaches it as it is written.
void SetLogFile(const std::string& path);

}  // namespace engine::log

#define KLOG_TRACE(cat, ...) ::engine::log::Get(cat).trace(__VA_ARGS__)
#define KLOG_DEBUG(cat, ...) ::engine::log::Get(cat).debug(__VA_ARGS__)
#define KLOG_INFO(cat, ...) ::engine::log::Get(cat).info(__VA_ARGS__)
#define KLOG_WARN(cat, ...) ::engine::log::Get(cat).warn(__VA_ARGS__)
#define KLOG_ERROR(cat, ...) ::engine::log::Get(cat).error(__VA_ARGS__)
