/*
 * Builds the settings, help, hint and cannot-play dialogs. Each builder calls MakeDialogFrame for
 * the controller and the frame parts, wires the close button, then fills the panel using the local
 * Label, Button and SwitchRow helpers. Clicks and switch changes go straight to controller
 * methods, and the objects the controller has to change later are stored in its fields. The
 * settings dialog also gets two inner panels, for confirming the erase and for choosing the
 * language, and a list of its rows in stacking order. RegisterSettingsScenes makes the four
 * builders available by name.
 */
#include "game/scenes/SettingsScenes.h"

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/dialogs/InfoDialogControllers.h"
#include "game/dialogs/SettingDialogController.h"
#include "game/i18n/LanguageManager.h"
#include "game/scenes/DialogFrame.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

using namespace theme;

// The alignment belongs to the engine text that MakeLabel puts on the same object as the UiText;
// without one the call does nothing.
void Align(UiText* t, engine::TextAnchor a) {
  if (auto* text = t->GetComponent<engine::Text>()) text->alignment = a;
}

// A label placed by its anchor point that never takes touches.
UiText* Label(engine::GameObject* parent, const char* name, const std::string& key, int size, glm::vec4 color,
              glm::vec2 anchor, glm::vec2 pos, glm::vec2 box, const char* font = kFontBold) {
  UiText* t = MakeLabel(parent, name, key, size, font, color);
  PlaceAt(t->gameObject(), anchor, pos, box);
  return t;
}

// Makes a button, places it and gives it the press animation and its click action. The caption
// shrinks to fit, so longer translations stay inside the box.
UiButton* Button(engine::GameObject* parent, const char* name, const std::string& key, glm::vec4 color,
                 glm::vec2 anchor, glm::vec2 pos, glm::vec2 box, std::function<void()> onClick,
                 int size = kTextButton) {
  UiButton* b = MakeButton(parent, name, key, size, color);
  PlaceAt(b->gameObject(), anchor, pos, box);
  // Moves the pivot to the middle without moving the button, so that the press animation scales it
  // around its centre and not towards the anchored corner. It has to follow PlaceAt, which sets
  // the position being kept.
  if (auto* rt = b->GetComponent<engine::RectTransform>()) SetPivotKeepPosition(rt, {0.5f, 0.5f});
  b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  if (engine::Transform* label = b->transform()->Find("Text"))
    if (auto* t = label->gameObject()->GetComponent<UiText>()) t->resizeTextForBestFit = true;
  b->onClick = std::move(onClick);
  return b;
}

// One row of the settings list: the switch's name on the left, its box on the right. The box
// is the row's button (a tap anywhere on the row flips it).
CheckBox* SwitchRow(engine::GameObject* list, const char* name, const char* key, float top, float height,
                    void (SettingDialogController::*handler)(bool), SettingDialogController* dlg,
                    engine::GameObject** rowOut = nullptr) {
  engine::GameObject* row = MakePanel(list, name, kPanelRow, "rounded");
  // The value top is the distance below the panel's upper edge, hence the minus sign.
  PlaceAt(row, {0.5f, 1.0f}, {0, -top}, {kDialogWidth - 2 * kPanelMargin, height});
  UiText* caption = Label(row, "Caption", key, kTextBody, kInk, {0.0f, 1.0f}, {30, -10}, {660, 90});
  Align(caption, engine::TextAnchor::MiddleLeft);
  caption->resizeTextForBestFit = true;
  engine::GameObject* boxObj = MakePanel(row, "CheckBox", kHeader, "checkOff");
  PlaceAt(boxObj, {1.0f, 1.0f}, {-30, -10}, {90, 90});
  // The check box sits on the image object itself and is given both sprites, so a change of state
  // only swaps the picture. Its direct parent is the row, which BuildSettingsScene relies on when
  // it collects the rows.
  auto* box = boxObj->AddComponent<CheckBox>();
  box->imgChkbox = boxObj->GetComponent<engine::Image>();
  box->spriteOff = engine::Sprite::BuiltIn("checkOff");
  box->spriteOn = engine::Sprite::BuiltIn("checkOn");
  engine::Ref<SettingDialogController> self(dlg);
  // Holds the dialog through a Ref and not a plain pointer, so a change that arrives after the
  // dialog is gone finds null and is ignored. The handler is a member function pointer, which lets
  // one lambda serve all the switches.
  box->OnValueChanged.Connect([self, handler](bool on) {
    if (SettingDialogController* d = self.Get()) (d->*handler)(on);
  });
  if (rowOut) *rowOut = row;
  return box;
}

}  // namespace

