#pragma once
// ConsentFormPanel: the on-screen consent form of the desktop consent service. It explains
// what the game's advertising partners do with data and offers three answers: consent to
// everything, basic (non-personalised) advertisements only, or no consent. The answer is
// written as the framework's consent strings by the consent service.
//
// Install() creates it on a canvas above every screen (the fade layer included, so the form
// stays in view while screens change) and makes it the default form.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/ConsentForm.h"

namespace engine {
class Button;
}

namespace kelvo {

class ConsentFormPanel : public engine::Component, public ConsentFormPresenter {
 public:
  static ConsentFormPanel* Install();

  void Ask(std::function<void(ConsentChoice)> chosen, std::function<void(const std::string&)> failed) override;
  bool isShowing() const { return showing_; }
  engine::Button* button(ConsentChoice c) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void Answer(ConsentChoice c);

  engine::GameObject* root_ = nullptr;
  engine::Button* all_ = nullptr;
  engine::Button* basic_ = nullptr;
  engine::Button* none_ = nullptr;
  std::function<void(ConsentChoice)> chosen_;
  bool showing_ = false;
};

// Installs the house-ads panel and the consent form when the game draws to a window; headless
// runs keep the timed house advertisements and the scripted consent answer. Idempotent; the
// advertising and consent managers call it when they wake and start.
void InstallAdsScreens();

}  // namespace kelvo
