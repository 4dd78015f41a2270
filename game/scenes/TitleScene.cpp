/*
 * Builds the title screen in code and wires it to one TitleController. The controller is added to
 * the canvas first; the helper functions then create their widgets, store the ones it needs in its
 * fields, and give the buttons lambdas that call back into it. The shades and the trial panel hang
 * on the canvas itself, while the rest of the visible screen hangs below one overlay that fades
 * and is fitted as a unit. Creation order matters, because later siblings lie over earlier ones:
 * shades first, trial panel last.
 */
#include "game/scenes/TitleScene.h"

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/TextLocalizerMulti.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/TicketButtonArea.h"
#include "game/scenes/SceneWidgets.h"
#include "game/title/TitleController.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/ScreenAdaptation.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

using theme::kWhite;
using theme::kInk;
using theme::kOrange;
using theme::kGold;
const glm::vec4 kShade = theme::kHud;

// Does nothing when the label's object has no Text component.
void Outline(UiText* t, float width) {
  if (auto* text = t->GetComponent<engine::Text>()) text->outlineWidth = width;
}

// Returns null for an object without an Image. Code that restyles a button checks for that, while
// Panel counts on MakePanel having added one.
engine::Image* ImageOf(engine::GameObject* g) { return g->GetComponent<engine::Image>(); }

// Placement with the pivot at the anchor (edges measured from the parent's edges), then the
// pivot moved to the centre so scale animations grow from the middle.
void PlaceCentred(engine::GameObject* g, glm::vec2 anchor, glm::vec2 pos, glm::vec2 box) {
  PlaceAt(g, anchor, pos, box);
  // PlaceAt sets the pivot itself, so this has to come after it. With anchor {0, 1}, pos {50,
  // -620} and box {190, 190} the left edge stays 50 from the parent's left edge, and the pivot
  // ends up at 50 + 95 = 145.
  if (auto* rt = g->GetComponent<engine::RectTransform>()) SetPivotKeepPosition(rt, {0.5f, 0.5f});
}

// A label that never takes touches (so the button under it does).
UiText* Label(engine::GameObject* parent, const std::string& name, const std::string& key, int size,
              const std::string& font, glm::vec4 color) {
  UiText* t = MakeLabel(parent, name, key, size, font, color);
  if (auto* text = t->GetComponent<engine::Text>()) text->raycastTarget = false;
  return t;
}

// A decorative shape: its image is taken out of touch handling, so a press on it reaches whatever
// lies beneath. Where the shape itself must catch touches, as with the dim layer and the menu
// tiles, MakePanel is called directly.
engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, glm::vec4 color,
                          const std::string& sprite = "rounded") {
  engine::GameObject* g = MakePanel(parent, name, color, sprite);
  ImageOf(g)->raycastTarget = false;
  return g;
}

// A button that grows a little while pressed; `onClick` calls the controller.
UiButton* Button(engine::GameObject* parent, const std::string& name, const std::string& key, int size,
                 glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 box, std::function<void()> onClick) {
  UiButton* b = MakeButton(parent, name, key, size, color);
  // The press animation scales about the pivot; with the pivot left at a corner anchor, the button
  // would grow to one side.
  PlaceCentred(b->gameObject(), anchor, pos, box);
  b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  // The lambdas passed in hold the controller as a plain pointer, so it has to live as long as the
  // buttons can be clicked. It sits on the canvas above them.
  b->onClick = std::move(onClick);
  return b;
}

// The picture on a menu tile: a symbol of the font, or a built-in shape turned by `angle`.
struct TileIcon {
  // The defaults are empty strings and must not become null, because MenuTile reads the first
  // character of `sprite` to choose the kind of picture. {"#"} sets just the glyph and is drawn as
  // text; {"", "arrow", 90.0f} is drawn as a turned shape. The angle has no effect on a glyph.
  const char* glyph = "";
  const char* sprite = "";
  float angle = 0.0f;
};

