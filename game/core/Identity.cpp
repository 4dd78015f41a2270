/*
 * Obtains the player's user id and, once one is stored, runs the server calls that depend on it.
 * Requests go out through MyWebRequest and their replies come back later in callbacks, which hold
 * a Ref to this component and look it up again because it may be gone by then. Run state changes
 * in own_ and is then copied to the application manager by Publish. A server gift passes through
 * two round trips: one fetches it, the other confirms it, and tickets move after the second.
 * Messages, texts, configuration and analytics go through replaceable function members.
 */
#include "game/core/Identity.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Scheduler.h"
#include "game/base/AppFrame.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/i18n/LanguageManager.h"
#include "game/net/WebConfig.h"

namespace kelvo {

Identity* Identity::instance_ = nullptr;

Identity::Identity() {
  // The newest instance takes over both the static pointer and the hooks in AppFrame. The hooks
  // capture this, so they must be cleared before the object goes away.
  instance_ = this;
  AppFrame::Get().CreateUserIDorSendLoginLog = [this] { CreateUserIDorSendLoginLog(); };
  AppFrame::Get().CheckAliveServer = [this](std::function<void(bool)> done) {
    CheckAliveServer([done](const WebRequestData* reply) {
      // The user id is read when the reply arrives, not when the probe starts, so an id issued in
      // between counts.
      DataManager* dm = DataManager::Instance;
      if (done) done(IsServerAliveReply(reply, dm ? dm->UserID : std::string()));
    });
  };
  showMessage = [](const std::string& message, std::function<void()> onClose) {
    AppManager* app = AppManager::Instance;
    // With no dialog to press, the message goes to the log and onClose runs at once, so a flow
    // that waits for the button still continues.
    if (!app) {
      KLOG_INFO("identity", "{}", message);
      if (onClose) onClose();
      return;
    }
    app->ShowCommonMessageDialog(message, app->GetLocalizedStr("OK_Default"), false, "", std::move(onClose));
  };
  localize = [](const std::string& key) {
    return AppManager::Instance ? AppManager::Instance->GetLocalizedStr(key) : key;
  };
  preRegistration = [] {
    PreRegistration p;
    AppManager* app = AppManager::Instance;
    if (app && app->webConfig && app->webConfig->webConfigData) {
      p.code = app->webConfig->webConfigData->yoyakuCode;
      p.value = app->webConfig->webConfigData->yoyakuValue;
    }
    return p;
  };
  logLoginEvent = [] { KLOG_DEBUG("identity", "analytics: login"); };
}

Identity::~Identity() {
  // An older instance destroyed after a newer one was made must leave the newer one's pointer and
  // hooks alone.
  if (instance_ == this) {
    instance_ = nullptr;
    AppFrame::Get().CreateUserIDorSendLoginLog = nullptr;
    AppFrame::Get().CheckAliveServer = nullptr;
  }
}

Identity* Identity::Get() { return instance_; }

Identity::State& Identity::state() { return own_; }

void Identity::Publish() {
  // The application manager shows the same run state to the screens.
  if (AppManager* app = AppManager::Instance) {
    // The copy goes one way. A value written straight into these fields is overwritten by the next
    // Publish, so change the state here first and publish afterwards.
    app->isLoginLogSent = own_.isLoginLogSent;
    app->giftCode = own_.giftCode;
    app->giftValue = own_.giftValue;
    app->FlagBlack = own_.FlagBlack;
    app->MsgForBlack = own_.MsgForBlack;
  }
}

std::string Identity::Text(const std::string& key) const { return localize ? localize(key) : key; }

std::string Identity::FormatText(const std::string& key, int32_t value) const {
  return FormatLocalized(Text(key), {std::to_string(value)});
}

void Identity::Show(const std::string& message, std::function<void()> onClose) {
  if (showMessage) {
    showMessage(message, std::move(onClose));
  } else if (onClose) {
    // Without a way to show the message, the follow-up still runs; otherwise a field waiting to be
    // cleared would keep its text.
    onClose();
  }
}

// ---- start-up identity -------------------------------------------------------------------------

void Identity::CreateUserIDorSendLoginLog() {
  DataManager* dm = DataManager::Instance;
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web) {
    KLOG_WARN("identity", "identity skipped: no data manager or request layer");
    return;
  }
  // An empty id means the first start. The branch asks for an id and returns, because the calls
  // further down all need one.
  if (dm->UserID.empty()) {
    engine::Ref<Identity> self(this);
    web->GetNewUserID([self](const WebRequestData* reply) {
      Identity* me = self.Get();
      if (!me) return;
      ++me->userIdRepliesSeen;
      DataManager* d = DataManager::Instance;
      // The null test on the reply comes first because the other tests read through it. On failure
      // nothing is stored, so the id stays empty and the next call asks again.
      if (!reply || reply->errcd != 0 || reply->userid.empty() || !d) {
        KLOG_WARN("identity", "no user id issued: {}", reply ? reply->error_msg : std::string("no reply"));
        return;
      }
      // Once stored the id is never replaced by the client.
      if (!d->UserID.empty()) return;
      d->SetUserID(reply->userid);
      KLOG_INFO("identity", "user id {} issued", reply->userid);
      if (me->logLoginEvent) me->logLoginEvent();
    });
    // The login log and the gift code wait for the next call.
    return;
  }
  // Only the login log is limited to once per run; a second call here repeats the ticket log
  // check, the gift fetch and the analytics event.
  SendLoginLog();
  dm->CheckAndSendTicketLog();
  GetGiftCode();
  if (logLoginEvent) logLoginEvent();
}