void BuildSettingsScene(engine::Scene& /*scene*/) {
  const glm::vec2 size{kDialogWidth, 1620};
  DialogFrameParts f;
  auto* dlg = MakeDialogFrame<SettingDialogController>("Settings", size, "Title_Settings", &f);
  dlg->buttonClose = f.close;
  f.close->onClick = [dlg] { dlg->OnClickClose(); };
  engine::GameObject* panel = f.panel;

  // The switches.
  engine::GameObject* rewardRow = nullptr;
  // The switch tops run 170, 355, 480, 605, 730 and 855. The usual step is 125, but the first one
  // is 185, which leaves room for the note under this row.
  dlg->checkboxVideoRewardAds = SwitchRow(panel, "RowVideoReward", "Settings_VideoReward", 170, kRowHeight,
                                          &SettingDialogController::OnValueChangedVideoReward, dlg, &rewardRow);
  // Under the video-reward switch when consent keeps videos from being shown.
  UiText* note = Label(panel, "NoteOfReward", "Settings_RewardNote", kTextNote, kRed, {0.5f, 1.0f}, {0, 0},
                       {size.x - 2 * kPanelMargin, 64}, kFontRegular);
  note->resizeTextForBestFit = true;
  // The note is made at height 0 and stored here, so the dialog can show it or hide it. The button
  // rows and the code area below start at height 0 as well; their heights in the list are not set
  // in this builder.
  dlg->objNoteOfRewardButton = note->gameObject();
  dlg->checkboxRedoButton = SwitchRow(panel, "RowRedoButton", "Settings_RedoButton", 355, kRowHeight,
                                      &SettingDialogController::OnValueChangedRedoButton, dlg);
  dlg->checkboxConfirmationRedo = SwitchRow(panel, "RowConfirmRedo", "Settings_ConfirmRedo", 480, kRowHeight,
                                            &SettingDialogController::OnValueChangedConfirmationRedo, dlg);
  dlg->checkboxBGLowQuality = SwitchRow(panel, "RowLowQuality", "Settings_LowQuality", 605, kRowHeight,
                                        &SettingDialogController::OnValueChangedBGLowQuality, dlg);
  dlg->checkboxEnergySaving = SwitchRow(panel, "RowEnergySaving", "Settings_EnergySaving", 730, kRowHeight,
                                        &SettingDialogController::OnValueChangedEnergySaving, dlg);
  // SwitchRow writes the row into objRecRow, so the next line can hide it. The recording switch
  // stays out of sight unless the dialog activates that row.
  dlg->checkboxRec = SwitchRow(panel, "RowRecording", "RecordingSettings", 855, kRowHeight,
                               &SettingDialogController::OnValueChangedRec, dlg, &dlg->objRecRow);
  dlg->objRecRow->SetActive(false);

  // The buttons: language and help; privacy choices (where consent rules apply) and erase.
  const float bw = (size.x - 3 * kPanelMargin) / 2;
  const float left = -(bw + kPanelMargin) / 2, right = (bw + kPanelMargin) / 2;
  auto buttonRow = [&](const char* name) {
    engine::GameObject* row = MakeChild(panel, name);
    PlaceAt(row, {0.5f, 1.0f}, {0, 0}, {size.x - 2 * kPanelMargin, kButtonHeight});
    return row;
  };
  engine::GameObject* row1 = buttonRow("ButtonsRow1");
  // The key is empty because the caption is the name of the current language. The dialog writes it
  // through textLanguageName, and with no key there is no localizer on the label.
  UiButton* lang = Button(row1, "LanguageButton", "", kBlue, {0.5f, 0.5f}, {left, 0}, {bw, kButtonHeight},
                          [dlg] { dlg->OnClickLanguageButton(); });
  // MakeButton gives each button a "Text" child with a UiText, so the chain is followed without
  // null checks. Renaming that child would break this line.
  dlg->textLanguageName = lang->transform()->Find("Text")->gameObject()->GetComponent<UiText>();
  Button(row1, "HelpButton", "Settings_Help", kBlue, {0.5f, 0.5f}, {right, 0}, {bw, kButtonHeight},
         [dlg] { dlg->OnClickHelp(); });
  engine::GameObject* row2 = buttonRow("ButtonsRow2");
  UiButton* consent = Button(row2, "ConsentButton", "Title_ConsentButton", kSlate, {0.5f, 0.5f}, {left, 0},
                             {bw, kButtonHeight}, [dlg] { dlg->OnClickAdsConcent(); });
  dlg->objAdsConcentButton = consent->gameObject();
  UiButton* erase = Button(row2, "EraseButton", "Settings_Erase", kRed, {0.5f, 0.5f}, {right, 0},
                           {bw, kButtonHeight}, [dlg] { dlg->OnClickDataInitialize(); });
  dlg->objEraseButton = erase->gameObject();
  // The x of the erase button when it stands beside the consent button, kept because the consent
  // button is shown only where consent rules apply.
  dlg->eraseButtonX = right;

  // The code field (gift and pre-registration codes).
  engine::GameObject* code = MakeChild(panel, "CodeArea");
  PlaceAt(code, {0.5f, 1.0f}, {0, 0}, {size.x - 2 * kPanelMargin, 160});
  UiText* codeCap = Label(code, "Caption", "Settings_CodeCaption", kTextNote, kMuted, {0.5f, 1.0f}, {0, 0},
                          {size.x - 2 * kPanelMargin, 50}, kFontRegular);
  codeCap->resizeTextForBestFit = true;
  engine::InputField* input = engine::ui::CreateInputField(code->transform(), "InputGiftID", "");
  engine::ui::PlaceAt(input->GetComponent<engine::RectTransform>(), {0.0f, 0.0f}, {0, 0}, {560, 100});
  // Input is held to 20 letters and digits, so codes with spaces or dashes cannot be entered as
  // such.
  input->characterLimit = 20;
  input->contentType = engine::InputContentType::Alphanumeric;
  if (engine::Text* t = input->textComponent.Get()) t->fontSize = kTextBody;
  // The edited text is not passed on; the dialog has the field itself in inputGiftID and can read
  // it there.
  input->onEndEdit.Connect([dlg](const std::string&) { dlg->OnEndGiftIDEditing(); });
  dlg->inputGiftID = input;
  Button(code, "CodeButton", "Settings_CodeEnter", kGreen, {1.0f, 0.0f}, {0, 0}, {280, 100},
         [dlg] { dlg->OnClickGiftIDButton(); }, kTextBody);
  dlg->objCodeArea = code;
  // Listed from top to bottom as the rows should appear, with the note right after the
  // video-reward row it belongs to. SwitchRow returns the check box, so the row is reached as its
  // parent; an extra object between the two would put the wrong one in this list. A new row has to
  // be added here as well.
  dlg->stackRows = {rewardRow,
                    note->gameObject(),
                    dlg->checkboxRedoButton->transform()->parent()->gameObject(),
                    dlg->checkboxConfirmationRedo->transform()->parent()->gameObject(),
                    dlg->checkboxBGLowQuality->transform()->parent()->gameObject(),
                    dlg->checkboxEnergySaving->transform()->parent()->gameObject(),
                    dlg->objRecRow,
                    row1,
                    row2,
                    code};

  dlg->textUserID = Label(panel, "UserID", "", kTextNote, kMuted, {0.5f, 0.0f}, {0, 30}, {size.x - 80, 50},
                          kFontRegular);

  // The confirm panel for erasing.
  InnerPanelParts confirm = MakeInnerPanel(f.safe, "ConfirmErase", {860, 640});
  dlg->canvGpConfirm = confirm.group->GetComponent<UiGroup>();
  dlg->rectConfirmDialog = confirm.panel;
  dlg->canvGpConfirmButtons = confirm.buttons->GetComponent<UiGroup>();
  UiText* msg = Label(confirm.panel, "Message", "Settings_EraseConfirm", kTextBody, kInk, {0.5f, 1.0f}, {0, -50},
                      {760, 360}, kFontRegular);
  msg->resizeTextForBestFit = true;
  // Yes and No are 350 wide and centred at -195 and 195, which leaves 40 between them.
  Button(confirm.buttons, "YesButton", "Settings_EraseYes", kRed, {0.5f, 0.0f}, {-195, 110}, {350, kButtonHeight},
         [dlg] { dlg->OnClickConfirmDataIntializeYes(); });
  Button(confirm.buttons, "NoButton", "Cancel", kSlate, {0.5f, 0.0f}, {195, 110}, {350, kButtonHeight},
         [dlg] { dlg->OnClickConfirmDataIntializeNo(); });

  // The language panel: one button per language, named in its own language.
  InnerPanelParts langPanel = MakeInnerPanel(f.safe, "LanguagePanel", {900, 1000});
  dlg->canvGpLanguage = langPanel.group->GetComponent<UiGroup>();
  dlg->rectLanguageDialog = langPanel.panel;
  dlg->canvGpLanguageButtons = langPanel.buttons->GetComponent<UiGroup>();
  Label(langPanel.panel, "Title", "Settings_Language", kTextTitle, kInk, {0.5f, 1.0f}, {0, -40}, {800, 100});
  // The buttons below are created in kSlate, the normal colour, so none looks selected until the
  // dialog recolours one.
  dlg->langNormalColor = kSlate;
  dlg->langSelectedColor = kOrange;
  for (int i = 0; i < kLanguageCount; ++i) {
    // Three languages to a row, filled from the left. Language 4 has column 1 and row 1, so it
    // lands at x 0 and y -420. The columns are 280 apart for buttons 260 wide, the rows 170 apart
    // for buttons 140 high.
    const int col = i % 3, row = i / 3;
    // The formatted name is a temporary string that lives until the whole call ends, long enough
    // for MakeButton to use it. The index is captured by value, so each button keeps its own
    // language.
    UiButton* b = Button(langPanel.buttons, fmt::format("Language{}", i).c_str(), "", kSlate, {0.5f, 1.0f},
                         {-280.0f + float(col) * 280.0f, -250.0f - float(row) * 170.0f}, {260, 140},
                         [dlg, i] { dlg->OnClickEachLanguage(i); }, kTextBody);
    // Set directly and not by a string key, so the name does not change with the language in use.
    b->transform()->Find("Text")->gameObject()->GetComponent<UiText>()->SetText(
        SettingDialogController::LanguageName(i));
    // Pushed once per pass, so position i in the list is the image of language i.
    dlg->langButtonImages.push_back(b->GetComponent<engine::Image>());
  }
  Button(langPanel.buttons, "CloseButton", "Close", kBlue, {0.5f, 0.0f}, {0, 110}, {420, kButtonHeight},
         [dlg] { dlg->OnClickLanguageDialogClose(); });
}

