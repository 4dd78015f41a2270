/*
 * Runs the settings screen: Draw copies the stored settings into the check boxes, and the
 * OnValueChanged handlers write changes back and apply them. Rows are shown or hidden first and
 * then stacked by Restack, which also sizes the dialog. The confirmation and language panels block
 * closing, erasing, help and each other while open. Help is a second scene loaded on top, with
 * input here switched off until it closes or fails to load. Callbacks that can arrive late hold a
 * Ref to the dialog, while the confirmed erase deliberately doesn't depend on it.
 */
#include "game/dialogs/SettingDialogController.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/ads/AdsManager.h"
#include "game/ads/UmpManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/core/Identity.h"
#include "game/data/DataManager.h"
#include "game/i18n/LanguageManager.h"
#include "game/physics/OnOffByFrameRate.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/TextLocalizerMulti.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

// Sets a box from a stored value; its handler runs when the value differs from the box's.
void Show(CheckBox* box, bool value) {
  if (box) box->SetValue(value);
}

}  // namespace

DataManager* SettingDialogController::DM() const { return services.data.Get(); }
UmpManager* SettingDialogController::Ump() const { return services.app ? services.app->UmpMng : nullptr; }
void SettingDialogController::SE(SEID id) const { services.PlaySE(id); }

// Consent exists for the advertising networks unless the region requires it and it was refused.
void SettingDialogController::TellAdsAboutConsent() const {
  UmpManager* ump = Ump();
  AdsManager* ads = services.ads.Get();
  if (!ads) return;
  // Consent is reported in every case but one: a manager exists, the region is under GDPR and ads
  // can't be shown. In that case the call is left out; nothing here sets consent to false.
  if (!(ump && ump->IsGDPR() && !ump->CanShowAds())) ads->SetIsConsent(true);
}

const char* SettingDialogController::LanguageName(int32_t flagLang) {
  // The position in this table is the language number used by the buttons and the saved setting,
  // so the order must not change. If kLanguageCount grows, a name has to be added too, or the new
  // entry is a null pointer.
  static const char* const kNames[kLanguageCount] = {"English", "日本語",    "Français", "Deutsch", "Español",
                                                     "Português", "简体中文", "繁體中文", "한국어"};
  // A number outside the table falls back to English instead of reading past the end.
  return flagLang >= 0 && flagLang < kLanguageCount ? kNames[flagLang] : kNames[0];
}

// ---- dialog hooks ----------------------------------------------------------------------------------

void SettingDialogController::DoStartDialog() {
  isShown = false;
  isDialogHidden = false;
  // Records the language in force at opening, before a click in the language panel can change it.
  if (DataManager* dm = DM()) dm->prevFlagLanguage = dm->FlagLanguage;
  if (objAdsConcentButton) objAdsConcentButton->SetActive(false);
  // The panels get their objects here, before a button can open them.
  WirePanels();
  for (UiGroup* g : {canvGpConfirm, canvGpLanguage})
    if (g) g->gameObject()->SetActive(false);
}

// Also called after a language change, so it must give the same result when repeated. Setting a
// box can run its handler, which then stores the value that was just read.
void SettingDialogController::Draw() {
  DataManager* dm = DM();
  UmpManager* ump = Ump();
  if (objAdsConcentButton) objAdsConcentButton->SetActive(ump && ump->IsDisplayConsentButton());
  DrawRewardNote();
  if (dm) {
    Show(checkboxVideoRewardAds, dm->AdsRewardOn);
    // The two redo settings are stored as negatives and turned round here and again in their
    // handlers. With flagRedoButtonHide false the box is on, and its handler saves !true, which is
    // false again.
    Show(checkboxRedoButton, !dm->flagRedoButtonHide);
    Show(checkboxConfirmationRedo, !dm->flagNoConfirmRedo);
    Show(checkboxBGLowQuality, dm->flagBGLowQuality);
    Show(checkboxEnergySaving, dm->flagEnergySaving);
    Show(checkboxRec, dm->flagRec);
    if (textUserID) textUserID->SetText(dm->UserID.empty() ? "ID: ---" : "ID: " + dm->UserID);
  }
  // Recording is offered only where the platform has a recorder.
  if (objRecRow) objRecRow->SetActive(AppManager::IsRecordingAPIAvailable());
  // The note that music may not play in the background only concerns iOS.
  if (objNoteNoBGM) objNoteNoBGM->SetActive(false);
  DrawLanguageButtons();
  ShowOrHideCodeArea();
  // Has to come after the SetActive calls above, because inactive rows take no space.
  Restack();
}

