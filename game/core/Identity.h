#pragma once
// Identity: the user id the server issues on the first start, and the small per-player services
// around it — the login log at each start, the server's gift code (a gift redeemed by typing the
// code, or a forfeit applied at once), the pre-registration code typed into the same field, the
// block notice checked before tournaments and the server liveness probe of the shop.
//
// It lives on the application object next to the request layer. Its run state (login log sent,
// pending gift, block flag) is the application manager's when one exists, else its own
// (tools, tests). The player record and the stored user id are the data manager's.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/time/Task.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {

class Identity : public engine::Component {
 public:
  // Block states.
  static constexpr int32_t kBlackUnknown = -1;
  static constexpr int32_t kBlackNo = 0;
  static constexpr int32_t kBlackYes = 1;
  static constexpr float kGiftCodeDelaySec = 0.5f;

  Identity();
  ~Identity() override;

  // The component on the application object, or else any instance.
  static Identity* Get();

  // The run state; copied to the application manager's fields at each change.
  struct State {
    bool isLoginLogSent = false;
    std::string giftCode;
    int32_t giftValue = 0;
    int32_t FlagBlack = kBlackNo;
    std::string MsgForBlack;
  };
  State& state();

  // Shows a message with one button; the callback runs when it is pressed. Default: the
  // application manager's common message dialog ("OK_Default").
  std::function<void(const std::string& message, std::function<void()> onClose)> showMessage;
  // The localized text of a key. Default: the application manager's texts, else the key.
  std::function<std::string(const std::string& key)> localize;
  // The pre-registration code and its ticket value from the remote configuration. Default: the
  // application manager's configuration, else none.
  struct PreRegistration {
    std::string code;
    int32_t value = 0;
  };
  std::function<PreRegistration()> preRegistration;
  // The analytics login event (a platform service); default logs a line.
  std::function<void()> logLoginEvent;

  // Start-up identity: issues the user id on the first start; later starts send the login log,
  // resend unsent ticket-log rows and fetch the gift code.
  void CreateUserIDorSendLoginLog();
  // At most once per run; skipped (debug line) without a user id.
  void SendLoginLog();
  // Fetches the pending gift after a short wait; a forfeit is applied at once.
  void GetGiftCode();
  // Redeems the pending gift; a failed reply changes nothing.
  void UpdateGiftFin();
  // Block check before tournaments: unknown until a reply arrives; fails open.
  void CheckBlack();
  // True when the player is blocked: shows the notice, whose button runs onClose.
  bool CheckBlackAndHideDialog(std::function<void()> onClose);
  // Liveness probe; the callback gets the reply or nullptr.
  void CheckAliveServer(WebRequestCallback callback);
  // True when the shop may open: a reply with errcd 0 and a user id.
  static bool IsServerAliveReply(const WebRequestData* reply, const std::string& userId);

  // ---- the code field of the settings screen
  // Whether the code field is shown (a pre-registration code unused, or a pending gift).
  bool IsCodeAreaVisible() const;
  // The typed text when editing ends. clearField clears the field; refresh re-evaluates the
  // field's visibility.
  void OnEndGiftIDEditing(const std::string& typed, std::function<void()> clearField,
                          std::function<void()> refresh = {});

  // Wakes waiters in tests: how many gift-code and redemption replies arrived.
  int giftRepliesSeen = 0;
  int giftFinRepliesSeen = 0;
  int blackRepliesSeen = 0;
  int userIdRepliesSeen = 0;

 private:
  void Publish();
  engine::Task GetGiftCodeLater(float seconds);
  void OnGiftCode(const WebRequestData* reply);
  void OnGiftFin(const WebRequestData* reply);
  std::string Text(const std::string& key) const;
  std::string FormatText(const std::string& key, int32_t value) const;
  void Show(const std::string& message, std::function<void()> onClose);

  State own_;
  static Identity* instance_;
};

}  // namespace kelvo
