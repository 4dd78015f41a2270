#include "game/play/ClearScreen.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/play/BonusGauge.h"
#include "game/play/ClearScreenPlan.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& g, bool on) {
  if (engine::GameObject* o = g.Get()) o->SetActive(on);
}

void SetText(const engine::Ref<TextLabel>& t, const std::string& s) {
  if (TextLabel* l = t.Get()) l->text = s;
}

result_rules::ResultMode ModeOf(const DataManager* dm) {
  using result_rules::ResultMode;
  if (!dm) return ResultMode::Level;
  if (dm->isTournament) return ResultMode::Tournament;
  if (dm->isPastTM) return ResultMode::PastTournament;
  if (dm->isCourse) return ResultMode::Course;
  if (dm->currentMissionID > 0) return ResultMode::Mission;
  return ResultMode::Level;
}

}  // namespace

void ClearScreen::Start() {
  GameController* gc = controller.Get();
  if (!gc) return;
  engine::Ref<ClearScreen> self(this);
  gc->events.clear.Connect([self](int stars, bool best, int bonus) {
    if (ClearScreen* c = self.Get()) c->ShowClear(stars, best, bonus);
  });
}

void ClearScreen::LateUpdate() {
  DataManager* dm = hole_data::DM();
  const int tickets = dm ? dm->GetNumOfTickets() : 0;
  SetText(textTicketsRedo, std::to_string(tickets));
  SetText(textConfirmBefore, fmt::format("{} \u2192 {}", tickets, tickets - 1));
}

void ClearScreen::ShowClear(int earnStars, bool isBestStrokes, int bonusPoints) {
  GameController* gc = controller.Get();
  DataManager* dm = hole_data::DM();
  if (!gc) return;
  if (dm) {
    std::string caption = hole_app::GetLocalizedStr("Lv_X");
    const auto at = caption.find("{0}");
    if (at != std::string::npos) caption.replace(at, 3, std::to_string(dm->currentHoleNumber));
    SetText(textClearLv, caption + " CLEAR!");
  }
  SetText(textClearStrokes, std::to_string(gc->currentStrokes));
  for (auto& s : rectClearStars)
    if (engine::GameObject* o = s.Get()) o->transform()->SetLocalScale(glm::vec3(0.0f));
  gc->HideRedoArea(false);  // nothing to take back once the ball is in
  SetActive(canvGpClear, true);
  SetActive(canvStrokesArea, false);
  SetActive(canvGpClearButtons, false);

  result_rules::ClearInputs in;
  in.mode = ModeOf(dm);
  in.earnStars = earnStars;
  in.isBestStrokes = isBestStrokes;
  in.gaugeValue = dm ? dm->GetBonusGaugeValue() : 0;
  in.gaugePlus = bonusPoints;
  in.lv100MessageDue = gc->isShowLv100ClearMsg;
  in.interstitialDue = gc->isHitInste;
  int rewardBall = 0, rewardBorder = 0;
  const int rewardType = dm ? BallRewardDue(*dm, gc->currentStrokes, dm->currentHoleNumber, dm->isCourse, rewardBall,
                                            rewardBorder)
                            : 0;
  in.ballRewardDue = rewardType != 0;
  const result_rules::ClearPlan plan = result_rules::PlanClearStageTwo(in);
  const bool tm = in.mode == result_rules::ResultMode::Tournament || in.mode == result_rules::ResultMode::PastTournament;
  SetActive(objNextClearUI, in.mode != result_rules::ResultMode::Tournament && in.mode != result_rules::ResultMode::Mission);
  SetActive(objRetryClearUI, in.mode != result_rules::ResultMode::Mission || !in.missionCleared);

  for (size_t i = 0; i < plan.starPops.size() && i < rectClearStars.size(); ++i) {
    if (engine::GameObject* o = rectClearStars[i].Get())
      engine::Tweens::Scale(o->transform(), glm::vec3(1.0f), 0.31f)
          .SetEase(engine::Ease::OutBack)
          .SetDelay(kStageTwoAt + plan.starPops[i]);
  }
  if (plan.showGauge) {
    if (BonusGauge* g = bonusGauge.Get()) {
      bool full = false;
      g->ShowBonusGauge(dm ? dm->GetBonusGaugeValue() : 0, bonusPoints, kStageTwoAt + plan.gaugeDelay, full);
    }
  }
  engine::Ref<ClearScreen> self(this);
  if (!tm) {
    Invoke(kStageTwoAt + std::max(0.0f, plan.strokesAreaFadeAt), [self] {
      if (ClearScreen* c = self.Get()) SetActive(c->canvStrokesArea, true);
    });
  }
  if (rewardType != 0) {
    gc->isHitInste = false;  // the ball dialog takes the screen instead
    Invoke(kStageTwoAt + plan.sharePictureAt + 0.01f, [self, rewardType, rewardBall, rewardBorder] {
      if (ClearScreen* c = self.Get()) c->ShowGetBallDialog(rewardType, rewardBall, rewardBorder);
    });
  }
  // Without an interstitial on this platform the buttons come as soon as the plan allows.
  const float buttons = plan.clearButtonsAt >= 0.0f ? plan.clearButtonsAt : plan.interstitialAt + 0.1f;
  Invoke(kStageTwoAt + buttons + 0.3f, [self] {
    if (ClearScreen* c = self.Get()) SetActive(c->canvGpClearButtons, true);
  });
}