void SettingDialogController::Restack() {
  if (objEraseButton && objAdsConcentButton)
    if (auto* rt = objEraseButton->GetComponent<engine::RectTransform>()) {
      // The erase button moves aside only while the consent button is showing; otherwise it sits
      // at 0.
      rt->anchoredPosition.x = objAdsConcentButton->activeSelf() ? eraseButtonX : 0.0f;
      rt->Apply();
    }
  float y = stackTop;
  for (engine::GameObject* row : stackRows) {
    if (!row || !row->activeSelf()) continue;
    auto* rt = row->GetComponent<engine::RectTransform>();
    if (!rt) continue;
    const float h = rt->sizeDelta.y;
    // Placed by its top edge whatever its pivot.
    rt->anchoredPosition.y = -y - (1.0f - rt->pivot.y) * h;
    rt->Apply();
    y += h + stackGap;
  }
  if (rectDialog)
    if (auto* rt = rectDialog->GetComponent<engine::RectTransform>()) {
      // The loop adds a gap after the last row too, so one is taken off. With stackTop 20, two
      // rows of 80, gap 10 and stackBottom 30, y ends at 200 and the height is 220.
      rt->sizeDelta.y = y - stackGap + stackBottom;
      rt->Apply();
      // The children are applied again because their positions can depend on the dialog height
      // that has just changed.
      for (engine::RectTransform* c : rectDialog->GetComponentsInChildren<engine::RectTransform>(true)) c->Apply();
    }
}

void SettingDialogController::DoDialogShown() { isShown = true; }

void SettingDialogController::OnDestroy() {
  confirm_.Cancel();
  language_.Cancel();
  engine::SceneManager::sceneLoaded().Disconnect(helpLoadedConn_);
  DialogBaseController::OnDestroy();
  // The erase timer is not cancelled: a confirmed erase happens even if the dialog is gone.
}

void SettingDialogController::DrawRewardNote() {
  UmpManager* ump = Ump();
  // The note appears only when the consent button is offered and ads can't be shown at present.
  // OnConsentFormEnded calls this again, as the form may have changed the answer.
  if (objNoteOfRewardButton)
    objNoteOfRewardButton->SetActive(ump && ump->IsDisplayConsentButton() && !ump->CanShowAds());
}

// ---- check boxes -------------------------------------------------------------------------------------

void SettingDialogController::OnValueChangedVideoReward(bool isOn) {
  if (DataManager* dm = DM()) dm->SetAdsReward(isOn);
  // Turning the setting on starts the ad SDKs at once; turning it off only stores the value.
  if (isOn)
    if (AdsManager* ads = services.ads.Get()) ads->InitializeAdSDKs();
}

void SettingDialogController::OnValueChangedRedoButton(bool isOn) {
  if (DataManager* dm = DM()) dm->SetAndSaveKeyRedoButtonHide(!isOn);
}

void SettingDialogController::OnValueChangedConfirmationRedo(bool isOn) {
  if (DataManager* dm = DM()) dm->SetAndSaveKeyNoConfirmRedo(!isOn);
}

void SettingDialogController::OnValueChangedBGLowQuality(bool isOn) {
  if (DataManager* dm = DM()) dm->SetAndSaveKeyBGLowQuality(isOn);
  // Costly scenery shows with the setting off and hides with it on.
  for (OnOffByFrameRate* s : AppManager::GetOnOffByFrameRates()) s->SwitchOnOff(!isOn);
}

void SettingDialogController::OnValueChangedEnergySaving(bool isOn) {
  if (DataManager* dm = DM()) dm->SetAndSaveKeyEnergySaving(isOn);
  // The new frame rate applies immediately, and also when there is no data manager to save it.
  engine::Time::SetTargetFrameRate(isOn ? 30 : 60);
}

void SettingDialogController::OnValueChangedRec(bool isOn) {
  if (DataManager* dm = DM()) dm->SetAndSaveKeyRec(isOn);
  if (isOn && services.app.Get()) services.app.Get()->InitializeReplayKit();
}

// ---- buttons ------------------------------------------------------------------------------------------

