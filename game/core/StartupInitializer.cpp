/*
 * Makes sure the database files exist, then raises the static flag that the first scene polls.
 * Awake either finishes at once or starts two copy coroutines, whose replies Update pumps from the
 * HTTP client. Each coroutine reports to TaskEnded, and the first report that finds both files, or
 * else the last one, leads to EndInitialize, which destroys this object.
 */
#include "game/core/StartupInitializer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/core/InitSceneController.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "game/data/DataFolders.h"
#include "game/data/SqliteDatabase.h"

namespace kelvo {
namespace {

constexpr const char* kLogFile = "ldata";
constexpr const char* kPlayerFile = "pdata";
// Given to each attempt separately, not to the copy with its retries.
constexpr std::chrono::milliseconds kCopyTimeout{30000};

}  // namespace

// Static because it must outlive the component, which destroys its own object right after raising
// it.
bool StartupInitializer::IsInitialized = false;

void RegisterStartupComponents() {
  engine::ComponentRegistry::Register("StartupInitializer", [](engine::GameObject& owner, const nlohmann::json&) {
    return owner.AddComponent<StartupInitializer>();
  });
  engine::ComponentRegistry::Register("InitSceneController", [](engine::GameObject& owner, const nlohmann::json&) {
    return owner.AddComponent<InitSceneController>();
  });
}

void StartupInitializer::Initialize() {
  engine::GameObject* go = engine::GameObject::Create("StartupInitializer");
  go->AddComponent<StartupInitializer>();
}

bool StartupInitializer::BothFilesExist() {
  return SqliteDatabase::ExistsFileForAndroid(kLogFile) &&
         SqliteDatabase::ExistsFileForAndroid(kPlayerFile);
}

void StartupInitializer::Awake() {
  if (!BothFilesExist()) {
    const std::string source = DataFolders::Join(DataFolders::Get().shipped, kLogFile);
    if (DataFolders::IsPackageLocation(source)) {
      std::error_code ec;
      // The error code overload reports a failure through ec instead of throwing out of Awake.
      std::filesystem::create_directories(DataFolders::Get().persistent, ec);
      // Set before the coroutines start, because each of them lowers it when it ends.
      runningTasks_ = 2;
      StartCoroutine(CopyTask(source, SqliteDatabase::GetFilePathForAndroid(kLogFile)));
      StartCoroutine(CopyTask(source, SqliteDatabase::GetFilePathForAndroid(kPlayerFile)));
      return;
    }
    // A plain directory: the database layer provides the files when it first opens them.
  }
  EndInitialize();
}

void StartupInitializer::Update() {
  // Replies of the copy requests are handed out on this thread.
  if (runningTasks_ > 0) engine::HttpClient::Instance().Poll();
}

engine::Task StartupInitializer::CopyTask(std::string source, std::string target) {
  float delay = kFirstRetryDelaySeconds;
  for (int attempt = 0; attempt <= kCopyRetries; ++attempt) {
    if (attempt > 0) {
      co_await engine::RealSeconds{delay};
      delay *= 2;
    }
    // A new future for each attempt; the callback holds a copy, so a reply completes the attempt
    // that asked for it.
    engine::Future<engine::HttpResponse> reply;
    // The download lands in a temporary file renamed onto the target only when complete.
    engine::HttpClient::Instance().Download(source, target, kCopyTimeout,
                                            [reply](const engine::HttpResponse& r) mutable { reply.Set(r); });
    const engine::HttpResponse r = co_await reply;
    if (r.ok()) break;
    const std::string error = !r.error.empty() ? r.error : "HTTP status " + std::to_string(r.status);
    KLOG_ERROR("core", "StartupInitializer SendWebRequest ERROR:{} ({}, attempt {} of {})", error,
               target, attempt + 1, kCopyRetries + 1);
  }
  // Reached after a success and after the last failed attempt alike, so the count goes down once
  // per task.
  TaskEnded();
}

void StartupInitializer::TaskEnded() {
  --runningTasks_;
  // The files are tested rather than the result of the task. If both are already there when the
  // first task reports, start-up ends without waiting for the second.
  if (BothFilesExist()) {
    EndInitialize();
  } else if (runningTasks_ == 0) {
    KLOG_ERROR("core",
               "start-up goes on without the shipped database files; the missing ones are "
               "created empty");
    EndInitialize();
  }
}

void StartupInitializer::EndInitialize() {
  // Both tasks can get here, and the method is public, so the work is done on the first call only.
  if (ended_) return;
  ended_ = true;
  IsInitialized = true;
  engine::Object::Destroy(gameObject());
}

}  // namespace kelvo