void BuildHelpScene(engine::Scene& /*scene*/) {
  DialogFrameParts f;
  auto* dlg = MakeDialogFrame<HelpDialogController>("Help", {kDialogWidth, 1500}, "Help_Title", &f);
  // The order is set on the canvas of the frame's root, so it applies to the whole help dialog.
  f.root->GetComponent<engine::Canvas>()->sortingOrder = 510;  // over the settings dialog
  dlg->buttonClose = f.close;
  f.close->onClick = [dlg] { dlg->OnClickClose(); };
  // Four steps, each a picture made of simple shapes and a line of text.
  const char* keys[] = {"Help_Aim", "Help_Power", "Help_Redo", "Help_Stars"};
  // Parallel to keys, one entry per step, so both arrays and the loop limit must change together.
  // The empty third entry marks the step whose picture is an arrow sprite and not text.
  const char* glyphs[] = {"\u2190 \u2192", "\u2193", "", "\u2605\u2605\u2605"};
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* row = MakePanel(f.panel, fmt::format("Step{}", i + 1), kPanelRow, "rounded");
    // Steps are 290 apart for rows 270 high: they start at 170, 460, 750 and 1040 below the top,
    // and the last one ends at 1310 of the 1500.
    PlaceAt(row, {0.5f, 1.0f}, {0, -170.0f - float(i) * 290.0f}, {kDialogWidth - 2 * kPanelMargin, 270});
    engine::GameObject* badge = MakePanel(row, "Picture", i == 3 ? kGold : kHeader, "circle");
    PlaceAt(badge, {0.0f, 0.5f}, {30, 0}, {180, 180});
    UiText* glyph = Label(badge, "Glyph", "", 64, kWhite, {0.5f, 0.5f}, {0, 0}, {170, 120});
    glyph->SetText(glyphs[i]);
    glyph->resizeTextForBestFit = true;
    // Tests the first character, so it is true only for the empty string. The blank glyph label is
    // still there under the same badge, and the arrow is added next to it.
    if (!*glyphs[i]) {  // the redo: an arrow turning back
      engine::GameObject* back = MakePanel(badge, "Back", kWhite, "arrow");
      PlaceAt(back, {0.5f, 0.5f}, {0, 0}, {60, 120});
      back->transform()->SetLocalEulerAngles({0, 0, 90});
    }
    UiText* text = Label(row, "Text", keys[i], kTextBody, kInk, {0.0f, 0.5f}, {240, 0}, {620, 240}, kFontRegular);
    Align(text, engine::TextAnchor::MiddleLeft);
    text->resizeTextForBestFit = true;
  }
  // Does the same as the close button of the frame: both end in OnClickClose.
  Button(f.panel, "OkButton", "OK_Default", kOrange, {0.5f, 0.0f}, {0, 100}, {480, kButtonHeight},
         [dlg] { dlg->OnClickClose(); });
}

