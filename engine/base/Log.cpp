#include "engine/base/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine::log {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
  bool verbose = false;
};

Registry& R() {
  static Registry r;
  return r;
}

spdlog::level::level_enum Level() { return R().verbose ? spdlog::level::trace : spdlog::level::info; }

}  // namespace

spdlog::logger& Get(std::string_view category) {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  auto it = r.loggers.find(category);
  if (it == r.loggers.end()) {
    auto logger = std::make_shared<spdlog::logger>(std::string(category), r.sinks.begin(), r.sinks.end());
    logger->set_level(Level());
    logger->set_pattern("[%H:%M:%S.%e] [%n] [%^%l%$] %v");
    it = r.loggers.emplace(std::string(category), std::move(logger)).first;
  }
  return *it->second;
}

void SetVerbose(bool verbose) {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  r.verbose = verbose;
  for (auto& [name, logger] : r.loggers) logger->set_level(Level());
}

bool IsVerbose() { return R().verbose; }

void SetLogFile(const std::string& path) {
  auto& r = R();
  std::lock_guard lock(r.mutex);
  r.sinks.resize(1);
  if (!path.empty()) r.sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
  for (auto& [name, logger] : r.loggers) logger->sinks() = r.sinks;
}

}  // namespace engine::log