// One tile of the menu grid: a coloured rounded button with its picture and a caption. The
// press and disabled colours tint the whole tile (picture, caption, marks), not only its
// background.
UiButton* MenuTile(engine::GameObject* grid, const std::string& name, const std::string& key, TileIcon pic,
                   glm::vec4 color, int column, int row, std::function<void()> onClick) {
  const glm::vec2 box{234, 184};
  // Columns 0 to 3 have their centres at -372, -124, 124 and 372, and rows 0 and 1 at 100 and
  // -100. With tiles of 234 by 184 this leaves gaps of 14 and 16, and the block of 978 by 384 fits
  // the 1000 by 400 grid. A fifth column or third row would fall outside it.
  const glm::vec2 pos{-372.0f + float(column) * 248.0f, 100.0f - float(row) * 200.0f};
  // MakePanel, not Panel: this image is the button's touch area.
  engine::GameObject* tile = MakePanel(grid, name, color, "rounded");
  auto* press = tile->AddComponent<MultiImageButton>();
  press->targetGraphic = ImageOf(tile);
  // Greyed when it does not react; its group gives the fading (a locked tile is at 0.6).
  press->colors.disabledColor = {0.78f, 0.78f, 0.78f, 1.0f};
  UiButton* b = tile->AddComponent<UiButton>();
  PlaceCentred(tile, {0.5f, 0.5f}, pos, box);
  tile->AddComponent<ButtonPressScalingAnimation>();
  b->onClick = std::move(onClick);
  if (*pic.sprite) {
    engine::GameObject* icon = Panel(b->gameObject(), "Icon", kWhite, pic.sprite);
    PlaceAt(icon, {0.5f, 1.0f}, {0, -22}, {74, 74});
    // PlaceAt left the pivot at the top centre. The turn goes about the pivot, so without this
    // step a shape turned by 90 degrees would swing out of its place.
    if (auto* rt = icon->GetComponent<engine::RectTransform>()) SetPivotKeepPosition(rt, {0.5f, 0.5f});
    icon->transform()->SetLocalEulerAngles({0, 0, pic.angle});
  } else {
    UiText* icon = Label(b->gameObject(), "Icon", "", 72, "NotoSansBold", kWhite);
    // Set directly, with an empty text key above, since a symbol needs no translation.
    icon->SetText(pic.glyph);
    Stretch(icon->gameObject(), 0, 70, 0, 6);
    Outline(icon, 2.0f);
  }
  UiText* cap = Label(b->gameObject(), "Caption", key, 34, "NotoSansBold", kWhite);
  // The insets run left, bottom, right, top. In a tile 184 high the caption takes 10 to 68 from
  // the bottom and a glyph takes 70 to 178, so they do not overlap. Best fit lets a long
  // translation shrink into this strip.
  Stretch(cap->gameObject(), 6, 10, 6, 116);
  cap->resizeTextForBestFit = true;
  Outline(cap, 2.0f);
  return b;
}