void BuildHintScene(engine::Scene& /*scene*/) {
  DialogFrameParts f;
  auto* dlg = MakeDialogFrame<HintDialogController>("Hint", {kDialogWidth, 1400}, "Title_Hint", &f);
  dlg->buttonClose = f.close;
  f.close->onClick = [dlg] { dlg->OnClickClose(); };
  // The area the web view covers; on the desktop it explains that the page opened outside.
  engine::GameObject* area = MakePanel(f.panel, "ViewArea", kPanelRow, "rounded");
  PlaceAt(area, {0.5f, 1.0f}, {0, -180}, {kDialogWidth - 2 * kPanelMargin, 900});
  // The dialog keeps this panel as the region for the page; the text inside it is a child and
  // moves along with it.
  dlg->rectTfViewArea = area;
  UiText* text = Label(area, "Text", "Hint_OpenedInBrowser", kTextBody, kInk, {0.5f, 0.5f}, {0, 40}, {760, 400},
                       kFontRegular);
  text->resizeTextForBestFit = true;
  // Stored as well as wired, so the dialog can change the button after the scene is built.
  dlg->buttonOpenAgain = Button(f.panel, "OpenAgainButton", "Hint_OpenAgain", kBlue, {0.5f, 0.0f}, {0, 150},
                                {560, kButtonHeight}, [dlg] { dlg->OnClickOpenAgain(); });
}

