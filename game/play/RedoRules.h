#pragma once
// What a press of the redo button leads to, and whether a redo costs a ticket: the decision of
// the redo panel, kept apart from the screen so that every path is plain to see and test.
#include <cstdint>

namespace kelvo::redo_rules {

enum class RedoAction {
  Ignored,            // nothing to take back, or the ball is in the cup
  RedoFree,           // first stroke under no-ticket time, or a running gold ticket
  OpenGoldTicketDialog,
  OpenShop,           // not a single ticket
  OpenConfirmDialog,  // one ticket, after the player confirms
  RedoWithTicket,     // one ticket, the confirmation switched off
};

struct RedoSituation {
  bool hasLastBallPosition = true;  // a stroke that can be taken back
  bool ballInCup = false;
  bool inputBusy = false;          // a rotate button held or a drag in progress
  int32_t currentStrokes = 0;
  bool thisGameNoTicket1SR = false;  // no-ticket time held when the hole started
  int32_t goldTicketFlag = 0;        // 0 none, 1 owned, 2 in use
  bool isGoldTicketValid = false;    // in use with time left (set when the panel was shown)
  int32_t tickets = 0;
  bool flagNoConfirmRedo = false;
};

inline bool IsFirstShotFree(const RedoSituation& s) { return s.currentStrokes == 1 && s.thisGameNoTicket1SR; }

inline RedoAction DecideRedo(const RedoSituation& s) {
  if (s.inputBusy || !s.hasLastBallPosition || s.ballInCup) return RedoAction::Ignored;
  if (IsFirstShotFree(s)) return RedoAction::RedoFree;
  if (s.goldTicketFlag == 1) return RedoAction::OpenGoldTicketDialog;
  if (s.isGoldTicketValid) return RedoAction::RedoFree;
  if (s.tickets < 1) return RedoAction::OpenShop;
  if (!s.flagNoConfirmRedo) return RedoAction::OpenConfirmDialog;
  return RedoAction::RedoWithTicket;
}

// Whether the redo itself spends a ticket.
inline bool RedoCostsTicket(const RedoSituation& s) { return !IsFirstShotFree(s) && !s.isGoldTicketValid; }

// The gold-ticket dialog offers a normal ticket instead only to a player who holds one.
inline bool GoldDialogOffersNormalTicket(int32_t tickets) { return tickets >= 1; }

}  // namespace kelvo::redo_rules