// One panel serves both trial buttons, so its title and body start blank and are reached through
// the controller. The frame and its decorations take no touches: a press beside the two buttons
// falls through to the dim layer, which stops it from reaching the title screen.
void BuildTrialPanel(TitleController* ctl, engine::GameObject* canvas) {
  engine::GameObject* panel = MakeChild(canvas, "TrialPanel", false);
  ctl->canvGpTrialPanel = AddGroup(panel);
  MakePanel(panel, "Dim", {0.0f, 0.02f, 0.08f, 0.6f});  // takes the touches behind the panel
  engine::GameObject* frame = Panel(panel, "Frame", kWhite);
  PlaceAt(frame, {0.5f, 0.5f}, {0, 40}, {920, 1180});
  ctl->rectTrialFrame = frame;
  engine::GameObject* ribbon = Panel(frame, "Ribbon", kOrange);
  PlaceAt(ribbon, {0.5f, 1.0f}, {0, -50}, {820, 120});
  ctl->textTrialTitle = Label(ribbon, "Title", "", 54, "NotoSansBold", kWhite);
  Outline(ctl->textTrialTitle, 2.0f);
  UiText* free = Label(frame, "FreeLine", "Title_Trial30Min", 44, "NotoSansBold", {0.85f, 0.35f, 0.05f, 1});
  PlaceAt(free->gameObject(), {0.5f, 1.0f}, {0, -185}, {840, 70});

  // The help video's place: a little hole drawn in the panel, animated.
  engine::GameObject* video = Panel(frame, "HelpVideo", {0.2f, 0.55f, 0.3f, 1});
  PlaceAt(video, {0.5f, 1.0f}, {0, -270}, {800, 450});
  ctl->objHelpVideoArea = video;
  engine::GameObject* fairway = Panel(video, "Fairway", {0.36f, 0.74f, 0.4f, 1});
  Stretch(fairway, 24, 24, 24, 24);
  engine::GameObject* cup = Panel(video, "Cup", {0.06f, 0.1f, 0.06f, 1}, "circle");
  PlaceAt(cup, {0.5f, 0.5f}, {250, 70}, {64, 40});
  engine::GameObject* pole = Panel(video, "Pole", kWhite, "");
  PlaceAt(pole, {0.5f, 0.5f}, {262, 125}, {8, 120});
  engine::GameObject* flag = Panel(video, "Flag", {0.95f, 0.25f, 0.2f, 1}, "triangle");
  PlaceAt(flag, {0.5f, 0.5f}, {296, 160}, {60, 50});
  flag->transform()->SetLocalEulerAngles({0, 0, -90});
  // Centred in the video area with no offset, so the dots below use the same coordinates as the
  // ball and the cup.
  engine::GameObject* aim = MakeChild(video, "Aim");
  PlaceAt(aim, {0.5f, 0.5f}, {0, 0}, {10, 10});
  for (int i = 0; i < 7; ++i) {
    // Splits the line from the ball at (-260, -90) to the cup at (250, 70) into eight equal parts
    // and puts dots on the seven inner points. The first has f = 0.125 and lies at (-196.25, -70);
    // the last has f = 0.875 and lies at (186.25, 50). If the ball or the cup moves, these numbers
    // have to move too.
    const float f = (float(i) + 1.0f) / 8.0f;
    engine::GameObject* dot = Panel(aim, fmt::format("Dot{}", i), {1, 1, 1, 0.85f}, "circle");
    PlaceAt(dot, {0.5f, 0.5f}, {-260.0f + f * 510.0f, -90.0f + f * 160.0f}, {18, 18});
  }
  UiText* redo = Label(video, "Rewind", "Title_TrialRedoTag", 40, "NotoSansBold", kGold);
  PlaceAt(redo->gameObject(), {0.5f, 0.5f}, {40, -150}, {420, 70});
  Outline(redo, 3.0f);
  engine::GameObject* ball = Panel(video, "Ball", kWhite, "circle");
  PlaceAt(ball, {0.5f, 0.5f}, {-260, -90}, {44, 44});

  ctl->textTrialBody = Label(frame, "Body", "", 40, "NotoSansRegular", kInk);
  PlaceAt(ctl->textTrialBody->gameObject(), {0.5f, 1.0f}, {0, -745}, {820, 150});
  ctl->buttonTrialWatch = Button(frame, "WatchButton", "Title_TrialWatch", 50, kOrange, {0.5f, 0.0f}, {0, 160},
                                 {700, 130}, [ctl] { ctl->OnClickTrialWatch(); });
  ctl->buttonTrialNoThanks = Button(frame, "NoThanksButton", "Title_TrialNoThanks", 40, {0.6f, 0.64f, 0.7f, 1},
                                    {0.5f, 0.0f}, {0, 45}, {420, 90}, [ctl] { ctl->OnClickTrialNoThanks(); });
}

// Shades at the top and bottom keep the texts readable over any world; their inner edges
// fade out in a few steps.
void BuildShades(engine::GameObject* canvas) {
  // Each layer is faint because four of them overlap. At the screen's edge all four add up to 1 -
  // 0.9^4, about 34 percent cover, and at the inner end one layer gives 10 percent.
  const glm::vec4 shade{0.02f, 0.05f, 0.14f, 0.1f};
  for (int i = 0; i < 4; ++i) {
    // Each further layer ends 45 units nearer to its screen edge, so the cover drops one layer at
    // a time. The top shades get a growing bottom inset (1270, 1315, 1360, 1405), the bottom
    // shades a growing top inset.
    const float step = float(i) * 45.0f;
    Stretch(Panel(canvas, fmt::format("TopShade{}", i), shade, ""), 0, 1270 + step, 0, 0);
    Stretch(Panel(canvas, fmt::format("BottomShade{}", i), shade, ""), 0, 0, 0, 740 + step);
  }
}

