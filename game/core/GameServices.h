#pragma once
// The game's services as a screen or controller sees them: the application manager, the data
// service, advertising and sound. A screen takes one of these when it is opened (the scene
// builders fill it from the services the base scene made) and reads its services only through
// it; a test fills its own. Each entry is a handle that reads null once its service is gone, so
// a screen that outlives a service simply finds it missing, as it would on a frame without it.
#include <string>

#include "engine/base/Object.h"
#include "game/audio/SoundManager.h"

namespace kelvo {

class AdsManager;
class AppManager;
class DataManager;

struct GameServices {
  engine::Ref<AppManager> app;
  engine::Ref<DataManager> data;
  engine::Ref<AdsManager> ads;
  engine::Ref<SoundManager> sound;

  // The services the base scene made (an entry is null where that service does not exist).
  static GameServices Running();

  // The common calls, each doing nothing without its service.
  void PlaySE(SEID id) const;
  void ShowBanner() const;
  void HideBanner() const;
  // The text of the string table under `key` (the key itself without the application manager).
  std::string Text(const std::string& key) const;
  // The common message dialog with `message` (the error style when `isError`).
  void ShowMessage(const std::string& message, bool isError = false) const;
  void LogEventLevelStart(int level) const;
};

}  // namespace kelvo
