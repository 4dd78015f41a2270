// Taking strokes back with and without tickets, and the pause screen, on the example lane.
#include <gtest/gtest.h>

#include "../sim/HoleFixture.h"
#include "engine/core/Engine.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/CommonWidgets.h"

namespace kelvo::test {
namespace {

class RedoHole : public HoleFixture {
 protected:
  void OpenLevel() {
    Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
    dm()->playerData.ticketsfree = dm()->playerData.ticketsbuy = 0;  // a new player's gift taken away
  }
  float BallSpeed() const { return glm::length(ball()->GetBallVelocity()); }
};

TEST_F(RedoHole, FirstShotIsFreeUnderNoTicketTimeAndTheSecondCostsATicket) {
  OpenLevel();
  dm()->SetNoTicketMin(30);
  gc()->thisGameNoTicket1SR = true;  // held when the hole started
  dm()->playerData.ticketsfree = 1;
  dm()->SetAndSaveKeyNoConfirmRedo(true);
  const glm::vec3 tee = ball()->transform()->position();
  Tap();
  ASSERT_EQ(gc()->currentStrokes, 1);
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::RedoFree);
  EXPECT_EQ(gc()->currentStrokes, 0);
  EXPECT_EQ(dm()->GetNumOfTickets(), 1);
  ASSERT_TRUE(WaitAccepting());
  EXPECT_LT(glm::length(ball()->transform()->position() - tee), 0.05f);

  Tap();
  Tap();
  ASSERT_EQ(gc()->currentStrokes, 2);
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::RedoWithTicket);
  EXPECT_EQ(gc()->currentStrokes, 1);
  EXPECT_EQ(dm()->GetNumOfTickets(), 0);
  EXPECT_EQ(gc()->redoCntThisGame, 2);
  // Taken back once: the same stroke cannot be redone again.
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::Ignored);
}

TEST_F(RedoHole, NoTicketsOpenTheShopAndAskingFirstWaitsForTheAnswer) {
  OpenLevel();
  Tap();
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::OpenShop);
  EXPECT_EQ(gc()->currentStrokes, 1);

  dm()->playerData.ticketsbuy = 2;
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::OpenConfirmDialog);
  EXPECT_EQ(gc()->currentStrokes, 1);
  gc()->OnClickConfirmRedoYes(true);
  Run(0.4f);
  EXPECT_EQ(gc()->currentStrokes, 0);
  EXPECT_EQ(dm()->GetNumOfTickets(), 1);
  EXPECT_TRUE(dm()->flagNoConfirmRedo);
}

TEST_F(RedoHole, GoldTicketDialogAndItsFreeRedos) {
  OpenLevel();
  dm()->SetGoldTicket();
  Tap();
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::OpenGoldTicketDialog);
  EXPECT_FALSE(gc()->GoldDialogOffersNormalTicket());  // no normal ticket held
  gc()->OnClickGoldTicketYes();
  Run(0.4f);
  EXPECT_EQ(gc()->currentStrokes, 0);
  EXPECT_EQ(dm()->playerData.flagGoldTicket, 2);
  ASSERT_TRUE(WaitAccepting());
  Tap();
  gc()->ShowRedoArea(false);
  EXPECT_TRUE(gc()->isGoldTicketValid);
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::RedoFree);
  EXPECT_EQ(gc()->currentStrokes, 0);
}