// The header: tickets on the left, shop and privacy on the right.
void BuildHeader(TitleController* ctl, engine::GameObject* overlay) {
  engine::GameObject* tickets = Panel(overlay, "TicketArea", kShade);
  PlaceAt(tickets, {0.0f, 1.0f}, {40, -40}, {350, 112});
  engine::GameObject* ticketIcon = Panel(tickets, "Icon", kGold);
  // Centred so that the tilt below turns the card about its middle. It spans 22 to 106 from the
  // left, and the count starts at 120.
  PlaceCentred(ticketIcon, {0.0f, 0.5f}, {22, 0}, {84, 60});
  ticketIcon->transform()->SetLocalEulerAngles({0, 0, 12});
  // The notches and the tear line that make the gold card a ticket.
  for (float x : {-42.0f, 42.0f}) PlaceCentred(Panel(ticketIcon, "Notch", {0.1f, 0.16f, 0.2f, 1}, "circle"),
                                             {0.5f, 0.5f}, {x, 0}, {22, 22});
  PlaceCentred(Panel(ticketIcon, "Tear", {0.75f, 0.55f, 0.05f, 1}, ""), {0.5f, 0.5f}, {14, 0}, {4, 44});
  UiText* ticketText = Label(tickets, "Count", "", 60, "NotoSansBold", kWhite);
  Stretch(ticketText->gameObject(), 120, 6, 24, 6);
  Outline(ticketText, 2.0f);
  ctl->ticketArea = tickets->AddComponent<TicketButtonArea>();
  ctl->ticketArea->services = GameServices::Running();
  // The area passes on its text through this callback, and the label has no other source for it
  // here. The label is captured by pointer, and both are parts of the same ticket box.
  ctl->ticketArea->onTextChanged = [ticketText](const std::string& s) { ticketText->SetText(s); };
  ctl->buttonShop = Button(overlay, "ShopButton", "Title_Shop", 46, {0.2f, 0.7f, 0.35f, 1}, {1.0f, 1.0f},
                           {-40, -40}, {250, 112}, [ctl] { ctl->OnClickShop(); });
  ctl->buttonPrivacy = Button(overlay, "PrivacyButton", "Title_ConsentButton", 30, {0.3f, 0.36f, 0.5f, 0.95f},
                              {1.0f, 1.0f}, {-40, -172}, {310, 76}, [ctl] { ctl->OnClickPrivacy(); });
  // Hidden at the start. Its place is kept free below the shop button, which ends at 152 from the
  // top, so showing it moves nothing else.
  ctl->buttonPrivacy->gameObject()->SetActive(false);
}

// The logo: the game name and its subtitle.
void BuildLogo(engine::GameObject* overlay) {
  UiText* name = Label(overlay, "GameName", "Title_GameName", 176, "BoldStrkShadow", kWhite);
  PlaceAt(name->gameObject(), {0.5f, 1.0f}, {0, -230}, {1060, 240});
  Outline(name, 7.0f);
  // Seven kana or Hangul syllables need a smaller size than the Latin name.
  name->GetComponent<TextLocalizerMulti>()->fontSizes = {176, 140, 176, 176, 176, 176, 156, 156, 146};
  UiText* sub = Label(overlay, "Subtitle", "Title_Subtitle", 58, "NotoSansBold", kGold);
  PlaceAt(sub->gameObject(), {0.5f, 1.0f}, {0, -455}, {1000, 90});
  Outline(sub, 3.0f);
}

// The server's message slides in under the logo.
void BuildServerMessage(TitleController* ctl, engine::GameObject* overlay) {
  engine::GameObject* msg = Panel(overlay, "ServerMessage", {1, 1, 1, 0.88f});
  PlaceAt(msg, {0.5f, 1.0f}, {0, -572}, {960, 96});
  ctl->objServerMessage = msg;
  ctl->textServerMessage = Label(msg, "Text", "", 36, "NotoSansBold", kInk);
  Stretch(ctl->textServerMessage->gameObject(), 24, 6, 24, 6);
  msg->SetActive(false);
}

