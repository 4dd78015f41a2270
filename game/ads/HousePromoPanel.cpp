/*
 * Draws house promotions and strips on one canvas that is built once and then switched on and off.
 * Present stores a promotion with its callbacks, Update announces it and runs the countdown, and
 * Close ends it and reports back. Only one promotion is up at a time, guarded by showing_, while
 * openPending_ marks the time between Present and the first Update. Strips are independent of
 * this: visibility is remembered by network and format, and the networks share one banner and one
 * box. Build has to run before the other methods, as they use its objects unchecked.
 */
#include "game/ads/HousePromoPanel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/UIBuilder.h"

namespace kelvo {

namespace {
// The house advertisements keep a palette of their own: they stand for another publisher's ads,
// not for a screen of the game.
constexpr glm::vec4 kDim{0.02f, 0.04f, 0.06f, 0.88f};
constexpr glm::vec4 kCard{0.07f, 0.36f, 0.27f, 1};
constexpr glm::vec4 kGrass{0.35f, 0.72f, 0.32f, 1};
constexpr glm::vec4 kAdGold{1.0f, 0.80f, 0.25f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};

engine::RectTransform* Rt(engine::Component* c) { return c->GetComponent<engine::RectTransform>(); }
}  // namespace

HousePromoPanel* HousePromoPanel::Install() {
  engine::Canvas* canvas = engine::ui::CreateCanvas("HouseAds", 900);
  // The canvas has to survive a scene change, because the default presenter keeps a plain pointer
  // to this panel.
  engine::GameObject::DontDestroyOnLoad(canvas->gameObject());
  auto* panel = canvas->gameObject()->AddComponent<HousePromoPanel>();
  HousePromoPresenter::SetDefault(panel);
  return panel;
}

void HousePromoPanel::Awake() { Build(); }

void HousePromoPanel::OnDestroy() {
  // Clears the default only if it is still this panel, so a presenter installed later stays in
  // place. Without it, Default() would return a destroyed object.
  if (&HousePromoPresenter::Default() == this) HousePromoPresenter::SetDefault(nullptr);
}

void HousePromoPanel::Build() {
  using namespace engine::ui;
  engine::Transform* root = transform();

  // Full-screen promotion: a dim layer that catches every touch, and the card.
  engine::RectTransform* promo = CreateRect("Promo", root);
  promo->Stretch();
  promoRoot_ = promo->gameObject();
  CreateImage(promo->transform(), "Dim", kDim)->GetComponent<engine::RectTransform>()->Stretch();
  engine::Image* card = CreateImage(promo->transform(), "Card", kCard, "rounded");
  PlaceAt(Rt(card), {0.5f, 0.5f}, {0, 40}, {920, 1360});
  engine::Transform* c = card->transform();

  tag_ = CreateText(c, "Tag", "", 34, {1, 1, 1, 0.75f}, engine::TextAnchor::MiddleLeft);
  Place(Rt(tag_), {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-240, 60});
  close_ = CreateButton(c, "Close", "X", {0.15f, 0.15f, 0.15f, 0.9f}, 44);
  PlaceAt(Rt(close_), {1, 1}, {-40, -30}, {150, 90});
  Rt(close_)->SetPivot({1, 1});
  // Relies on CreateButton naming its label object "Text"; Refresh needs the label to switch
  // between "Skip" and "X".
  closeLabel_ = close_->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>();
  close_->onClick.Connect([this] { Close(); });

  // A little course: green, a ball and a flag on its pole.
  engine::Image* green = CreateImage(c, "Green", kGrass, "circle");
  PlaceAt(Rt(green), {0.5f, 0.7f}, {0, 0}, {620, 300});
  engine::Image* hole = CreateImage(green->transform(), "Cup", {0.05f, 0.1f, 0.05f, 1}, "circle");
  PlaceAt(Rt(hole), {0.5f, 0.5f}, {120, 10}, {70, 34});
  // Centred at height 130 and 240 tall, the pole reaches down to 10, the height of the cup's
  // centre. Cup, pole, flag and ball are children of the green, so they move along with it.
  engine::Image* pole = CreateImage(green->transform(), "Pole", {0.92f, 0.92f, 0.92f, 1});
  PlaceAt(Rt(pole), {0.5f, 0.5f}, {120, 130}, {10, 240});
  engine::Image* flag = CreateImage(green->transform(), "Flag", {0.92f, 0.18f, 0.2f, 1}, "triangle");
  PlaceAt(Rt(flag), {0.5f, 0.5f}, {175, 205}, {110, 90});
  flag->transform()->SetLocalEulerAngles({0, 0, -90});
  engine::Image* ball = CreateImage(green->transform(), "Ball", kWhite, "circle");
  PlaceAt(Rt(ball), {0.5f, 0.5f}, {-170, -20}, {64, 64});

  headline_ = CreateText(c, "Headline", "", 76, kWhite);
  headline_->outlineWidth = 3;
  Place(Rt(headline_), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -20}, {-80, 120});
  body_ = CreateText(c, "Body", "", 40, {0.9f, 0.95f, 0.9f, 1});
  Place(Rt(body_), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -150}, {-120, 140});
  countdown_ = CreateText(c, "Countdown", "", 52, kAdGold);
  countdown_->outlineWidth = 2;
  Place(Rt(countdown_), {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-80, 100});

  // The banner strip along the bottom and the medium box above it.
  engine::Image* banner = CreateImage(root, "Banner", {0.1f, 0.12f, 0.16f, 0.96f});
  Place(Rt(banner), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 170});
  bannerText_ = CreateText(banner->transform(), "Text", "", 38, kWhite);
  Rt(bannerText_)->Stretch(30, 0, 30, 0);
  banner_ = banner->gameObject();
  engine::Image* box = CreateImage(root, "MediumBox", kCard, "rounded");
  rectText_ = CreateText(box->transform(), "Text", "", 48, kWhite);
  Rt(rectText_)->Stretch(40, 40, 40, 40);
  rect_ = box->gameObject();
  PlaceMediumBox();

  promoRoot_->SetActive(false);
  banner_->SetActive(false);
  rect_->SetActive(false);
}