void Identity::SendLoginLog() {
  State& s = state();
  if (s.isLoginLogSent) return;
  // The flag records the attempt, not a delivery: it goes up before the checks below, and no reply
  // is waited for.
  s.isLoginLogSent = true;
  Publish();
  DataManager* dm = DataManager::Instance;
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web || dm->UserID.empty()) {
    KLOG_DEBUG("identity", "login log not sent: no user id");
    return;
  }
  // "level_clear" is the length of the level progress list (501 for a new player), as the
  // server has always counted it.
  int32_t tickets = 0, levels = 0, stars = 0;
  dm->GetPlayerDataForLoginLog(tickets, levels, stars);
  web->SendLoginLog(dm->UserID, dm->PlayCnt, tickets, levels, stars);
}

// ---- server gift code --------------------------------------------------------------------------

void Identity::GetGiftCode() { StartCoroutine(GetGiftCodeLater(kGiftCodeDelaySec)); }

engine::Task Identity::GetGiftCodeLater(float seconds) {
  co_await engine::Seconds{seconds};
  // Looked up after the wait, not before it, since either service can disappear during the delay.
  DataManager* dm = DataManager::Instance;
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web || dm->UserID.empty()) co_return;
  engine::Ref<Identity> self(this);
  web->GetGiftCode(dm->UserID, [self](const WebRequestData* reply) {
    if (Identity* me = self.Get()) me->OnGiftCode(reply);
  });
}

void Identity::OnGiftCode(const WebRequestData* reply) {
  ++giftRepliesSeen;
  if (!reply || reply->errcd != 0) return;
  State& s = state();
  // Code and value are stored and published together. A positive value now waits for the player to
  // type the code, while a negative one goes straight on to confirmation.
  s.giftCode = reply->code;
  s.giftValue = reply->val;
  Publish();
  // A forfeit is applied without the player typing anything.
  if (s.giftValue < 0) UpdateGiftFin();
}

// Changes no tickets itself. It tells the server that the gift is used, and OnGiftFin settles the
// tickets when a good reply comes back.
void Identity::UpdateGiftFin() {
  DataManager* dm = DataManager::Instance;
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web || dm->UserID.empty()) return;
  engine::Ref<Identity> self(this);
  web->UpdateGiftFin(dm->UserID, [self](const WebRequestData* reply) {
    if (Identity* me = self.Get()) me->OnGiftFin(reply);
  });
}

void Identity::OnGiftFin(const WebRequestData* reply) {
  ++giftFinRepliesSeen;
  DataManager* dm = DataManager::Instance;
  // A failed reply leaves the gift pending: typing the code again retries.
  if (!reply || reply->errcd != 0 || !dm) return;
  State& s = state();
  std::string message;
  // The sign picks the direction. With a value of -5 and 3 tickets, min(5, 3) takes 3; with no
  // tickets n is 0 and UseTicket is not called. A value of 5 adds 5 free tickets.
  if (s.giftValue < 0) {
    // Never more than the player has: the count cannot go below zero.
    const int32_t n = std::min(-s.giftValue, dm->GetNumOfTickets());
    // Logged with the kind of a tournament reset, the kind of tickets taken away.
    if (n > 0) dm->UseTicket(n, DataManager::kTicketUseReset);
    message = FormatText("Msg_TicketForfeited", -s.giftValue);
  } else {
    dm->AddTicketFree(s.giftValue);
    message = FormatText("Msg_TicketObtained", s.giftValue);
  }
  dm->SavePlayerData();
  // Cleared after the player data is saved. With the code empty and the value 0, the field no
  // longer shows for this gift and typing the old code no longer matches it.
  s.giftValue = 0;
  s.giftCode.clear();
  Publish();
  Show(message, {});
}