// The promotion ribbon between the message and the status bar, with a twinkling star at
// each end; the title pops it in shortly after the start.
void BuildPromotion(TitleController* ctl, engine::GameObject* overlay) {
  engine::GameObject* promo = Panel(overlay, "PromoAnime", {0.95f, 0.3f, 0.35f, 0.95f});
  PlaceCentred(promo, {0.5f, 1.0f}, {0, -712}, {560, 80});
  UiText* promoText = Label(promo, "Text", "Title_Promo", 40, "NotoSansBold", kWhite);
  Stretch(promoText->gameObject(), 64, 4, 64, 4);
  promoText->resizeTextForBestFit = true;
  Outline(promoText, 2.0f);
  // Star centres, 34 from either end of the 560 wide ribbon. The left anchor makes pos the star's
  // left edge, hence x - 30 for a star 60 wide. The first star ends at 64, exactly where the
  // text's inset begins.
  for (float x : {34.0f, 526.0f}) {
    UiText* star = Label(promo, "Star", "", 48, "NotoSansBold", kGold);
    star->SetText("\u2605");
    PlaceCentred(star->gameObject(), {0.0f, 0.5f}, {x - 30, 0}, {60, 60});
    // Gives each star an alpha of its own, so it can fade without the ribbon and its text.
    star->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* blink = star->gameObject()->AddComponent<Blinking>();
    blink->fromAlpha = 1.0f;
    blink->toAlpha = 0.25f;
    blink->during = 0.7f;
  }
  promo->SetActive(false);
  ctl->objPromoAnime = promo;
}

// The ticket gift on the left (a ring fills while it waits).
void BuildTicketGift(TitleController* ctl, engine::GameObject* overlay) {
  ctl->buttonTicketGift = Button(overlay, "TicketGiftButton", "", 30, {0.93f, 0.3f, 0.45f, 1}, {0.0f, 1.0f},
                                 {50, -620}, {190, 190}, [ctl] { ctl->OnClickTicketGift(); });
  if (auto* img = ImageOf(ctl->buttonTicketGift->gameObject())) img->SetSprite(engine::Sprite::BuiltIn("circle"));
  engine::GameObject* ring = Panel(ctl->buttonTicketGift->gameObject(), "Progress", kGold, "ring");
  // Negative insets make the ring larger than its parent: 190 + 2 * 14 = 218 across, so it shows
  // as a rim around the round button.
  Stretch(ring, -14, -14, -14, -14);
  ctl->imgGiftProgress = ImageOf(ring);
  // A filled image can be drawn in part, which lets the ring show progress as a share of the full
  // circle.
  ctl->imgGiftProgress->type = engine::ImageType::Filled;
  ctl->imgGiftProgress->fillMethod = engine::FillMethod::Radial360;
  UiText* giftCap = Label(ctl->buttonTicketGift->gameObject(), "Caption", "Title_Gift", 40, "NotoSansBold", kWhite);
  Stretch(giftCap->gameObject(), 18, 80, 18, 30);
  giftCap->resizeTextForBestFit = true;
  Outline(giftCap, 2.0f);
  ctl->textGiftTime = Label(ctl->buttonTicketGift->gameObject(), "Time", "", 34, "NotoSansBold", kWhite);
  Stretch(ctl->textGiftTime->gameObject(), 0, 30, 0, 100);
  engine::GameObject* giftReady = MakeChild(ctl->buttonTicketGift->gameObject(), "Ready");
  // Covers almost the same strip as the time label (24 to 90 from the bottom against 30 to 90), so
  // the two would overlap if both were shown.
  Stretch(giftReady, 0, 24, 0, 100);
  UiText* readyText = Label(giftReady, "Text", "Title_GiftReady", 34, "NotoSansBold", kGold);
  Outline(readyText, 2.0f);
  ctl->objGiftReady = giftReady;
}

