/*
 * Handles the buttons of three small dialogs: one shown when play is not possible, one for help
 * and one for a hint page. The first stores the player's choice as a next action in the data
 * manager and closes. The hint dialog drives a web view through a set of functions: it loads the
 * page hidden at the start, then places and shows it once the dialog is up. HintWebView::Desktop
 * supplies functions that use the browser instead.
 */
#include "game/dialogs/InfoDialogControllers.h"

#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/base/DeploySettings.h"
#include "game/data/DataManager.h"

namespace kelvo {

namespace {


}  // namespace

// ---- cannot play ---------------------------------------------------------------------------------

void CannotPlayDialogController::CloseWith(CannotPlayNextAction next) {
  if (!IsInputOn()) return;
  // The action is stored before hiding, so it can be read as soon as the dialog closes.
  if (DataManager* dm = services.data.Get()) dm->SetFlagCannotPlayNextAction(int32_t(next));
  HideDialog();
}

void CannotPlayDialogController::OnClickClose() {
  // CloseWith checks the input too, but the check here keeps the sound from playing on an ignored
  // press.
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  CloseWith(CannotPlayNextAction::NoAction);
}

void CannotPlayDialogController::OnClickShop() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  CloseWith(CannotPlayNextAction::ShowShop);
}

void CannotPlayDialogController::OnClickConsentForm() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  CloseWith(CannotPlayNextAction::ShowConsentForm);
}

// Picks the page by language: 4 takes index 3, and a value other than 2, 3 or 4 takes index 0. If
// the list is too short for the index the first page is used, and an empty list gives an empty
// string.
std::string CannotPlayDialogController::PolicyPageURL(int32_t flagLang) {
  const std::vector<std::string>& pages = DeploySettings::Current().policyPageURLs;
  size_t i = 0;  // English
  if (flagLang == 2) i = 1;  // French
  if (flagLang == 3) i = 2;  // German
  if (flagLang == 4) i = 3;  // Spanish
  if (i < pages.size()) return pages[i];
  return pages.empty() ? std::string() : pages[0];
}

void CannotPlayDialogController::OnClickMinimalConsentInfo() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  const std::string url = PolicyPageURL(services.data ? services.data->FlagLanguage : 0);
  if (url.empty() || !engine::OpenUrl(url)) KLOG_WARN("dialog", "the policy page '{}' cannot be opened", url);
}

// ---- help -------------------------------------------------------------------------------------------

void HelpDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
}

// ---- hint -------------------------------------------------------------------------------------------

HintWebView HintWebView::Desktop() {
  // One page load per dialog: shown means opened in the browser once.
  auto url = std::make_shared<std::string>();
  // Both functions share the address and this flag through pointers, so copies of the HintWebView
  // still work on the same state.
  auto opened = std::make_shared<bool>(false);
  HintWebView v;
  v.load = [url, opened](const std::string& u) {
    *url = u;
    *opened = false;
    KLOG_INFO("dialog", "hint page {}", u);
  };
  v.setMargins = [](int, int, int, int) {};
  v.setVisible = [url, opened](bool visible) {
    // Showing again does not open a second browser page until load resets the flag. A failed open
    // leaves it false, so the next show tries again.
    if (!visible || *opened || url->empty()) return;
    *opened = engine::OpenUrl(*url);
    if (!*opened) KLOG_WARN("dialog", "the hint page '{}' cannot be opened", *url);
  };
  return v;
}

void HintDialogController::DoStartDialog() {
  isShown = false;
  // Hidden before loading, so the page does not appear before DoDialogShown has placed it.
  if (webViewObject.setVisible) webViewObject.setVisible(false);
  if (webViewObject.load) webViewObject.load(DeploySettings::Current().hintPageURL);
}

// Corners run bottom left, top left, top right, bottom right, with y counted upwards. On a 1080 by
// 1920 screen an area at (40, 200) of 1000 by 1400 gives left 40, top 1920 - 1600 = 320, right 40
// and bottom 200.
HintDialogController::Margins HintDialogController::MarginsFor(const glm::vec2 corners[4], int screenWidth,
                                                              int screenHeight) {
  auto round = [](float v) { return int(std::nearbyint(v)); };  // halves to even
  Margins m;
  m.left = round(corners[0].x);
  m.top = screenHeight - round(corners[1].y);
  m.right = screenWidth - round(corners[2].x);
  m.bottom = round(corners[0].y);
  return m;
}

void HintDialogController::DoDialogShown() {
  isShown = true;
  if (rectTfViewArea)
    if (auto* rt = rectTfViewArea->GetComponent<engine::RectTransform>()) {
      const engine::UIRect r = rt->screenRect();
      const glm::vec2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                                    {r.x + r.width, r.y}};
      lastMargins = MarginsFor(corners, engine::Screen::width(), engine::Screen::height());
      if (webViewObject.setMargins)
        webViewObject.setMargins(lastMargins.left, lastMargins.top, lastMargins.right, lastMargins.bottom);
    }
  // Shown after the margins are set, so the page appears in its place.
  if (webViewObject.setVisible) webViewObject.setVisible(true);
}

void HintDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
  if (webViewObject.setVisible) webViewObject.setVisible(false);
}

void HintDialogController::OnClickOpenAgain() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  // Opens the page directly and not through webViewObject, whose desktop version opens a loaded
  // page only once.
  const std::string& url = DeploySettings::Current().hintPageURL;
  if (url.empty() || !engine::OpenUrl(url)) KLOG_WARN("dialog", "the hint page '{}' cannot be opened", url);
}

}  // namespace kelvo
