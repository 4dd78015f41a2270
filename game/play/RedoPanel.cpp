/*
 * Builds the redo button area and its two dialogs entirely in code, then hands the pieces to the
 * game controller. Small helpers create labels, buttons and dialog frames placed from their
 * parent's centre. Widgets that change during play are stored in controller fields, while clicks
 * travel back through a weak reference to the controller's handlers. No redo decision is made
 * here. The dialogs and the special ticket marks start inactive and need other code to show them.
 */
#include "game/play/RedoPanel.h"

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

using engine::ui::PlaceAt;

// The anchor is the parent's centre, so pos is an offset from there: {0, 100} lies 100 units above
// the middle.
TextLabel* Label(engine::Transform* parent, const char* name, const std::string& text, int size, glm::vec2 pos,
                 glm::vec2 box, glm::vec4 color, float outline = 2.0f) {
  TextLabel* l = CreateLabel(parent, name, text, {.size = size, .color = color, .outline = outline});
  PlaceAt(l->rectTransform(), {0.5f, 0.5f}, pos, box);
  return l;
}

// A localised label (the game screen's labels hold plain text).
TextLabel* Text(engine::Transform* parent, const char* name, const char* key, int size, glm::vec2 pos, glm::vec2 box,
                glm::vec4 color) {
  // The key is looked up once, while building, so the label keeps this text if the language
  // changes later.
  TextLabel* l = Label(parent, name, hole_app::GetLocalizedStr(key), size, pos, box, color);
  // Translations differ in length. Best fit shrinks a long one to its box, and the maximum stops a
  // short one from growing beyond the size asked for.
  l->resizeTextForBestFit = true;
  l->resizeTextMaxSize = size;
  l->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  return l;
}

engine::Button* Button(engine::Transform* parent, const char* name, const char* key, glm::vec4 color, glm::vec2 pos,
                       glm::vec2 box, std::function<void()> onClick) {
  engine::Button* b = engine::ui::CreateButton(parent, name, hole_app::GetLocalizedStr(key), color, theme::kTextButton);
  PlaceAt(b->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, pos, box);
  // The caption is found by its child name "Text". If that child or its text component is absent,
  // the button still works and only the fitting is skipped.
  if (engine::Transform* t = b->transform()->Find("Text"))
    if (auto* text = t->gameObject()->GetComponent<engine::Text>()) {
      text->resizeTextForBestFit = true;
      text->resizeTextMaxSize = theme::kTextButton;
    }
  b->onClick.Connect(std::move(onClick));
  return b;
}

// The CanvasGroup is put in place before the UiGroup is added, and an existing one is kept, so the
// object does not get a second.
UiGroup* Group(engine::GameObject* g) {
  if (!g->GetComponent<engine::CanvasGroup>()) g->AddComponent<engine::CanvasGroup>();
  return g->AddComponent<UiGroup>();
}

// A dialog over the game screen: a dim that takes the touches behind it and a panel.
struct Dialog {
  engine::GameObject* root;
  engine::Transform* panel;
  engine::Transform* buttons;
};
// Results come back two ways: the group, panel and button group are written through the pointers,
// normally straight into controller fields, and the transforms to fill with content are returned.
// The buttons have a group of their own so that they can be controlled apart from the rest of the
// dialog.
Dialog MakeDialog(engine::Transform* root, const char* name, glm::vec2 size, GameController* gc, UiGroup** group,
                  engine::Ref<engine::GameObject>* rect, UiGroup** buttonsGroup) {
  engine::RectTransform* r = engine::ui::CreateRect(name, root);
  r->Stretch();
  *group = Group(r->gameObject());
  // The dim is created before the panel and so lies behind it; swapping the two would shade the
  // dialog itself.
  engine::Image* dim = engine::ui::CreateImage(r->transform(), "Dim", theme::kShade);
  dim->rectTransform()->Stretch();
  engine::Image* panel = engine::ui::CreateImage(r->transform(), "Panel", theme::kPanelDark, "rounded");
  PlaceAt(panel->rectTransform(), {0.5f, 0.5f}, {0, 80}, size);
  *rect = panel->gameObject();
  engine::RectTransform* buttons = engine::ui::CreateRect("Buttons", panel->transform());
  // Stretched over the whole panel, so positions of buttons and of panel texts are measured from
  // the same centre.
  buttons->Stretch();
  *buttonsGroup = Group(buttons->gameObject());
  // The dialog starts inactive; content can still be added to it afterwards, as the builder below
  // does.
  r->gameObject()->SetActive(false);
  (void)gc;
  return {r->gameObject(), panel->transform(), buttons->transform()};
}

}  // namespace