// The trial offers on the right.
void BuildTrialButtons(TitleController* ctl, engine::GameObject* overlay) {
  // This helper may capture by reference because it is used just inside this function. The click
  // lambda it creates lives on in the button, so that one copies `ctl` and `ss`.
  auto trial = [&](const char* n, const char* key, glm::vec4 color, bool ss) {
    // Both trial buttons get the same place and start hidden, so no more than one should be shown
    // at a time. The flag tells the controller which was pressed: true for shot support, false for
    // unlimited.
    UiButton* b = Button(overlay, n, "", 30, color, {1.0f, 1.0f}, {-45, -615}, {200, 200},
                         [ctl, ss] { ctl->OnClickTrialButton(ss); });
    if (auto* img = ImageOf(b->gameObject())) img->SetSprite(engine::Sprite::BuiltIn("circle"));
    UiText* cap = Label(b->gameObject(), "Caption", key, 34, "NotoSansBold", kWhite);
    Stretch(cap->gameObject(), 14, 84, 14, 30);
    cap->resizeTextForBestFit = true;
    Outline(cap, 2.0f);
    UiText* tag = Label(b->gameObject(), "Free", "Title_TrialTag", 28, "NotoSansBold", kGold);
    Stretch(tag->gameObject(), 18, 34, 18, 112);
    tag->resizeTextForBestFit = true;
    Outline(tag, 2.0f);
    b->gameObject()->SetActive(false);
    return b;
  };
  ctl->buttonTrialShotSupport = trial("TrialShotSupportButton", "Title_TrialShotSupportShort", {0.2f, 0.5f, 0.95f, 1}, true);
  ctl->buttonTrialUnlimited = trial("TrialUnlimitedButton", "Title_TrialUnlimitedShort", {0.55f, 0.3f, 0.9f, 1}, false);
}

// The status bar: rank and tournament.
void BuildStatus(TitleController* ctl, engine::GameObject* overlay) {
  // The lower half is stacked up from the bottom edge: menu 190 to 590, Play 620 to 820, ticket
  // banner 850 to 940, this bar 965 to 1065. A change of height in one of them has to be checked
  // against its neighbours.
  engine::GameObject* status = Panel(overlay, "Status", kShade);
  PlaceAt(status, {0.5f, 0.0f}, {0, 965}, {1000, 100});
  UiText* rankCap = Label(status, "RankCaption", "Title_RankCaption", 32, "NotoSansBold", kGold);
  PlaceAt(rankCap->gameObject(), {0.0f, 0.5f}, {30, 0}, {170, 60});
  ctl->textRank = Label(status, "Rank", "", 44, "NotoSansBold", kWhite);
  PlaceAt(ctl->textRank->gameObject(), {0.0f, 0.5f}, {200, 0}, {240, 70});
  ctl->textTmNumber = Label(status, "TmNumber", "", 32, "NotoSansBold", kWhite);
  PlaceAt(ctl->textTmNumber->gameObject(), {1.0f, 0.5f}, {-210, 0}, {360, 60});
  engine::GameObject* tmChip = Panel(status, "TmChip", {0.2f, 0.7f, 0.35f, 1});
  // Takes 24 to 200 from the right edge; the tournament number ends at 210, which leaves a gap of
  // 10.
  PlaceAt(tmChip, {1.0f, 0.5f}, {-24, 0}, {176, 64});
  ctl->textTmStatus = Label(tmChip, "TmStatus", "", 30, "NotoSansBold", kWhite);
  ctl->textTmStatus->resizeTextForBestFit = true;
}

