// TitleController: the message that tells the player what start-up did with a damaged data
// folder — progress put back from its second copy, or a new game started with the damaged
// files kept for support.
#include "engine/base/Log.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/data/RecordRecovery.h"
#include "game/title/TitleController.h"

namespace kelvo {

std::string TitleController::DataRecoveryMessageText(
    const RecoveryReport& report, const std::function<std::string(std::string_view)>& localize) {
  std::string text;
  auto add = [&](std::string_view key) {
    if (!text.empty()) text += "\n\n";
    text += localize(key);
  };
  if (report.recordLost) {
    add("Msg_DataLostNewPlayer");
  } else if (!report.restored.empty()) {
    add("Msg_DataRestored");
  } else if (report.settingsLost) {
    add("Msg_DataSettingsReset");
  }
  if (report.logsReset) add("Msg_DataLogsReset");
  // Damaged copies that were only kept aside, with the progress whole: the player is told too,
  // since the files stay in the data folder.
  if (text.empty() && !report.keptAside.empty()) add("Msg_DataCopyKeptAside");
  return text;
}

void TitleController::ShowDataRecoveryMessage() {
  DataManager* dm = DM();
  AppManager* app = App();
  if (!dm || !app || dm->recoveryReportShown || dm->recoveryReport.empty()) return;
  dm->recoveryReportShown = true;
  const std::string text =
      DataRecoveryMessageText(dm->recoveryReport, [app](std::string_view key) { return app->GetLocalizedStr(std::string(key)); });
  if (text.empty()) return;
  KLOG_INFO("title", "told the player about the data folder: {}", dm->recoveryReport.Summary());
  app->ShowCommonMessageDialog(text);
}

}  // namespace kelvo