// ---- block check -------------------------------------------------------------------------------

void Identity::CheckBlack() {
  State& s = state();
  // The previous verdict is dropped before the request, so a check that cannot be sent or gets no
  // good reply ends as unknown, not as an old yes or no.
  s.FlagBlack = kBlackUnknown;
  s.MsgForBlack.clear();
  Publish();
  DataManager* dm = DataManager::Instance;
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web || dm->UserID.empty()) return;
  engine::Ref<Identity> self(this);
  web->CheckBlack(dm->UserID, [self](const WebRequestData* reply) {
    Identity* me = self.Get();
    if (!me) return;
    ++me->blackRepliesSeen;
    if (!reply || reply->errcd != 0) return;  // stays unknown: fails open
    State& st = me->state();
    // The text of the reply is the verdict as well as the notice: an empty one means not blocked,
    // anything else blocks and is shown as it came.
    if (reply->msg.empty()) {
      st.FlagBlack = kBlackNo;
    } else {
      st.FlagBlack = kBlackYes;
      st.MsgForBlack = reply->msg;
    }
    me->Publish();
  });
}

bool Identity::CheckBlackAndHideDialog(std::function<void()> onClose) {
  State& s = state();
  // Unknown (-1) and not blocked (0) both pass. In that case onClose is not called, so the caller
  // carries on by itself when this returns false.
  if (s.FlagBlack <= 0) return false;
  Show(s.MsgForBlack, std::move(onClose));
  return true;
}

// ---- liveness ----------------------------------------------------------------------------------

void Identity::CheckAliveServer(WebRequestCallback callback) {
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    // The callback runs before this method returns here, so callers must be ready for an answer
    // during the call.
    if (callback) callback(nullptr);
    return;
  }
  web->CheckAlive(std::move(callback));
}

bool Identity::IsServerAliveReply(const WebRequestData* reply, const std::string& userId) {
  return reply && reply->errcd == 0 && !userId.empty();
}

// ---- the code field ----------------------------------------------------------------------------

bool Identity::IsCodeAreaVisible() const {
  // state() is not const, hence the cast; the state is only read here.
  const State& s = const_cast<Identity*>(this)->state();
  const PreRegistration pre = preRegistration ? preRegistration() : PreRegistration{};
  DataManager* dm = DataManager::Instance;
  const bool yoyakuOpen = dm && !dm->IsYoyakuEarned() && !pre.code.empty() && pre.value > 0;
  // A forfeit has a negative value and so does not open the field: there is nothing for the player
  // to type.
  return yoyakuOpen || (!s.giftCode.empty() && s.giftValue > 0);
}

void Identity::OnEndGiftIDEditing(const std::string& typed, std::function<void()> clearField,
                                  std::function<void()> refresh) {
  if (typed.empty()) return;
  State& s = state();
  // Captured by value because the dialog may run it long after this method has returned. The
  // wrapper also accepts an empty clearField.
  auto clear = [clearField] {
    if (clearField) clearField();
  };
  // The server gift is compared first, so it wins if both codes are the same. The field is cleared
  // at once, and the result message follows when the server replies.
  if (!s.giftCode.empty() && s.giftValue > 0 && typed == s.giftCode) {
    UpdateGiftFin();
    clear();
    return;
  }
  const PreRegistration pre = preRegistration ? preRegistration() : PreRegistration{};
  if (pre.code.empty() || pre.value == 0) {
    // No pre-registration code to compare with. While a gift waits for its code the player
    // typed a wrong one and is told so; otherwise the text is just cleared.
    if (!s.giftCode.empty() && s.giftValue > 0) {
      Show(Text("Msg_InputValueError"), clear);
      return;
    }
    clear();
    return;
  }
  DataManager* dm = DataManager::Instance;
  // This code is settled on the device with no server call. The tickets, the earned mark and the
  // save all come before the dialog, so nothing depends on its button being pressed. Once earned,
  // the same code falls through to the error message below.
  if (dm && !dm->IsYoyakuEarned() && typed == pre.code) {
    dm->AddTicketFree(pre.value);
    dm->SetYoyakuEarned();
    dm->SavePlayerData();
    Show(FormatText("Msg_ObtainedTickets", pre.value), [clear, refresh] {
      clear();
      // Runs after the field is cleared, as the earned mark may have just removed the reason to
      // show it.
      if (refresh) refresh();
    });
    return;
  }
  Show(Text("Msg_InputValueError"), clear);
}

}  // namespace kelvo