// A call while another promotion is up is refused at once through failedToOpen, and the running
// promotion keeps its own callbacks.
void HousePromoPanel::Present(const HousePromo& promo, HousePromoCallbacks callbacks) {
  if (showing_) {
    if (callbacks.failedToOpen) callbacks.failedToOpen("another advertisement is on screen");
    return;
  }
  promo_ = promo;
  cbs_ = std::move(callbacks);
  showing_ = true;
  // The opened callback waits for the next Update, so it does not run inside the caller's Present
  // call.
  openPending_ = true;
  earned_ = false;
  remaining_ = promo.countdownSeconds;
  tag_->SetText(fmt::format("AD  -  house advertisement, network {}", promo.network));
  headline_->SetText(promo.headline);
  body_->SetText(promo.body);
  promoRoot_->SetActive(true);
  Refresh();
}

void HousePromoPanel::Update() {
  if (!showing_) return;
  if (openPending_) {  // on screen from this frame on
    openPending_ = false;
    if (cbs_.opened) cbs_.opened();
    // Leaving here keeps the opening frame's time out of the countdown, which starts from its full
    // length on the next frame.
    return;
  }
  if (remaining_ > 0) {
    // Unscaled time keeps the countdown running when the game's time scale is zero. With 0.01 left
    // and a frame of 0.016 the result is negative, so it is set to 0 and a rewarded promotion
    // earns its reward in that frame.
    remaining_ -= engine::Time::unscaledDeltaTime();
    if (remaining_ <= 0) {
      remaining_ = 0;
      if (promo_.format == AdFormat::Rewarded && !earned_) {
        earned_ = true;
        if (cbs_.rewardEarned) cbs_.rewardEarned();
      }
    }
  }
  Refresh();
}

void HousePromoPanel::LateUpdate() {
  // After the screens have moved for the frame, so the box lands on where the slot is now.
  if (rect_->activeSelf()) PlaceMediumBox();
}

