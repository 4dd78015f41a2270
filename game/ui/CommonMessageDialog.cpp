/*
 * Keeps the latest message request in the component's fields, draws it, fades the box in, and
 * fades it out after a button has run its callback. ShowDialog fills the fields and either shows
 * the box at once or leaves a pending mark for Start to pick up. Layout picks labels and buttons
 * by which strings are empty. Both button handlers go through Click, which compares generation_ to
 * see whether the callback asked for another message. One fade_ handle serves both directions, so
 * each new fade cancels the previous one first.
 */
#include "game/ui/CommonMessageDialog.h"

#include "engine/base/Log.h"
#include "game/base/AppFrame.h"
#include "game/i18n/LanguageManager.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void CommonMessageDialog::ShowDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                                     std::function<void()> callback1, const std::string& title,
                                     const std::string& button2, bool isStrong2, std::function<void()> callback2) {
  sMsg = msg;
  sButton1 = button1;
  isStrongBtn1 = isStrong1;
  callbackButton1 = std::move(callback1);
  sTitle = title;
  sButton2 = button2;
  isStrongBtn2 = isStrong2;
  callbackButton2 = std::move(callback2);
  ++generation_;
  // Before Start a request is only stored, and a second early one overwrites it, so just the last
  // is shown.
  if (isStarted) Show();
  else pending_ = true;
}

void CommonMessageDialog::Start() {
  isStarted = true;
  if (pending_) Show();
}

void CommonMessageDialog::Layout() {
  auto show = [](UiText* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
  };
  // Table texts mark line breaks with "◆"; a message shows them as breaks like any label.
  auto set = [](UiText* t, const std::string& s) {
    if (t) t->SetText(ReplaceLineBreakMarks(s));
  };
  const bool hasTitle = !sTitle.empty();
  show(textTitle, hasTitle);
  show(textMsg, hasTitle);
  show(textMsgNoTitle, !hasTitle);
  if (hasTitle) {
    set(textTitle, sTitle);
    set(textMsg, sMsg);
  } else {
    set(textMsgNoTitle, sMsg);
  }
  // An empty second label selects the one-button layout, where button 1's text goes to
  // textOneButton instead of textButton1.
  const bool one = sButton2.empty();
  if (objOneButton) objOneButton->SetActive(one);
  if (objTwoButton) objTwoButton->SetActive(!one);
  auto font = [](bool strong) -> const FontAsset* {
    const auto& font = AppFrame::Get().GetFontByPtnKey;
    if (!font) return nullptr;
    return font(strong ? FontPtnKeyBold : FontPtnKeyNormal);
  };
  auto setButton = [&](UiText* t, const std::string& s, bool strong) {
    if (!t) return;
    // With no font lookup set, or none found for the key, the label keeps its present font.
    if (const FontAsset* f = font(strong)) t->font = f;
    t->SetText(s);
  };
  if (one) {
    setButton(textOneButton, sButton1, isStrongBtn1);
  } else {
    setButton(textButton1, sButton1, isStrongBtn1);
    setButton(textButton2, sButton2, isStrongBtn2);
  }
}

void CommonMessageDialog::Show() {
  pending_ = false;
  showing_ = true;
  Layout();
  // A fade-out still running from the previous message would otherwise end by deactivating the box
  // that is being shown.
  fade_.Cancel();
  if (canvGpButtons) canvGpButtons->interactable = false;
  // With no background group there is nothing to fade, so the buttons react at once.
  if (!canvGpBG) {
    if (canvGpButtons) canvGpButtons->interactable = true;
    return;
  }
  canvGpBG->SetAlpha(0.0f);
  canvGpBG->gameObject()->SetActive(true);
  engine::Ref<CommonMessageDialog> self(this);
  fade_ = engine::Tweens::Value(0.0f, 1.0f, 0.3f, [self](float a) {
            if (auto* d = self.Get(); d && d->canvGpBG) d->canvGpBG->SetAlpha(a);
          }, this)
              .SetRealtime(true)
              .OnComplete([self] {
                if (auto* d = self.Get(); d && d->canvGpButtons) d->canvGpButtons->interactable = true;
              });
}

bool CommonMessageDialog::buttonsClickable() const {
  // Close turns the button group off, so a second tap during the fade-out is ignored; without that
  // group showing_ alone decides.
  return showing_ && (!canvGpButtons || canvGpButtons->interactable);
}

void CommonMessageDialog::Click(std::function<void()>& callback) {
  if (!buttonsClickable()) return;
  // A ShowDialog call inside the callback raises the count, say from 4 to 5, and the mismatch
  // skips Close.
  const uint64_t before = generation_;
  if (callback) {
    auto cb = callback;  // the callback may replace the stored ones
    cb();
  }
  // A callback that opened another message leaves that one up; closing here would hide it.
  if (generation_ != before) return;
  Close();
}

void CommonMessageDialog::OnClickButton1() { Click(callbackButton1); }
void CommonMessageDialog::OnClickButton2() { Click(callbackButton2); }

void CommonMessageDialog::Close() {
  if (canvGpButtons) canvGpButtons->interactable = false;
  showing_ = false;
  fade_.Cancel();
  if (!canvGpBG) return;
  engine::Ref<CommonMessageDialog> self(this);
  // Starting from the current alpha avoids a jump to full when a box without a button group is
  // clicked halfway through its fade-in.
  fade_ = engine::Tweens::Value(canvGpBG->alpha(), 0.0f, 0.3f, [self](float a) {
            if (auto* d = self.Get(); d && d->canvGpBG) d->canvGpBG->SetAlpha(a);
          }, this)
              .SetRealtime(true)
              .OnComplete([self] {
                if (auto* d = self.Get(); d && d->canvGpBG) d->canvGpBG->gameObject()->SetActive(false);
              });
}

}  // namespace kelvo