// The free-ticket banner over the Play button, and Play.
void BuildPlay(TitleController* ctl, engine::GameObject* overlay) {
  ctl->buttonFreeTicket = Button(overlay, "FreeTicketBanner", "", 40, {0.96f, 0.77f, 0.15f, 1}, {0.5f, 0.0f},
                                 {0, 850}, {760, 90}, [ctl] { ctl->OnClickFreeTicketBanner(); });
  UiText* bannerText = Label(ctl->buttonFreeTicket->gameObject(), "Text", "Title_FreeTicketBanner", 40,
                             "NotoSansBold", {0.45f, 0.2f, 0.0f, 1});
  Stretch(bannerText->gameObject(), 20, 6, 20, 6);
  ctl->buttonFreeTicket->gameObject()->SetActive(false);

  // Play.
  ctl->buttonPlay = Button(overlay, "PlayButton", "Title_Play", 104, kOrange, {0.5f, 0.0f}, {0, 620}, {660, 200},
                           [ctl] { ctl->OnClickLevelSelect(); });
  // MakeButton creates the label itself, so it is looked up by its child name. If no child is
  // called "Text", Play keeps the plain button style.
  if (engine::Transform* label = ctl->buttonPlay->transform()->Find("Text")) {
    label->gameObject()->GetComponent<TextLocalizerMulti>()->sFontPtnKey = "BoldStrkShadow";
    Outline(label->gameObject()->GetComponent<UiText>(), 4.0f);
  }
}

// The menu grid, and the version in the corner.
void BuildMenu(TitleController* ctl, engine::GameObject* overlay) {
  engine::GameObject* grid = MakeChild(overlay, "Menu");
  // Above the bottom strip that the banner advertisement takes.
  PlaceAt(grid, {0.5f, 0.0f}, {0, 190}, {1000, 400});
  const glm::vec4 blue{0.16f, 0.5f, 0.92f, 1}, teal{0.1f, 0.62f, 0.62f, 1}, purple{0.5f, 0.33f, 0.85f, 1},
      red{0.88f, 0.3f, 0.3f, 1}, slate{0.35f, 0.42f, 0.55f, 1};
  ctl->buttonMissions = MenuTile(grid, "MissionButton", "Title_Missions", {"\u25CE"}, teal, 0, 0,
                                 [ctl] { ctl->OnClickMissions(); });
  // The group covers the tile and its children, so the lock added below fades together with the
  // tile.
  ctl->canvGpMissionButton = AddGroup(ctl->buttonMissions->gameObject());
  engine::GameObject* lock = Panel(ctl->buttonMissions->gameObject(), "Lock", {0.05f, 0.07f, 0.15f, 0.85f});
  // Lies over the picture, from 40 to 100 below the tile's top. The caption starts at 116 and
  // stays readable while the tile is locked.
  PlaceCentred(lock, {0.5f, 1.0f}, {0, -40}, {206, 60});
  Label(lock, "Text", "Title_MissionLock", 30, "NotoSansBold", kGold);
  ctl->objMissionLock = lock;
  // Today's missions, cleared of offered, take the icon's place once missions are open.
  engine::GameObject* count = MakeChild(ctl->buttonMissions->gameObject(), "MissionCount");
  // Same insets as the glyph in MenuTile, so swapping the two does not shift the picture area.
  // Change them together.
  Stretch(count, 0, 70, 0, 6);
  ctl->objMissionCount = count;
  ctl->textMission = Label(count, "Text", "", 50, "NotoSansBold", kWhite);
  Outline(ctl->textMission, 2.0f);
  // Works because MenuTile names its picture "Icon" for glyphs and shapes alike. The controller's
  // field is left as it was if the child is not found.
  if (engine::Transform* icon = ctl->buttonMissions->transform()->Find("Icon")) ctl->objMissionIcon = icon->gameObject();
  count->SetActive(false);
  ctl->buttonCourses = MenuTile(grid, "CoursesButton", "Title_Courses", {"", "triangle", -90.0f}, {0.25f, 0.66f, 0.3f, 1}, 1, 0,
                                [ctl] { ctl->OnClickCourses(); });
  ctl->buttonTournament = MenuTile(grid, "TournamentButton", "Title_Tournament", {"\u2605"}, red, 2, 0,
                                   [ctl] { ctl->OnClickTournament(); });
  ctl->buttonRanking = MenuTile(grid, "RankingButton", "Title_Ranking", {"#"}, blue, 3, 0,
                                [ctl] { ctl->OnClickRanking(); });
  ctl->buttonPastTM = MenuTile(grid, "PastTMButton", "Title_PastTM", {"", "arrow", 90.0f}, purple, 0, 1,
                               [ctl] { ctl->OnClickPastTM(); });
  ctl->buttonAchievements = MenuTile(grid, "AchievementButton", "Title_Achievements", {"\u2713"},
                                     {0.9f, 0.55f, 0.15f, 1}, 1, 1, [ctl] { ctl->OnClickAchievements(); });
  ctl->canvGpAchievementButton = AddGroup(ctl->buttonAchievements->gameObject());
  engine::GameObject* badge = Panel(ctl->buttonAchievements->gameObject(), "Badge", {0.95f, 0.15f, 0.2f, 1}, "circle");
  // Centred 36 units in from the tile's top right corner on both axes: an inset of 8 plus half of
  // its own 56.
  PlaceCentred(badge, {1.0f, 1.0f}, {-8, -8}, {56, 56});
  ctl->objAchievementBadge = badge;
  ctl->textAchievementBadge = Label(badge, "Count", "", 30, "NotoSansBold", kWhite);
  badge->SetActive(false);
  ctl->buttonHint = MenuTile(grid, "HintButton", "Title_Hint", {"?"}, slate, 2, 1, [ctl] { ctl->OnClickHint(); });
  ctl->buttonSettings = MenuTile(grid, "SettingsButton", "Title_Settings", {"\u2261"}, slate, 3, 1,
                                 [ctl] { ctl->OnClickSettings(); });

  ctl->textVersion = Label(overlay, "Version", "", 26, "NotoSansRegular", {1, 1, 1, 0.7f});
  // Just below the privacy button, which ends at 248 from the top when it is shown.
  PlaceAt(ctl->textVersion->gameObject(), {1.0f, 1.0f}, {-40, -262}, {200, 40});
}

}  // namespace

