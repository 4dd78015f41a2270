#pragma once
// SettingDialogController: the settings dialog (scene "Settings"), opened from the title. It
// shows the player's switches as check boxes, each saved at once, and offers erasing all game
// data (behind a confirm panel), the language panel, the help dialog, the advertising-consent
// form and the code field for gift and pre-registration codes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/time/TaskTypes.h"
#include "engine/tween/Tween.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/PanelAnimation.h"

namespace engine {
class Image;
class InputField;
class Scene;
class Sprite;
}  // namespace engine

namespace kelvo {

class CheckBox;
class UiButton;
class UiGroup;
class UiText;
class UmpManager;

class SettingDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr float kEraseDelaySeconds = 0.8f;

  bool isShown = false;
  bool isDialogHidden = false;
  bool isClickedAdsConsentButton = false;  // a consent form is open

  // ---- check boxes -------------------------------------------------------------------------------
  CheckBox* checkboxVideoRewardAds = nullptr;
  CheckBox* checkboxRedoButton = nullptr;
  CheckBox* checkboxConfirmationRedo = nullptr;
  CheckBox* checkboxBGLowQuality = nullptr;
  CheckBox* checkboxEnergySaving = nullptr;
  CheckBox* checkboxRec = nullptr;
  engine::GameObject* objRecRow = nullptr;  // the recording row (shown only with a recorder)

  // ---- panels -------------------------------------------------------------------------------------
  UiGroup* canvGpConfirm = nullptr;
  engine::GameObject* rectConfirmDialog = nullptr;
  UiGroup* canvGpConfirmButtons = nullptr;
  UiGroup* canvGpLanguage = nullptr;
  engine::GameObject* rectLanguageDialog = nullptr;
  UiGroup* canvGpLanguageButtons = nullptr;
  std::vector<engine::Image*> langButtonImages;  // by language number
  glm::vec4 langNormalColor{1.0f};
  glm::vec4 langSelectedColor{1.0f};
  UiText* textLanguageName = nullptr;  // the current language on the language button

  // ---- the rest --------------------------------------------------------------------------------------
  engine::GameObject* objAdsConcentButton = nullptr;
  engine::GameObject* objNoteOfRewardButton = nullptr;
  engine::GameObject* objCodeArea = nullptr;
  engine::InputField* inputGiftID = nullptr;
  engine::GameObject* objNoteNoBGM = nullptr;
  UiText* textUserID = nullptr;
  UiButton* buttonClose = nullptr;
  engine::GameObject* objEraseButton = nullptr;  // beside the consent button, or alone in the middle
  float eraseButtonX = 0.0f;                      // its place beside the consent button

  // The panel's rows top to bottom (placed by their top edge); hidden rows take no room, and the
  // panel shrinks to what is shown.
  std::vector<engine::GameObject*> stackRows;
  float stackTop = 170.0f;
  float stackGap = 16.0f;
  float stackBottom = 100.0f;  // room under the last row (the user id)

  // ---- dialog hooks ----------------------------------------------------------------------------------
  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;
  void OnDestroy() override;

  // ---- check-box handlers (run also when Draw sets a box from a differing stored value) -------------
  void OnValueChangedVideoReward(bool isOn);
  void OnValueChangedRedoButton(bool isOn);
  void OnValueChangedConfirmationRedo(bool isOn);
  void OnValueChangedBGLowQuality(bool isOn);
  void OnValueChangedEnergySaving(bool isOn);
  void OnValueChangedRec(bool isOn);

  // ---- buttons ----------------------------------------------------------------------------------------
  void OnClickClose();
  void OnClickDataInitialize();
  void OnClickConfirmDataIntializeYes();
  void OnClickConfirmDataIntializeNo();
  void OnClickLanguageButton();
  void OnClickLanguageDialogClose();
  void OnClickEachLanguage(int32_t flagLang);
  void OnClickHelp();
  void OnClickAdsConcent();
  void OnClickGiftIDButton();
  void OnEndGiftIDEditing();
  void ShowOrHideCodeArea();
  // Places the shown rows from the top and fits the panel to them.
  void Restack();

  // State for tests and the layout check.
  bool isConfirmOpen() const { return confirm_.isOpen(); }
  bool isLanguageOpen() const { return language_.isOpen(); }
  bool isErasePending() const { return eraseTimer_.IsPending(); }

  // The native name of each language, by language number (shown on its button).
  static const char* LanguageName(int32_t flagLang);

 private:
  void WirePanels();
  void DrawLanguageButtons();
  void DrawRewardNote();
  void OnConsentFormEnded();
  void OnHelpLoaded(engine::Scene* scene);
  void PlaySE(int which);
  DataManager* DM() const;
  UmpManager* Ump() const;
  void SE(SEID id) const;
  void TellAdsAboutConsent() const;

  InnerPanel confirm_, language_;
  engine::TimerHandle eraseTimer_;
  unsigned helpLoadedConn_ = 0;
};

}  // namespace kelvo