void ClearScreen::OnClickNext() {
  GameController* gc = controller.Get();
  DataManager* dm = hole_data::DM();
  if (!gc || !dm) return;
  hole_app::PlaySE("ButtonOn");
  engine::Time::SetTimeScale(1.0f);
  SetActive(canvGpClearButtons, false);
  const int next = result_rules::NextLevelOrTitle(dm->currentHoleNumber);
  if (next == 0) {
    if (AppManager* app = AppManager::Instance) {
      app->MoveScene("Title", "Game", true);
    } else {
      KLOG_WARN("hole", "past the final level and no application frame to show the title");
    }
    return;
  }
  dm->currentHoleNumber = next;
  dm->isRedoOrRetry = false;
  // A hole played from a course given as data (no course lines shipped for it) passes that
  // course on, so that the next level can be played too.
  if (gc->holeOverrides().course) {
    const auto lines = engine::Folders::Get().content / fmt::format("course_{}.txt", (next - 1) / 100);
    std::error_code ec;
    if (!std::filesystem::exists(lines, ec)) GameController::nextHoleOverrides.course = gc->holeOverrides().course;
  }
  hole_app::ReloadGame(true);
}

void ClearScreen::OnClickRetry() {
  DataManager* dm = hole_data::DM();
  hole_app::PlaySE("ButtonOn");
  engine::Time::SetTimeScale(1.0f);
  SetActive(canvGpClearButtons, false);
  if (dm) dm->isRedoOrRetry = true;
  hole_app::ReloadGame(true);
}

int ClearScreen::BallRewardDue(const DataManager& dm, int strokes, int holeNumber, bool isCourse, int& ball,
                               int& border) {
  ball = 0;
  border = 0;
  if (strokes == 1 && !isCourse) {
    const int b = DataManager::GetBallNumberHoleInOne(holeNumber);
    if (b > 0 && dm.IsLockedBallNumber(b)) {
      ball = b;
      return 1;
    }
  }
  int limit = 0;
  const int b = dm.GetBallNumberStars(limit);
  if (b <= 0 || !dm.IsLockedBallNumber(b)) return 0;
  ball = b;
  border = limit;
  return 2;
}

void ClearScreen::ShowGetBallDialog(int flagType, int ballNumber, int borderStars) {
  DataManager* dm = hole_data::DM();
  if (flagType == 0 && dm) ballNumber = DataManager::GetBallNumberTresureBox(dm->currentHoleNumber);
  if (ballNumber == 0) {
    KLOG_ERROR("hole", "No Ball Dictionary Data");
    return;
  }
  if (dm) {
    dm->AddNewBall(ballNumber);
    dm->SavePlayerData();
  }
  lastBallDialogType = flagType;
  lastBallDialogBall = ballNumber;
  KLOG_INFO("hole", "ball {} earned (type {}, star border {})", ballNumber, flagType, borderStars);
  if (GameController* gc = controller.Get()) {
    if (engine::GameObject* g = gc->canvGpBallGet.Get()) g->SetActive(true);
  }
}

void ClearScreen::OnClickReviewButton() {
  hole_app::PlaySE("ButtonOn");
  DataManager* dm = hole_data::DM();
  if (dm && !dm->IsReviewGiftEarned()) {
    dm->AddTicketFree(30);
    dm->SetReviewGiftEarned();
    dm->SavePlayerData();
  }
  if (AppManager* app = AppManager::Instance) {
    if (cntWriteReviewButtonClick == 0) {
      app->CheckAndShowStoreReview();
    } else {
      app->OpenAppInStore("");
    }
  }
  ++cntWriteReviewButtonClick;
}

// ---- building ----------------------------------------------------------------------------------

