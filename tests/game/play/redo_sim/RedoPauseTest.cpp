// Taking strokes back with and without tickets, and the pause screen, on the example lane.
#include <gtest/gtest.h>

#include "../sim/HoleFixture.h"
#include "engine/core/Engine.h"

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