void SettingDialogController::OnClickClose() {
  // An open panel must be dealt with first, so the dialog can't be hidden from under it.
  if (!IsInputOn() || confirm_.isOpen() || language_.isOpen()) return;
  isDialogHidden = true;
  SE(SEID::ButtonBack);
  TellAdsAboutConsent();
  HideDialog();
}

void SettingDialogController::OnClickDataInitialize() {
  // The pending check stops a second erase from being requested during the delay after a
  // confirmation.
  if (!IsInputOn() || confirm_.isOpen() || language_.isOpen() || eraseTimer_.IsPending()) return;
  SE(SEID::ButtonOn);
  confirm_.Open(this);
}

void SettingDialogController::OnClickConfirmDataIntializeYes() {
  if (!confirm_.isOpen()) return;
  confirm_.Close(this);
  SE(SEID::ButtonOn);
  // Not owned by the dialog: once confirmed, the erase runs even if the dialog closes first.
  // Until it runs nothing is touched, so quitting the game in between erases nothing.
  eraseTimer_ = engine::Scheduler::After(kEraseDelaySeconds, [services = services] {
    DataManager* dm = services.data.Get();
    if (!dm) return;
    dm->InitializeData();
    services.PlaySE(SEID::ButtonUp);
  });
}

void SettingDialogController::OnClickConfirmDataIntializeNo() {
  if (!confirm_.isOpen()) return;
  confirm_.Close(this);
  SE(SEID::ButtonBack);
}

void SettingDialogController::OnClickLanguageButton() {
  if (!IsInputOn() || confirm_.isOpen() || language_.isOpen()) return;
  SE(SEID::ButtonOn);
  // Drawn before the panel opens, so the current language is already marked when it appears.
  DrawLanguageButtons();
  language_.Open(this);
}

void SettingDialogController::OnClickLanguageDialogClose() {
  if (!language_.isOpen()) return;
  SE(SEID::ButtonBack);
  language_.Close(this);
}

void SettingDialogController::OnClickEachLanguage(int32_t flagLang) {
  if (!language_.isOpen() || flagLang < 0 || flagLang >= kLanguageCount) return;
  SE(SEID::Ti);
  DataManager* dm = DM();
  // The setting is saved before the redraws below, because DrawLanguageButtons reads it back from
  // the data manager; the other way round, the old language would stay marked. The panel remains
  // open until OnClickLanguageDialogClose.
  if (dm) dm->SetAndSaveKeyLanguage(flagLang);
  DrawLanguageButtons();
  // Every localisable label of every loaded scene, inactive ones included; labels made later
  // read the saved setting. Texts that screens compose themselves follow the change signal.
  TextLocalizerMulti::ChangeAll(flagLang);
  Draw();
}

void SettingDialogController::DrawLanguageButtons() {
  const int32_t lang = DM() ? DM()->FlagLanguage : 0;
  // The index of an image is its language number; empty slots are skipped. Without a data manager
  // language 0, English, is marked.
  for (size_t i = 0; i < langButtonImages.size(); ++i)
    if (engine::Image* img = langButtonImages[i]) img->color = int32_t(i) == lang ? langSelectedColor : langNormalColor;
  if (textLanguageName) textLanguageName->SetText(LanguageName(lang));
}

void SettingDialogController::OnClickHelp() {
  if (!IsInputOn() || confirm_.isOpen() || language_.isOpen()) return;
  // Checked before anything is changed, so an unregistered scene leaves the banner and the input
  // as they are.
  if (!engine::SceneManager::IsRegistered("Help")) return;
  SE(SEID::ButtonOn);
  services.HideBanner();
  // Input stays off while help loads and is shown. Each way out has to turn it on again: a refused
  // load, a scene without a dialog, and the end of the help dialog.
  SetUIRaycasterOnOff(false);
  engine::Ref<SettingDialogController> self(this);
  // Drops a connection left from an earlier attempt, so one load can't call OnHelpLoaded twice.
  // Connecting before the load starts means its signal can't be missed.
  engine::SceneManager::sceneLoaded().Disconnect(helpLoadedConn_);
  helpLoadedConn_ = engine::SceneManager::sceneLoaded().Connect([self](engine::Scene* s) {
    // The signal reports other scenes as well, so those are passed over and the connection stays
    // in place for Help.
    if (!s || s->name() != "Help") return;
    if (SettingDialogController* d = self.Get()) d->OnHelpLoaded(s);
  });
  if (!engine::SceneManager::LoadSceneAsync("Help", engine::LoadSceneMode::Additive)) {
    engine::SceneManager::sceneLoaded().Disconnect(helpLoadedConn_);
    helpLoadedConn_ = 0;
    SetUIRaycasterOnOff(true);
  }
}

