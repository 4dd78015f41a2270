#pragma once
// Logging by category with levels. Debug output is off unless verbose logging is switched on
// (the game's --verbose flag). Categories are created on first use.
#include <spdlog/spdlog.h>
#include <string_view>

namespace engine::log {

// Returns the logger of a category ("core", "physics", "data", ...), creating it on first use.
spdlog::logger& Get(std::string_view category);

// Debug and trace output on or off for every category (off by default).
void SetVerbose(bool verbose);
bool IsVerbose();

// Sends every category to a file as well as stderr (empty path: stderr only).
void SetLogFile(const std::string& path);

}  // namespace engine::log

#define KLOG_TRACE(cat, ...) ::engine::log::Get(cat).trace(__VA_ARGS__)
#define KLOG_DEBUG(cat, ...) ::engine::log::Get(cat).debug(__VA_ARGS__)
#define KLOG_INFO(cat, ...) ::engine::log::Get(cat).info(__VA_ARGS__)
#define KLOG_WARN(cat, ...) ::engine::log::Get(cat).warn(__VA_ARGS__)
#define KLOG_ERROR(cat, ...) ::engine::log::Get(cat).error(__VA_ARGS__)
