/*
 * Builds the default ports over one shared in-memory record and hands out the single process-wide
 * set. An entry replaced through Get() stays replaced for later callers until ResetToDefaults().
 */
#include "game/base/AppManagerPorts.h"

#include "engine/base/Log.h"
#include "game/base/AppFrame.h"

namespace kelvo {

AppPorts::Memory& AppPorts::memory() {
  static Memory m;
  return m;
}

namespace {
AppPorts MakeDefaults() {
  AppPorts p;
  // The functions below keep a reference to this static record, so a value changed in memory()
  // later shows at once.
  auto& m = AppPorts::memory();
  p.SEVolume = [&m] { return m.seVolume; };
  p.BGMVolume = [&m] { return m.bgmVolume; };
  p.FlagLanguage = [&m] { return m.language; };
  p.flagEnergySaving = [&m] { return m.energySaving; };
  p.flagRec = [&m] { return m.rec; };
  p.SetFlagRec = [&m](bool v) { m.rec = v; };
  p.highestOpenLevel = [&m] { return m.highestOpenLevel; };
  p.ticketCount = [&m] { return m.tickets; };
  p.isCourse = [&m] { return m.isCourse; };
  p.SetCurrentLevel = [&m](int lv) { m.currentLevel = lv; };
  p.flagGoGame = [&m] { return m.flagGoGame; };
  p.SetFlagGoGame = [&m](bool v) { m.flagGoGame = v; };
  p.CheckGoldTicketInUse = [] {};
  p.webConfigLoaded = [&m] { return m.webConfigLoaded; };
  p.LoadWebConfig = [] { KLOG_DEBUG("app", "no remote configuration service"); };
  p.CreateUserIDorSendLoginLog = [] {
    // Looked up at each call, so an identity service that arrives after the defaults were built is
    // still used.
    if (const auto& login = AppFrame::Get().CreateUserIDorSendLoginLog) {
      login();
    } else {
      KLOG_DEBUG("app", "no identity service");
    }
  };
  return p;
}
}  // namespace

AppPorts& AppPorts::Get() {
  static AppPorts ports = MakeDefaults();
  return ports;
}

void AppPorts::ResetToDefaults() {
  // Assigned in place, so references captured earlier remain valid.
  memory() = Memory{};
  Get() = MakeDefaults();
}

}  // namespace kelvo