void SettingDialogController::OnHelpLoaded(engine::Scene* scene) {
  // One load is enough; without this, a later load of the scene would come here again.
  engine::SceneManager::sceneLoaded().Disconnect(helpLoadedConn_);
  helpLoadedConn_ = 0;
  DialogBaseController* help = DialogBaseController::FindIn(scene);
  if (!help) {
    engine::SceneManager::UnloadSceneAsync("Help");
    SetUIRaycasterOnOff(true);
    return;
  }
  engine::Ref<SettingDialogController> self(this);
  help->ShowDialog([] {},
                   [self] {
                     if (SettingDialogController* d = self.Get()) d->ShowOrHideObjectsAtUIOverlay(true);
                   },
                   [self] {
                     // The unload stands outside the Ref check, so the help scene is removed even
                     // if this dialog has been destroyed in the meantime.
                     engine::SceneManager::UnloadSceneAsync("Help");
                     if (SettingDialogController* d = self.Get()) d->SetUIRaycasterOnOff(true);
                   });
  ShowOrHideObjectsAtUIOverlay(false);
}

void SettingDialogController::OnClickAdsConcent() {
  if (isClickedAdsConsentButton || !IsInputOn()) return;
  UmpManager* ump = Ump();
  if (!ump) return;
  // Set after the checks, so a press that shows no form doesn't lock the button.
  // OnConsentFormEnded releases it.
  isClickedAdsConsentButton = true;
  engine::Ref<SettingDialogController> self(this);
  // Setting a callback replaces the one already there, so the old one is kept and run first;
  // whoever set it still hears that the form has ended.
  auto previous = ump->callbackConsentFormEnd;
  ump->SetCallbackConsentFormEnd([previous, self] {
    if (previous) previous();
    if (SettingDialogController* d = self.Get()) d->OnConsentFormEnded();
  });
  SE(SEID::ButtonOn);
  services.HideBanner();
  ump->ShowForm();
}

void SettingDialogController::OnConsentFormEnded() {
  isClickedAdsConsentButton = false;
  DrawRewardNote();
  UmpManager* ump = Ump();
  AdsManager* ads = services.ads.Get();
  // The SDKs are started only if requests are allowed after the form, and the consent is passed on
  // after that start.
  if (ump && ads && ump->CanRequestAds()) {
    ads->InitializeAdSDKs();
    TellAdsAboutConsent();
  }
}

void SettingDialogController::OnClickGiftIDButton() {
  if (!IsInputOn()) return;
  if (inputGiftID) inputGiftID->ActivateInputField();
}

void SettingDialogController::OnEndGiftIDEditing() {
  Identity* id = Identity::Get();
  if (!id || !inputGiftID) return;
  engine::Ref<SettingDialogController> self(this);
  // Both callbacks look the dialog up again when called, so they do nothing once it is gone. The
  // field is emptied without notifying, so clearing it doesn't count as a new input.
  auto clear = [self] {
    if (SettingDialogController* d = self.Get())
      if (d->inputGiftID) d->inputGiftID->SetTextWithoutNotify("");
  };
  auto refresh = [self] {
    if (SettingDialogController* d = self.Get()) d->ShowOrHideCodeArea();
  };
  id->OnEndGiftIDEditing(inputGiftID->text(), clear, refresh);
}

void SettingDialogController::ShowOrHideCodeArea() {
  Identity* id = Identity::Get();
  // Without an Identity the code area is hidden. The restack follows because showing or hiding a
  // row moves those below it and changes the dialog height.
  if (objCodeArea) objCodeArea->SetActive(id && id->IsCodeAreaVisible());
  Restack();
}

// ---- panels ---------------------------------------------------------------------------------------------

void SettingDialogController::WirePanels() {
  confirm_.group = canvGpConfirm;
  confirm_.rect = rectConfirmDialog;
  confirm_.buttons = canvGpConfirmButtons;
  language_.group = canvGpLanguage;
  language_.rect = rectLanguageDialog;
  language_.buttons = canvGpLanguageButtons;
}

}  // namespace kelvo
