#pragma once
// CommonMessageDialog: the one short-message box of the game, kept in the base scene and reused
// for every message. A message has an optional title and one or two buttons; each button runs
// its callback and then closes the box (fading over 0.3 s, real time).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>

namespace kelvo {

class UiGroup;
class UiText;

class CommonMessageDialog : public engine::Component {
 public:
  static constexpr const char* FontPtnKeyBold = "NotoSansBold";
  static constexpr const char* FontPtnKeyNormal = "NotoSansRegular";

  UiGroup* canvGpBG = nullptr;
  UiText* textTitle = nullptr;
  UiText* textMsg = nullptr;
  UiText* textMsgNoTitle = nullptr;
  UiText* textOneButton = nullptr;
  UiText* textButton1 = nullptr;
  UiText* textButton2 = nullptr;
  engine::GameObject* objOneButton = nullptr;
  engine::GameObject* objTwoButton = nullptr;
  UiGroup* canvGpButtons = nullptr;
  bool isStarted = false;
  std::function<void()> callbackButton1;
  std::function<void()> callbackButton2;
  std::string sTitle, sMsg, sButton1, sButton2;
  bool isStrongBtn1 = false, isStrongBtn2 = false;

  void ShowDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                  std::function<void()> callback1, const std::string& title, const std::string& button2,
                  bool isStrong2, std::function<void()> callback2);
  void OnClickButton1();
  void OnClickButton2();

  // Open (shown or fading in) and its buttons react.
  bool buttonsClickable() const;
  bool isShowing() const { return showing_; }

  void Start() override;

 private:
  void Show();
  void Layout();
  void Close();
  void Click(std::function<void()>& callback);
  bool showing_ = false;
  bool pending_ = false;
  uint64_t generation_ = 0;  // counts messages, so a callback that opens another is seen
  engine::TweenHandle fade_;
};

}  // namespace kelvo