TextLabel* BuildRedoPanel(GameController* gc, engine::Transform* root) {
  using namespace theme;
  // The click handlers capture this reference instead of the raw pointer, so a click that arrives
  // after the controller is destroyed does nothing.
  engine::Ref<GameController> ctrl(gc);

  // The panel on the right above the camera switch: the button, then the counter or the marks.
  engine::Image* area = engine::ui::CreateImage(root, "RedoArea", {0.05f, 0.08f, 0.16f, 0.82f}, "rounded");
  // Anchored to the bottom right corner of the root, so the area keeps its distance from that
  // corner on screens of other sizes: 190 in from the right and 440 up.
  PlaceAt(area->rectTransform(), {1, 0}, {-190, 440}, {300, 290});
  engine::Button* redo = engine::ui::CreateButton(area->transform(), "RedoButton", hole_app::GetLocalizedStr("Redo_Button"),
                                                  kOrange, kTextButton);
  PlaceAt(redo->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {0, 60}, {250, 110});
  redo->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickReDoButton();
  });
  gc->rectRedoArea = area->gameObject();

  // The counter: caption and number (the number pops and dips).
  engine::RectTransform* counter = engine::ui::CreateRect("Tickets", area->transform());
  PlaceAt(counter, {0.5f, 0.5f}, {0, -40}, {280, 70});
  Label(counter->transform(), "CaptionTickets", hole_app::GetLocalizedStr("Redo_Tickets"), 30, {-50, 0}, {150, 50}, kWhite);
  TextLabel* number = Label(counter->transform(), "TextTickets", "0", 48, {80, 0}, {100, 60}, kGold);
  auto* tba = counter->gameObject()->AddComponent<TicketButtonArea>();
  // The services are taken from the controller at this moment, so they must be set on it before
  // the panel is built.
  tba->services = gc->services;
  tba->textTicket = number->gameObject();
  engine::Ref<TextLabel> numberRef(number);
  // The ticket area reports its text through this callback and the label is written here. The weak
  // reference covers a label destroyed before the area.
  tba->onTextChanged = [numberRef](const std::string& s) {
    if (TextLabel* n = numberRef.Get()) n->text = s;
  };
  gc->ticketButtonArea = tba;

  // A free first-shot redo.
  TextLabel* free = Label(area->transform(), "TextTicketUnlimited", hole_app::GetLocalizedStr("Redo_Free"), 44, {0, -40},
                          {280, 70}, kGold, 3.0f);
  // This mark has the same position and size as the counter, {0, -40} and 280 by 70, so only one
  // of the two should be active at a time.
  free->gameObject()->SetActive(false);
  gc->objTextTicketUnlimited = free->gameObject();
  // An owned gold ticket, not started: a small gold card under the counter.
  engine::Image* unused = engine::ui::CreateImage(area->transform(), "GoldTicketUnused", kGold, "rounded");
  // At y -105 this card lies below the counter at y -40, so both can be visible together, unlike
  // the other two marks.
  PlaceAt(unused->rectTransform(), {0.5f, 0.5f}, {0, -105}, {200, 44});
  Label(unused->transform(), "Text", hole_app::GetLocalizedStr("Redo_GoldTicket"), 28, {0, 0}, {190, 40}, kInk, 0.0f);
  unused->gameObject()->SetActive(false);
  gc->objGoldTicketUnused = unused->gameObject();
  // A running gold ticket and its time left, in place of the counter.
  engine::Image* running = engine::ui::CreateImage(area->transform(), "GoldTicketArea", kGold, "rounded");
  PlaceAt(running->rectTransform(), {0.5f, 0.5f}, {0, -55}, {270, 110});
  Label(running->transform(), "Text", hole_app::GetLocalizedStr("Redo_GoldTicket"), 30, {0, 24}, {250, 44}, kInk, 0.0f);
  // Left empty until the remaining time is written through this field.
  gc->textGoldTicketRemainingTime =
      Label(running->transform(), "TextRemainingTime", "", 34, {0, -22}, {250, 50}, kInk, 0.0f);
  running->gameObject()->SetActive(false);
  gc->objGoldTicketArea = running->gameObject();

  // Confirm a paid redo.
  engine::Ref<engine::GameObject> rect;
  Dialog confirm = MakeDialog(root, "ConfirmTicket", {860, 660}, gc, &gc->canvGpConfirmGroup, &gc->rectConfirmDialog,
                              &gc->canvGpConfirmButtons);
  gc->canvGpConfirm = confirm.root;
  Text(confirm.panel, "TextMessage", "Redo_ConfirmMessage", 44, {0, 220}, {780, 120}, kWhite);
  TextLabel* beforeAfter = Label(confirm.panel, "TextBeforeAfter", "", 64, {0, 100}, {600, 90}, kGold);
  // "Don't ask again": a box and its caption; the row flips the box.
  engine::Image* box = engine::ui::CreateImage(confirm.buttons, "CheckBoxNoConfirm", kWhite, "checkOff");
  PlaceAt(box->rectTransform(), {0.5f, 0.5f}, {-300, -20}, {80, 80});
  // The image itself has to receive the touch for the check box on it to react.
  box->raycastTarget = true;
  auto* check = box->gameObject()->AddComponent<CheckBox>();
  check->imgChkbox = box;
  // The off sprite is the one the box was created with, so its look matches an unticked state from
  // the start.
  check->spriteOff = engine::Sprite::BuiltIn("checkOff");
  check->spriteOn = engine::Sprite::BuiltIn("checkOn");
  check->OnValueChanged.Connect([ctrl](bool on) {
    if (GameController* g = ctrl.Get()) g->OnValueChangedNoConfirmCheckBox(on);
  });
  gc->checkBoxNoConfirm = check;
  TextLabel* dontAsk = Text(confirm.buttons, "TextNoConfirm", "Redo_DontAskAgain", 38, {60, -20}, {560, 80}, kWhite);
  dontAsk->alignment = engine::TextAnchor::MiddleLeft;
  // Yes and No are centred 390 apart, at -195 and 195. With a width of 340 each, that leaves a gap
  // of 50 between them.
  Button(confirm.buttons, "YesButton", "Redo_Yes", kGreen, {-195, -200}, {340, 120}, [ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickConfirmUseTicketYes();
  });
  Button(confirm.buttons, "NoButton", "Cancel", kSlate, {195, -200}, {340, 120}, [ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickConfirmUseTicketNo();
  });

  // Start the gold ticket (or, holding tickets, pay one instead).
  Dialog gold = MakeDialog(root, "ConfirmGoldTicket", {860, 860}, gc, &gc->canvGpConfirmGoldGroup,
                           &gc->rectConfirmGoldDialog, &gc->canvGpConfirmGoldButtons);
  gc->canvGpConfirmGold = gold.root;
  engine::Image* card = engine::ui::CreateImage(gold.panel, "GoldCard", kGold, "rounded");
  PlaceAt(card->rectTransform(), {0.5f, 0.5f}, {0, 310}, {300, 110});
  Label(card->transform(), "Text", hole_app::GetLocalizedStr("Redo_GoldTicket"), 40, {0, 0}, {280, 90}, kInk, 0.0f);
  Text(gold.panel, "TextMessage", "Redo_GoldMessage", 42, {0, 160}, {780, 150}, kWhite);
  TextLabel* normalMsg = Text(gold.panel, "TextNormalTicketUse", "Redo_GoldOrNormal", 34, {0, 40}, {780, 80}, kGold);
  // This message and the normal ticket button further down are both kept in controller fields
  // because they belong together: they make sense only for a player holding at least one ticket.
  // Show or hide them as a pair.
  gc->objMsgNormalTicketUse = normalMsg->gameObject();
  Button(gold.buttons, "YesButton", "Redo_GoldYes", kOrange, {0, -90}, {600, 120}, [ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickGoldTicketConfirmYes();
  });
  // The buttons are stacked by fixed offsets, so hiding this one leaves a gap between the other
  // two instead of moving Cancel up.
  engine::Button* normal = Button(gold.buttons, "NormalTicketButton", "Redo_UseNormal", kBlue, {0, -230}, {600, 120}, [ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickGoldTicketConfirmNoButNormalUse();
  });
  gc->objBtnNoButNormalTicketUse = normal->gameObject();
  Button(gold.buttons, "CancelButton", "Cancel", kSlate, {0, -360}, {400, 100}, [ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickGoldTicketConfirmCancel();
  });
  (void)rect;
  return beforeAfter;
}

}  // namespace kelvo
