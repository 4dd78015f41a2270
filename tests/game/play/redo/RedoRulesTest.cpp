// Where a press of the redo button leads, and which redos cost a ticket.
#include "game/play/RedoRules.h"

#include <gtest/gtest.h>

namespace kelvo::redo_rules {
namespace {

// Feeds a table of situations to DecideRedo() and RedoCostsTicket() and checks both answers for
// each row. The two are judged separately: a press can be ignored and still be reported as costing
// a ticket, as with the ball in the cup. A last test covers the gold dialog's offer of a normal
// ticket.
TEST(RedoRules, EveryPathOfTheRedoButton) {
  struct Case {
    const char* what;
    RedoSituation s;
    RedoAction action;
    bool costs;
  };
  // Fields a row leaves out keep their defaults, so each row names only what matters to it. The
  // first two differ in the stroke count: no-ticket time frees stroke 1, but stroke 2 pays.
  const Case cases[] = {
      {"first shot with no-ticket time", {.currentStrokes = 1, .thisGameNoTicket1SR = true}, RedoAction::RedoFree, false},
      {"second shot with no-ticket time pays",
       {.currentStrokes = 2, .thisGameNoTicket1SR = true, .tickets = 3, .flagNoConfirmRedo = true},
       RedoAction::RedoWithTicket, true},
      {"confirmation asked", {.currentStrokes = 2, .tickets = 3}, RedoAction::OpenConfirmDialog, true},
      {"no tickets opens the shop", {.currentStrokes = 2, .tickets = 0}, RedoAction::OpenShop, true},
      {"owned gold ticket asks first", {.currentStrokes = 3, .goldTicketFlag = 1}, RedoAction::OpenGoldTicketDialog, true},
      {"running gold ticket is free",
       {.currentStrokes = 3, .goldTicketFlag = 2, .isGoldTicketValid = true},
       RedoAction::RedoFree, false},
      {"nothing to take back", {.hasLastBallPosition = false, .currentStrokes = 2, .tickets = 3}, RedoAction::Ignored, true},
      {"ball in the cup", {.ballInCup = true, .currentStrokes = 2, .tickets = 3}, RedoAction::Ignored, true},
      {"drag in progress", {.inputBusy = true, .currentStrokes = 1, .thisGameNoTicket1SR = true}, RedoAction::Ignored,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecideRedo(c.s), c.action);
    EXPECT_EQ(RedoCostsTicket(c.s), c.costs);
  }
}

// Zero and one ticket are the two sides of the limit.
TEST(RedoRules, GoldDialogOffersANormalTicketOnlyToAHolder) {
  EXPECT_FALSE(GoldDialogOffersNormalTicket(0));
  EXPECT_TRUE(GoldDialogOffersNormalTicket(1));
}

}  // namespace
}  // namespace kelvo::redo_rules
