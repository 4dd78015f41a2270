#pragma once
// What the application frame (application manager, sound, language, dialogs, title) reads from
// and hands to the other services: the stored settings, the play selection, the remote
// configuration's state and the hole's scene. Each entry is a function so the frame does not
// depend on how the data and network services are built; WireAppPorts() (AppManagerServices.cpp)
// points them at the services once they exist. The defaults keep values in memory, which is
// what tests and a screen opened on its own use.
#include <functional>
#include <string>

namespace kelvo {

struct AppPorts {
  // Settings (stored by the data service, one key at a time).
  std::function<float()> SEVolume;
  std::function<float()> BGMVolume;
  std::function<int()> FlagLanguage;
  std::function<bool()> flagEnergySaving;
  std::function<bool()> flagRec;
  std::function<void(bool)> SetFlagRec;
  // Progress and the play selection.
  std::function<int()> highestOpenLevel;
  std::function<int()> ticketCount;
  std::function<bool()> isCourse;
  std::function<void(int)> SetCurrentLevel;  // the level the next "Game" plays
  std::function<bool()> flagGoGame;
  std::function<void(bool)> SetFlagGoGame;
  std::function<void()> CheckGoldTicketInUse;
  // Remote configuration.
  std::function<bool()> webConfigLoaded;
  std::function<void()> LoadWebConfig;
  std::function<void()> CreateUserIDorSendLoginLog;

  // The process-wide ports, filled with the in-memory defaults on first use.
  static AppPorts& Get();
  // Back to the in-memory defaults (tests).
  static void ResetToDefaults();

  // The in-memory values behind the defaults (tests set them).
  struct Memory {
    float seVolume = 1.0f;
    float bgmVolume = 1.0f;
    int language = 0;
    bool energySaving = false;
    bool rec = false;
    int highestOpenLevel = 1;
    int tickets = 10;
    bool isCourse = false;
    int currentLevel = 1;
    bool flagGoGame = false;
    bool webConfigLoaded = true;
  };
  static Memory& memory();
};

}  // namespace kelvo
