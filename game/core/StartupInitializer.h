#pragma once
// StartupInitializer: puts the two database files ("ldata", "pdata") into the persistent data
// folder before any game code touches the local database, then raises IsInitialized.
//
// When the shipped database lies inside an application package (its location has a scheme,
// "scheme://..."), it can only be read through the web loader: two copy tasks fetch the one
// shipped "ldata" into both target files. When the shipped folder is a plain directory nothing
// is copied here; the database layer copies the templates or creates the files itself.
//
// A failed copy is retried twice (after 1 s and 2 s). When a copy still fails, start-up goes
// on once both tasks have ended: the database layer then creates the missing file empty with
// its tables, so the player reaches the game (as a new player, which a missing file means
// anyway) instead of waiting on the first screen forever.
#include <string>

#include "engine/core/Component.h"
#include "engine/time/Task.h"

namespace kelvo {

// Registers "StartupInitializer" and "InitSceneController" by name, for scenes stored as data.
void RegisterStartupComponents();

class StartupInitializer : public engine::Component {
 public:
  static bool IsInitialized;

  // Run when the application launches: creates the object "StartupInitializer" with this
  // component.
  static void Initialize();
  // Destroys the initializer's object and raises IsInitialized.
  void EndInitialize();

  // Retries after the first failure of a copy, and the wait before each.
  static constexpr int kCopyRetries = 2;
  static constexpr float kFirstRetryDelaySeconds = 1.0f;

  void Awake() override;
  void Update() override;

  // Tests: back to the state at launch.
  static void ResetForTest() { IsInitialized = false; }

 private:
  engine::Task CopyTask(std::string source, std::string target);
  void TaskEnded();
  static bool BothFilesExist();

  int runningTasks_ = 0;
  bool ended_ = false;
};

}  // namespace kelvo
