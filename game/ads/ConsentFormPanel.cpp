/*
 * Builds the on-screen consent form, shows it on request and passes the pressed button's choice to
 * whoever asked. Install creates the panel on its own canvas and makes it the default presenter,
 * Awake builds the hidden form, Ask stores the callback and reveals it, and Answer hides it and
 * calls back. One question can be open at a time, tracked by showing_. InstallAdsScreens sets up
 * this form and the house advertisement panel when there is a window to draw to.
 */
#include "game/ads/ConsentFormPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIBuilder.h"
#include "game/ads/HousePromoPanel.h"

namespace kelvo {

namespace {
engine::RectTransform* Rt(engine::Component* c) { return c->GetComponent<engine::RectTransform>(); }

constexpr const char* kBody =
    "Kelvoshot is free because it shows advertisements. With your consent, our advertising "
    "partners store and read information on this device, and use it to show advertisements "
    "that suit you and to measure them.\n\n"
    "Basic advertisements use only what is needed to show an advertisement and to count it. "
    "You can change your choice at any time in Settings.";
}  // namespace

ConsentFormPanel* ConsentFormPanel::Install() {
  engine::Canvas* canvas = engine::ui::CreateCanvas("ConsentForm", 1100);
  // The default presenter is a bare pointer to this panel, so the canvas has to outlive scene
  // changes.
  engine::GameObject::DontDestroyOnLoad(canvas->gameObject());
  auto* panel = canvas->gameObject()->AddComponent<ConsentFormPanel>();
  ConsentFormPresenter::SetDefault(panel);
  return panel;
}

void ConsentFormPanel::Awake() {
  using namespace engine::ui;
  engine::RectTransform* root = CreateRect("Form", transform());
  root->Stretch();
  root_ = root->gameObject();
  CreateImage(root->transform(), "Dim", {0.02f, 0.03f, 0.05f, 0.8f})->GetComponent<engine::RectTransform>()->Stretch();
  engine::Image* card = CreateImage(root->transform(), "Card", {0.97f, 0.97f, 0.95f, 1}, "rounded");
  PlaceAt(Rt(card), {0.5f, 0.5f}, {0, 0}, {960, 1500});
  engine::Transform* c = card->transform();
  auto* title = CreateText(c, "Title", "Kelvoshot asks for your consent", 58, {0.1f, 0.15f, 0.2f, 1});
  Place(Rt(title), {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {-80, 110});
  auto* body = CreateText(c, "Body", kBody, 38, {0.2f, 0.25f, 0.3f, 1}, engine::TextAnchor::UpperLeft);
  Place(Rt(body), {0, 1}, {1, 1}, {0.5f, 1}, {0, -200}, {-120, 640});
  all_ = CreateButton(c, "ConsentAll", "Consent", {0.16f, 0.55f, 0.95f, 1}, 48);
  // The three buttons stand 170 apart and are 140 high, which leaves gaps of 30.
  PlaceAt(Rt(all_), {0.5f, 0}, {0, 480}, {800, 140});
  basic_ = CreateButton(c, "BasicAdsOnly", "Basic advertisements only", {0.35f, 0.6f, 0.4f, 1}, 44);
  PlaceAt(Rt(basic_), {0.5f, 0}, {0, 310}, {800, 140});
  none_ = CreateButton(c, "DoNotConsent", "Do not consent", {0.55f, 0.55f, 0.58f, 1}, 44);
  PlaceAt(Rt(none_), {0.5f, 0}, {0, 140}, {800, 140});
  all_->onClick.Connect([this] { Answer(ConsentChoice::ConsentAll); });
  basic_->onClick.Connect([this] { Answer(ConsentChoice::BasicAdsOnly); });
  none_->onClick.Connect([this] { Answer(ConsentChoice::DoNotConsent); });
  // Hidden through the child object, so the panel's own object stays active while no question is
  // open.
  root_->SetActive(false);
}

void ConsentFormPanel::OnDestroy() {
  // Withdraws only itself: a presenter installed after this one stays the default.
  if (&ConsentFormPresenter::Default() == this) ConsentFormPresenter::SetDefault(nullptr);
}

engine::Button* ConsentFormPanel::button(ConsentChoice c) const {
  switch (c) {
    case ConsentChoice::ConsentAll: return all_;
    case ConsentChoice::BasicAdsOnly: return basic_;
    case ConsentChoice::DoNotConsent: return none_;
  }
  // Reached only by a value outside the enumeration. Before Awake the cases above return nullptr
  // as well.
  return nullptr;
}

void ConsentFormPanel::Ask(std::function<void(ConsentChoice)> chosen, std::function<void(const std::string&)> failed) {
  if (showing_) {
    // A second request is refused at once and its choice callback is dropped; the first one keeps
    // waiting for the player.
    if (failed) failed("the consent form is already showing");
    return;
  }
  chosen_ = std::move(chosen);
  showing_ = true;
  root_->SetActive(true);
}

void ConsentFormPanel::Answer(ConsentChoice c) {
  // The first answer wins; a further click finds no open question and is ignored.
  if (!showing_) return;
  showing_ = false;
  root_->SetActive(false);
  // The callback is taken out and the state reset before the call, so the callback may itself call
  // Ask again without its new question being overwritten.
  auto cb = std::move(chosen_);
  // A moved-from std::function has an unspecified content, so it is emptied explicitly.
  chosen_ = nullptr;
  if (cb) cb(c);
}

void InstallAdsScreens() {
  if (!engine::Engine::HasCurrent()) return;
  auto* r = engine::Engine::Current().GetSubsystem<engine::RendererBase>();
  // Without a visible renderer the present default presenters stay in place.
  if (!r || r->headless()) return;
  // The cast tells whether the default is already the panel, so repeated calls create no second
  // one. A default of another type is replaced.
  if (!dynamic_cast<HousePromoPanel*>(&HousePromoPresenter::Default())) HousePromoPanel::Install();
  if (!dynamic_cast<ConsentFormPanel*>(&ConsentFormPresenter::Default())) ConsentFormPanel::Install();
}

}  // namespace kelvo
