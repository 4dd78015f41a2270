#pragma once
// The three small dialogs: cannot-play ("CannotPlay": why a game cannot start when
// advertisements are needed but consent does not allow them, and three ways on), help ("Help":
// how to play, opened by the settings dialog and on the first start of level 1) and hint
// ("Hint": the publisher's hint page with its video, shown in a web view over a marked area of
// the panel).
#include <cstdint>
#include <functional>
#include <string>

#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace kelvo {

class UiButton;

// What the title does once the cannot-play dialog has closed (the data manager's
// FlagCannotPlayNextAction).
enum class CannotPlayNextAction : int32_t { NoAction = 0, ShowShop = 1, ShowConsentForm = 2 };

class CannotPlayDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  bool isShown = false;
  UiButton* buttonClose = nullptr;

  void DoStartDialog() override { isShown = false; }
  void DoDialogShown() override { isShown = true; }
  void OnClickClose();
  void OnClickShop();
  void OnClickConsentForm();
  // Opens the page about advertising without personalisation in the player's language.
  void OnClickMinimalConsentInfo();
  // French (2), German (3) and Spanish (4) have their own page, every other language the
  // English one; from the deploy settings' list in the order English, French, German, Spanish
  // ("" when the list has no such entry).
  static std::string PolicyPageURL(int32_t flagLang);

 private:
  void CloseWith(CannotPlayNextAction next);
};

class HelpDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  bool isShown = false;
  UiButton* buttonClose = nullptr;

  void DoStartDialog() override { isShown = false; }
  void DoDialogShown() override { isShown = true; }
  void OnClickClose();
};

// The web view the hint dialog places over its view area. The platform draws it above the
// game's own interface; margins are screen pixels from each edge. The desktop build has no
// embedded browser: its view opens the page in the player's browser when it is first shown.
struct HintWebView {
  std::function<void(const std::string& url)> load;
  std::function<void(int left, int top, int right, int bottom)> setMargins;
  std::function<void(bool visible)> setVisible;
  static HintWebView Desktop();
};

class HintDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margins&) const = default;
  };

  bool isShown = false;
  engine::GameObject* rectTfViewArea = nullptr;  // the panel area the web view must cover
  UiButton* buttonClose = nullptr;
  UiButton* buttonOpenAgain = nullptr;  // desktop: opens the page in the browser again
  HintWebView webViewObject = HintWebView::Desktop();
  Margins lastMargins;

  void DoStartDialog() override;
  void DoDialogShown() override;
  void OnClickClose();
  void OnClickOpenAgain();
  // The web view's margins for an area whose screen corners are given (0 bottom-left,
  // 1 top-left, 2 top-right, 3 bottom-right), each coordinate rounded half to even.
  static Margins MarginsFor(const glm::vec2 corners[4], int screenWidth, int screenHeight);
};

}  // namespace kelvo