void BuildResultScreens(GameController* gc, engine::Transform* root) {
  using engine::ui::PlaceAt;
  const glm::vec4 white{1, 1, 1, 1}, shade{0.05f, 0.08f, 0.16f, 0.82f}, gold{1.0f, 0.84f, 0.25f, 1};
  engine::Ref<GameController> ctrl(gc);
  auto label = [&](engine::Transform* parent, const char* name, const std::string& text, int size, glm::vec2 pos,
                   glm::vec2 box, glm::vec4 color) {
    engine::GameObject* g = engine::ui::CreateRect(name, parent)->gameObject();
    auto* l = g->AddComponent<TextLabel>();
    l->text = text;
    l->fontSize = size;
    l->color = color;
    l->alignment = engine::TextAnchor::MiddleCenter;
    l->fontStyle = engine::FontStyle::Bold;
    l->outlineWidth = 2.0f;
    l->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    PlaceAt(l->rectTransform(), {0.5f, 0.5f}, pos, box);
    return l;
  };

  // Redo panel: the button and the ticket counter, on the right above the camera switch.
  engine::Image* redoBg = engine::ui::CreateImage(root, "RedoArea", shade, "rounded");
  PlaceAt(redoBg->rectTransform(), {1, 0}, {-190, 420}, {300, 250});
  engine::Button* redo = engine::ui::CreateButton(redoBg->transform(), "RedoButton", "REDO", {0.95f, 0.55f, 0.15f, 1}, 48);
  PlaceAt(redo->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {0, 40}, {250, 110});
  redo->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickReDoButton();
  });
  label(redoBg->transform(), "CaptionTickets", "TICKETS", 30, {-50, -70}, {150, 50}, white);
  TextLabel* tickets = label(redoBg->transform(), "TextTickets", "0", 48, {80, -70}, {100, 60}, gold);
  gc->rectRedoArea = redoBg->gameObject();

  // Ticket confirmation.
  engine::Image* confirm = engine::ui::CreateImage(root, "ConfirmTicket", shade, "rounded");
  PlaceAt(confirm->rectTransform(), {0.5f, 0.5f}, {0, 0}, {860, 560});
  label(confirm->transform(), "TextMessage", "Use 1 ticket to take the stroke back?", 44, {0, 160}, {800, 80}, white);
  TextLabel* before = label(confirm->transform(), "TextBeforeAfter", "", 64, {0, 40}, {600, 90}, gold);
  engine::Button* yes = engine::ui::CreateButton(confirm->transform(), "YesButton", "YES", {0.16f, 0.7f, 0.35f, 1}, 48);
  PlaceAt(yes->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {-190, -150}, {320, 120});
  yes->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickConfirmRedoYes(false);
  });
  engine::Button* no = engine::ui::CreateButton(confirm->transform(), "NoButton", "NO", {0.4f, 0.42f, 0.5f, 1}, 48);
  PlaceAt(no->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {190, -150}, {320, 120});
  engine::Ref<engine::GameObject> confirmRef(confirm->gameObject());
  no->onClick.Connect([confirmRef] {
    hole_app::PlaySE("ButtonBack");
    if (engine::GameObject* c = confirmRef.Get()) c->SetActive(false);
  });
  confirm->gameObject()->SetActive(false);
  gc->canvGpConfirm = confirm->gameObject();

  // Clear screen.
  engine::Image* clear = engine::ui::CreateImage(root, "Clear", shade, "rounded");
  PlaceAt(clear->rectTransform(), {0.5f, 0.5f}, {0, 80}, {900, 1000});
  // The screen's component sits on an always-active object: the clear group is hidden while
  // playing, and the redo panel's counters are refreshed from it every frame.
  engine::RectTransform* host = engine::ui::CreateRect("ResultScreens", root);
  PlaceAt(host, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* screen = host->gameObject()->AddComponent<ClearScreen>();
  screen->controller = ctrl;
  screen->canvGpClear = clear->gameObject();
  screen->textClearLv = label(clear->transform(), "TextClearLv", "", 80, {0, 380}, {860, 120}, white);
  engine::RectTransform* stars = engine::ui::CreateRect("Stars", clear->transform());
  PlaceAt(stars, {0.5f, 0.5f}, {0, 200}, {720, 200});
  for (int i = 0; i < 3; ++i) {
    TextLabel* s = label(stars->transform(), fmt::format("Star{}", i + 1).c_str(), "\u2605", 180,
                         {-240.0f + 240.0f * float(i), 0}, {220, 200}, gold);
    screen->rectClearStars.emplace_back(s->gameObject());
  }
  engine::RectTransform* strokes = engine::ui::CreateRect("StrokesArea", clear->transform());
  PlaceAt(strokes, {0.5f, 0.5f}, {0, 0}, {700, 160});
  label(strokes->transform(), "CaptionStrokes", "STROKES", 44, {-150, 0}, {320, 80}, white);
  screen->textClearStrokes = label(strokes->transform(), "TextClearStrokes", "0", 110, {170, 0}, {240, 150}, gold);
  screen->canvStrokesArea = strokes->gameObject();
  engine::RectTransform* buttons = engine::ui::CreateRect("Buttons", clear->transform());
  PlaceAt(buttons, {0.5f, 0.5f}, {0, -300}, {800, 160});
  engine::Button* retry = engine::ui::CreateButton(buttons->transform(), "RetryButton", "RETRY", {0.4f, 0.42f, 0.5f, 1}, 48);
  PlaceAt(retry->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {-200, 0}, {340, 130});
  engine::Button* next = engine::ui::CreateButton(buttons->transform(), "NextButton", "NEXT", {0.16f, 0.7f, 0.35f, 1}, 48);
  PlaceAt(next->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {200, 0}, {340, 130});
  engine::Ref<ClearScreen> sref(screen);
  retry->onClick.Connect([sref] {
    if (ClearScreen* c = sref.Get()) c->OnClickRetry();
  });
  next->onClick.Connect([sref] {
    if (ClearScreen* c = sref.Get()) c->OnClickNext();
  });
  screen->canvGpClearButtons = buttons->gameObject();
  screen->objNextClearUI = next->gameObject();
  screen->objRetryClearUI = retry->gameObject();
  screen->textTicketsRedo = tickets;
  screen->textConfirmBefore = before;
  gc->canvGpClear = clear->gameObject();

  // Bonus gauge under the strokes, and its dialog over the clear screen.
  engine::Image* gaugeBg = engine::ui::CreateImage(clear->transform(), "BonusGauge", {0, 0, 0, 0.5f}, "rounded");
  PlaceAt(gaugeBg->rectTransform(), {0.5f, 0.5f}, {0, -140}, {700, 56});
  auto* gaugeGroup = gaugeBg->gameObject()->AddComponent<UiGroup>();
  engine::Image* fill = engine::ui::CreateImage(gaugeBg->transform(), "Fill", {0.3f, 0.85f, 1.0f, 1}, "rounded");
  fill->rectTransform()->Stretch();
  fill->type = engine::ImageType::Filled;
  fill->fillAmount = 0.0f;
  fill->raycastTarget = false;
  label(gaugeBg->transform(), "Caption", "BONUS", 34, {0, 0}, {300, 50}, white);
  engine::Image* dialog = engine::ui::CreateImage(root, "BonusDialog", shade, "rounded");
  PlaceAt(dialog->rectTransform(), {0.5f, 0.5f}, {0, 0}, {860, 640});
  auto* dialogGroup = dialog->gameObject()->AddComponent<UiGroup>();
  label(dialog->transform(), "TextTitle", "BONUS! +3 TICKETS", 60, {0, 220}, {800, 90}, gold);
  engine::RectTransform* ticketArea = engine::ui::CreateRect("TicketArea", dialog->transform());
  PlaceAt(ticketArea, {0.5f, 0.5f}, {0, 90}, {400, 90});
  TextLabel* ticketText = label(ticketArea->transform(), "TextTickets", "0", 64, {0, 0}, {400, 90}, white);
  auto* ticketCounter = ticketArea->gameObject()->AddComponent<TicketButtonArea>();
  engine::Ref<TextLabel> ticketTextRef(ticketText);
  ticketCounter->onTextChanged = [ticketTextRef](const std::string& t) {
    if (TextLabel* l = ticketTextRef.Get()) l->text = t;
  };
  engine::Button* claim = engine::ui::CreateButton(dialog->transform(), "ClaimButton", "OK", {0.16f, 0.7f, 0.35f, 1}, 48);
  PlaceAt(claim->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {-190, -180}, {320, 120});
  engine::Button* twice = engine::ui::CreateButton(dialog->transform(), "DoubleButton", "x2 (VIDEO)", {0.95f, 0.55f, 0.15f, 1}, 40);
  PlaceAt(twice->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {190, -180}, {320, 120});
  auto* gauge = host->gameObject()->AddComponent<BonusGauge>();
  gauge->canvGPGauge = gaugeGroup;
  gauge->imageGaugeFill = fill;
  gauge->canvGpBonusDialog = dialogGroup;
  gauge->ticketButtonArea = ticketCounter;
  gauge->rectRwdButtonDoubleBonus = twice->transform();
  engine::Ref<BonusGauge> gref(gauge);
  claim->onClick.Connect([gref] {
    if (BonusGauge* g = gref.Get()) g->OnClickNormalClaim();
  });
  twice->onClick.Connect([gref] {
    if (BonusGauge* g = gref.Get()) g->OnClickWatchToGetDouble();
  });
  screen->bonusGauge = gauge;
}

}  // namespace kelvo