void BuildTitleScene(engine::Scene& /*scene*/) {
  // The background level is built by this builder once the title starts.
  engine::GameObject* builderObj = engine::GameObject::Create("CourseBuilder");
  // Lives on an object of its own outside the canvas, so fading or fitting the interface does not
  // touch the level.
  auto* builder = builderObj->AddComponent<CourseBuilder>();
  builder->isEditMode = true;  // nothing is built at its start; the title chooses the level

  engine::Canvas* canvasComp = MakeCanvas(nullptr, "Title", 0);
  engine::GameObject* canvas = canvasComp->gameObject();
  // Has to exist before the Build functions run, as they write into its fields. Those fields are
  // still unset at the moment the component is added, so it cannot use them while being
  // constructed.
  auto* ctl = canvas->AddComponent<TitleController>();
  ctl->services = GameServices::Running();
  ctl->courseBuilder = builder;
  canvas->AddComponent<engine::CanvasGroup>();
  ctl->graphicRaycaster = canvas->AddComponent<UiRaycaster>();

  BuildShades(canvas);
  // Overlay: everything that fades while a dialog is open. It is fitted to the safe area, and
  // the canvas scales by width on phones narrower than 9:16, so the corners and the menu stay
  // on every screen shape.
  engine::GameObject* overlay = MakeChild(canvas, "Overlay");
  // The alpha of this group reaches every widget below the overlay, so a new widget that should
  // fade with the rest belongs under it.
  ctl->canvGpOverlays.push_back(AddGroup(overlay));
  canvas->AddComponent<CanvasScreenAutoFix>();
  // The overlay is the panel to be fitted. The shades and the dim layer stay outside it and can
  // cover the full canvas, beyond the safe area too.
  canvas->AddComponent<SetCanvasBounds>()->panel = overlay->GetComponent<engine::RectTransform>();

  BuildHeader(ctl, overlay);
  BuildLogo(overlay);
  BuildServerMessage(ctl, overlay);
  BuildPromotion(ctl, overlay);
  BuildTicketGift(ctl, overlay);
  BuildTrialButtons(ctl, overlay);
  BuildStatus(ctl, overlay);
  BuildPlay(ctl, overlay);
  BuildMenu(ctl, overlay);
  // Built last and on the canvas, so its dim layer lies over the overlay and the panel keeps its
  // own alpha when the overlay fades.
  BuildTrialPanel(ctl, canvas);
}
}  // namespace kelvo