// The panel shows what the next redo costs: the counter, the free mark on a free first shot, the
// unused gold ticket beside the counter, or the running gold ticket with its minutes left.
TEST_F(RedoHole, PanelMarksFollowTheFreeShotAndTheGoldTicket) {
  struct Case {
    const char* name;
    bool freeFirst;
    int goldFlag;  // 0 none, 1 owned, 2 running
    bool counter, freeMark, unusedMark, runningArea;
  };
  const Case cases[] = {
      {"plain", false, 0, true, false, false, false},
      {"free first shot", true, 1, false, true, false, false},
      {"unused gold", false, 1, true, false, true, false},
      {"running gold", false, 2, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenLevel();
    gc()->thisGameNoTicket1SR = c.freeFirst;
    if (c.goldFlag >= 1) dm()->SetGoldTicket();
    if (c.goldFlag == 2) dm()->UseGoldTicket();
    Tap();
    ASSERT_TRUE(gc()->rectRedoArea->activeSelf());
    EXPECT_EQ(gc()->ticketButtonArea->gameObject()->activeSelf(), c.counter);
    EXPECT_EQ(gc()->objTextTicketUnlimited->activeSelf(), c.freeMark);
    EXPECT_EQ(gc()->objGoldTicketUnused->activeSelf(), c.unusedMark);
    EXPECT_EQ(gc()->objGoldTicketArea->activeSelf(), c.runningArea);
    if (c.runningArea) {
      // Whole minutes left of the 30 (a moment of play has gone), then the localised "min.".
      const std::string t = gc()->textGoldTicketRemainingTime->text;
      EXPECT_TRUE(t == "29 min." || t == "30 min.") << t;
    }
    Close();
  }
}

// The panel slides in from two widths to the right over 0.3 s; a redo slides it out again.
TEST_F(RedoHole, PanelSlidesInAndOut) {
  OpenLevel();
  dm()->playerData.ticketsfree = 3;
  dm()->SetAndSaveKeyNoConfirmRedo(true);
  Tap();
  Tap();  // from the second stroke the panel comes at once
  engine::GameObject* panel = gc()->rectRedoArea.Get();
  ASSERT_TRUE(panel->activeSelf());
  Run(0.35f);
  EXPECT_NEAR(panel->transform()->localPosition().x, gc()->posXInitRedoArea, 0.5f);
  gc()->OnClickReDoButton();
  Run(0.1f);
  EXPECT_GT(panel->transform()->localPosition().x, gc()->posXInitRedoArea + 10.0f);
  EXPECT_TRUE(panel->activeSelf());
  Run(0.3f);
  EXPECT_FALSE(panel->activeSelf());
}

// The confirm dialog shows the stored choice in its box; ticking "don't ask again" and saying
// yes stores it, and the next redo spends its ticket without asking.
TEST_F(RedoHole, DontAskAgainIsStoredFromTheConfirmDialog) {
  OpenLevel();
  dm()->playerData.ticketsfree = 3;
  Tap();
  ASSERT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::OpenConfirmDialog);
  Run(0.6f);
  ASSERT_TRUE(gc()->canvGpConfirm->activeSelf());
  EXPECT_FALSE(gc()->checkBoxNoConfirm->On);
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::Ignored);  // the dialog is up
  engine::PointerEventData tap;
  gc()->checkBoxNoConfirm->OnPointerClick(tap);
  gc()->OnClickConfirmUseTicketYes();
  Run(0.7f);
  EXPECT_FALSE(gc()->canvGpConfirm->activeSelf());
  EXPECT_EQ(gc()->currentStrokes, 0);
  EXPECT_EQ(dm()->GetNumOfTickets(), 2);
  EXPECT_TRUE(dm()->flagNoConfirmRedo);
  ASSERT_TRUE(WaitAccepting());
  Tap();
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::RedoWithTicket);
  EXPECT_EQ(dm()->GetNumOfTickets(), 1);
}

// With tickets held, the gold dialog also offers paying one instead; that keeps the gold ticket.
// A press while a rotate button is held is ignored.
TEST_F(RedoHole, GoldDialogOffersANormalTicketToAPlayerWhoHasOne) {
  OpenLevel();
  dm()->playerData.ticketsfree = 2;
  dm()->SetGoldTicket();
  Tap();
  gc()->OnPointerDownCameraRotateButton(1);
  EXPECT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::Ignored);
  gc()->OnPointerUpCameraRotateButton();
  ASSERT_EQ(gc()->OnClickReDoButton(), redo_rules::RedoAction::OpenGoldTicketDialog);
  Run(0.6f);
  EXPECT_TRUE(gc()->canvGpConfirmGold->activeSelf());
  EXPECT_TRUE(gc()->objMsgNormalTicketUse->activeSelf());
  EXPECT_TRUE(gc()->objBtnNoButNormalTicketUse->activeSelf());
  gc()->OnClickGoldTicketConfirmNoButNormalUse();
  Run(0.7f);
  EXPECT_FALSE(gc()->canvGpConfirmGold->activeSelf());
  EXPECT_EQ(gc()->currentStrokes, 0);
  EXPECT_EQ(dm()->GetNumOfTickets(), 1);
  EXPECT_EQ(dm()->playerData.flagGoldTicket, 1);
}

TEST_F(RedoHole, PauseFreezesARollingBallAndResumeContinuesIt) {
  OpenLevel();
  ShotAt(YawToCup(), 6.0f);
  Run(0.3f);
  ASSERT_GT(BallSpeed(), 0.2f);
  const glm::vec3 at = ball()->transform()->position();
  gc()->OnClickPause();
  EXPECT_TRUE(gc()->IsPaused());
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::GamePause);
  for (int i = 0; i < 60; ++i) sim_->StepFrame();  // a second of frames on a stopped clock
  EXPECT_LT(glm::length(ball()->transform()->position() - at), 1e-4f);
  gc()->OnClickResume();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  Run(0.2f);
  EXPECT_GT(glm::length(ball()->transform()->position() - at), 0.01f);
}

TEST_F(RedoHole, PauseAfterCupInDoesNothing) {
  OpenLevel();
  Sink();
  gc()->OnClickPause();
  EXPECT_FALSE(gc()->IsPaused());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace kelvo::test