// Has two modes: over the active screen's slot if one is found, otherwise at a fixed place at the
// bottom. It runs again in each LateUpdate while the box is on, so it must not depend on the
// previous placement.
void HousePromoPanel::PlaceMediumBox() {
  engine::RectTransform* box = rect_->GetComponent<engine::RectTransform>();
  engine::GameObject* slotObject = engine::GameObject::Find(kRectangleAdSlotName);
  auto* slot = slotObject ? slotObject->GetComponent<engine::RectTransform>() : nullptr;
  if (!slot) {
    engine::ui::PlaceAt(box, {0.5f, 0}, {0, kBoxBottom}, {kBoxWidth, kBoxHeight});
    // An earlier slot may have left another scale on the box, so it is put back to 1.
    box->transform()->SetLocalScale({1, 1, 1});
    return;
  }
  // The slot's rectangle on screen, in this canvas's units (the screens' canvas may scale
  // differently on a screen of another shape).
  engine::RectTransform* root = Rt(this);
  const engine::UIRect onScreen = slot->screenRect();
  const glm::vec2 lo = root->ScreenToLocal(onScreen.min()), hi = root->ScreenToLocal(onScreen.max());
  const glm::vec2 size = glm::abs(hi - lo), centre = (lo + hi) * 0.5f;
  // Scaled as a whole, so the text keeps its place in the box.
  const float scale = std::min(size.x / kBoxWidth, size.y / kBoxHeight);
  // The box keeps its design size and only the scale changes. A slot of 450 x 500 gives min(0.5,
  // 0.67) = 0.5, so the box appears as 450 x 375 in the middle of the slot. The anchor is the
  // canvas's centre, so that centre is subtracted from the slot's position.
  engine::ui::PlaceAt(box, {0.5f, 0.5f}, centre - root->rect().center(), {kBoxWidth, kBoxHeight});
  box->transform()->SetLocalScale({scale, scale, 1});
}

void HousePromoPanel::Refresh() {
  // Rounded up, so 2.1 seconds left reads as 3 and the number does not reach 0 before the
  // countdown is over.
  const int secs = int(std::ceil(remaining_));
  const bool rewarded = promo_.format == AdFormat::Rewarded;
  if (rewarded)
    countdown_->SetText(earned_ ? "Reward earned! Close to collect" : fmt::format("Reward in {} s", secs));
  else
    countdown_->SetText(remaining_ > 0 ? fmt::format("Close in {} s", secs) : "");
  // A rewarded promotion may be closed at any time; the others once their countdown is over.
  const bool closable = rewarded || remaining_ <= 0;
  close_->gameObject()->SetActive(closable);
  closeLabel_->SetText(rewarded && !earned_ ? "Skip" : "X");
}

void HousePromoPanel::Close() {
  if (!showing_) return;
  // The state is reset and the callbacks are moved out before any of them is called. A callback
  // may therefore call Present for a new promotion without being refused or having its callbacks
  // wiped afterwards.
  showing_ = false;
  promoRoot_->SetActive(false);
  auto cbs = std::move(cbs_);
  cbs_ = {};
  // The opened callback has not been sent yet, so the caller gets failedToOpen in place of closed.
  if (openPending_) {  // closed before it was ever on screen
    openPending_ = false;
    if (cbs.failedToOpen) cbs.failedToOpen("closed before it opened");
    return;
  }
  if (cbs.closed) cbs.closed();
}

void HousePromoPanel::SetStripVisible(int32_t network, AdFormat format, bool visible) {
  // Hiding stores false under the network's key, so one network's request does not hide a strip
  // that another still wants.
  strips_[{network, format}] = visible;
  bool anyBanner = false, anyRect = false;
  int32_t bannerNet = 0, rectNet = 0;
  // The map is ordered by network number, so the highest visible one gives the text. With 6 and 9
  // both showing a banner it names 9; once 9 hides, it names 6.
  for (auto& [k, v] : strips_) {
    if (!v) continue;
    if (k.second == AdFormat::Banner) anyBanner = true, bannerNet = k.first;
    if (k.second == AdFormat::Rect) anyRect = true, rectNet = k.first;
  }
  banner_->SetActive(anyBanner);
  rect_->SetActive(anyRect);
  if (anyRect) PlaceMediumBox();
  if (anyBanner) bannerText_->SetText(fmt::format("Kelvoshot: 1000 holes, 5 courses  -  house ad, network {}", bannerNet));
  if (anyRect) rectText_->SetText(fmt::format("Play the weekly tournament!\n\nhouse ad, network {}", rectNet));
}

}  // namespace kelvo