void BuildCannotPlayScene(engine::Scene& /*scene*/) {
  DialogFrameParts f;
  auto* dlg = MakeDialogFrame<CannotPlayDialogController>("CannotPlay", {kDialogWidth, 1300}, "Title_CannotPlay",
                                                          &f);
  dlg->buttonClose = f.close;
  f.close->onClick = [dlg] { dlg->OnClickClose(); };
  // The message explains why play is blocked, and the buttons below offer the ways on: the consent
  // form, the shop, information or closing.
  UiText* msg = Label(f.panel, "Message", "Msg_CannotPlayConsent", kTextBody, kInk, {0.5f, 1.0f}, {0, -180},
                      {kDialogWidth - 120, 360}, kFontRegular);
  msg->resizeTextForBestFit = true;
  // The four buttons are stacked from the bottom edge in steps of 150: 560, 410, 260 and 110.
  // Another one would need a free step or a taller dialog.
  Button(f.panel, "ConsentButton", "Title_ConsentButton", kOrange, {0.5f, 0.0f}, {0, 560},
         {kDialogWidth - 200, kButtonHeight}, [dlg] { dlg->OnClickConsentForm(); });
  Button(f.panel, "ShopButton", "CannotPlay_Shop", kGreen, {0.5f, 0.0f}, {0, 410}, {kDialogWidth - 200, kButtonHeight},
         [dlg] { dlg->OnClickShop(); });
  Button(f.panel, "InfoButton", "CannotPlay_MinimalInfo", kBlue, {0.5f, 0.0f}, {0, 260},
         {kDialogWidth - 200, kButtonHeight}, [dlg] { dlg->OnClickMinimalConsentInfo(); });
  // Closes through the same method as the frame's close button, so both ways out behave alike.
  Button(f.panel, "CloseTextButton", "Close", kSlate, {0.5f, 0.0f}, {0, 110}, {420, kButtonHeight},
         [dlg] { dlg->OnClickClose(); });
}

// The names are plain literals here, with no shared constant, so code that loads these scenes must
// spell them exactly the same. RegisterAllScenes calls this before the first scene is loaded.
void RegisterSettingsScenes() {
  engine::SceneManager::Register("Settings", BuildSettingsScene);
  engine::SceneManager::Register("Help", BuildHelpScene);
  engine::SceneManager::Register("Hint", BuildHintScene);
  engine::SceneManager::Register("CannotPlay", BuildCannotPlayScene);
}

}  // namespace kelvo
