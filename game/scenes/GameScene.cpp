/*
 * Lays out one hole of play in code. BuildGameScene makes the controller object first, then the
 * course builder, the camera on its pivot and the blast effects, and stores pointers to them in
 * the controller's fields. The screen comes after that, built region by region by helpers that
 * take the controller and the safe area as parent. At play time control runs the other way: the
 * buttons, slider and touch area made here call back into the controller through references that
 * are tested before use. Order matters within the screen, because later siblings are drawn over
 * earlier ones and take the touch first.
 */
#include "game/scenes/GameScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ads/AdsManager.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/GameCamera.h"
#include "game/play/ClearScreen.h"
#include "game/play/GameController.h"
#include "game/play/GameOverScreen.h"
#include "game/play/TextLabel.h"
#include "game/play/UIShotController.h"
#include "game/scenes/HoleScreenParts.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/ScreenAdaptation.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/ui/UIBuilder.h"

#include <fmt/format.h>

namespace kelvo {
namespace {

// BuildGameScene counts from 1 to this number and pads to two digits, so the template names run
// from Balls/Ball01 to Balls/Ball40.
constexpr int kNumBalls = 40;

// Creates an object under the parent and sets its active flag at once, so an area that starts
// hidden needs no second call. A null parent is passed on as a null transform.
engine::GameObject* Child(engine::GameObject* parent, const char* name, bool active = true) {
  engine::GameObject* g = engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
  g->SetActive(active);
  return g;
}

// A bare text holder: unlike PanelText it sets no size, colour, anchor or box. It serves the
// alternative target areas, which start inactive.
TextLabel* Label(engine::GameObject* parent, const char* name, const char* text = "") {
  TextLabel* t = Child(parent, name)->AddComponent<TextLabel>();
  t->text = text;
  return t;
}


using engine::ui::PlaceAt;
using engine::ui::Place;
const glm::vec4 kWhite{1, 1, 1, 1}, kShade{0.05f, 0.08f, 0.16f, 0.55f};

// A white text of the header and the shot-support panels.
TextLabel* PanelText(engine::Transform* parent, const char* name, const char* t, int size, glm::vec2 anchor,
                     glm::vec2 pos, glm::vec2 box, engine::TextAnchor align, bool bold = false) {
  TextLabel* label = CreateLabel(parent, name, t, {.size = size, .color = kWhite, .bold = bold, .align = align});
  // The offset counts from the anchor with y upwards, so texts hung from the top or the right edge
  // use negative values: {1, 1} with {-40, -34} means 40 units left of and 34 below the parent's
  // top right corner.
  PlaceAt(label->rectTransform(), anchor, pos, box);
  return label;
}

// Shot input first: drawn below everything, so the buttons above it take their touches.
void BuildShotInput(GameController* gc, engine::Transform* root) {
  engine::RectTransform* shot = engine::ui::CreateRect("ShotInput", root);
  PlaceAt(shot, {0.5f, 0.5f}, {0, 0}, {10, 10});
  engine::Image* area = engine::ui::CreateImage(shot->transform(), "TouchArea", {0, 0, 0, 0});
  // Alpha 0 makes the area invisible, but it stays a raycast target, so it still receives touches.
  // 6000 units reach 3000 to each side of the centre, well past the 1080 x 1920 canvas. The
  // pictures above it have their raycasts turned off, so a drag that begins on the ring or the
  // arrow still lands here.
  PlaceAt(area->rectTransform(), {0.5f, 0.5f}, {0, 0}, {6000, 6000});
  auto* trigger = area->gameObject()->AddComponent<engine::EventTrigger>();
  trigger->dragThreshold = false;  // a 14-unit drag is 7 pixels on a 960-pixel window
  engine::Image* mark = engine::ui::CreateImage(shot->transform(), "ActiveMark", {1, 1, 1, 0.9f}, "ring");
  PlaceAt(mark->rectTransform(), {0.5f, 0.5f}, {0, 0}, {190, 190});
  mark->raycastTarget = false;
  auto* markGroup = mark->gameObject()->AddComponent<engine::CanvasGroup>();
  markGroup->blocksRaycasts = false;
  engine::Image* ring = engine::ui::CreateImage(shot->transform(), "BtnOnBall", {1, 1, 1, 0.75f}, "ring");
  PlaceAt(ring->rectTransform(), {0.5f, 0.5f}, {0, 0}, {120, 120});
  ring->raycastTarget = false;
  auto* onBall = ring->gameObject()->AddComponent<engine::Button>();
  engine::RectTransform* arrowRt = engine::ui::CreateRect("PowerArrow", shot->transform());
  // The pivot is the middle of the bottom edge, so a change of height or a turn keeps the arrow's
  // foot in place. As built, it spans from 70 to 330 units above the centre of the shot input.
  Place(arrowRt, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 70}, {300, 260});
  engine::Image* arrow = engine::ui::CreateImage(arrowRt->transform(), "Arrow", {1.0f, 0.85f, 0.2f, 0.95f}, "arrow");
  arrow->rectTransform()->Stretch();
  arrow->raycastTarget = false;
  engine::Text* hint = engine::ui::CreateText(shot->transform(), "Hint", "Drag down to shoot", 40, kWhite);
  PlaceAt(hint->rectTransform(), {0.5f, 0.5f}, {0, -150}, {700, 60});
  hint->outlineWidth = 2.5f;
  auto* sc = shot->gameObject()->AddComponent<UIShotController>();
  sc->services = GameServices::Running();
  sc->imgArrow = arrow;
  sc->rectPowerArrow = arrowRt;
  sc->btnOnBall = onBall;
  sc->canvGpActiveMark = markGroup;
  sc->rectActiveMark = mark->rectTransform();
  sc->BindTouchArea(trigger);
  // The mark and the arrow get their own inactive flag besides the one on their parent. When the
  // parent is switched on, the ring and the hint appear while these two stay hidden until they are
  // switched on themselves.
  mark->gameObject()->SetActive(false);
  arrowRt->gameObject()->SetActive(false);
  shot->gameObject()->SetActive(false);
  gc->uiShotCtrl = shot->gameObject();
}

// Header: level caption, stroke counter, the four targets.
void BuildHeader(GameController* gc, engine::Transform* root) {
  engine::Image* headerBg = engine::ui::CreateImage(root, "Header", kShade, "rounded");
  // Anchored to both sides with a width of -48, so the bar is the parent's width less 24 units at
  // each side: 1032 on a parent 1080 wide. It hangs 24 below the top and is 300 high, so it ends
  // at 324.
  Place(headerBg->rectTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 300});
  engine::GameObject* header = headerBg->gameObject();
  gc->textLevel = PanelText(header->transform(), "TextLevel", "", 72, {0, 1}, {40, -30}, {600, 100},
                       engine::TextAnchor::UpperLeft, true);
  gc->textTournament = PanelText(header->transform(), "TextTournament", "", 40, {0, 1}, {40, -120}, {600, 60},
                            engine::TextAnchor::UpperLeft);
  gc->textMissionInfo = PanelText(header->transform(), "TextMissionInfo", "", 36, {0, 0}, {40, 20}, {600, 50},
                             engine::TextAnchor::LowerLeft);
  PanelText(header->transform(), "CaptionStrokes", "STROKES", 36, {1, 1}, {-40, -34}, {300, 50},
       engine::TextAnchor::UpperRight);
  gc->textStrokes = PanelText(header->transform(), "TextStrokes", "0", 120, {1, 1}, {-40, -80}, {300, 150},
                         engine::TextAnchor::UpperRight, true);
  engine::RectTransform* targets = engine::ui::CreateRect("TargetArea", header->transform());
  Place(targets, {0, 0}, {0, 0}, {0, 0}, {40, 40}, {640, 120});
  gc->objTargetArea = targets->gameObject();
  // The names and the captions are parallel lists, from three stars down to the stroke limit.
  // Index 0 is therefore TextTarget3, not TextTarget1, and a change of order must be made in both
  // lists and in the code that reads textTargets by index.
  const char* names[4] = {"TextTarget3", "TextTarget2", "TextTarget1", "TextTargetLimit"};
  const char* captions[4] = {"\u2605\u2605\u2605", "\u2605\u2605", "\u2605", "MAX"};
  const glm::vec4 gold{1.0f, 0.84f, 0.25f, 1};
  for (int i = 0; i < 4; ++i) {
    engine::Image* chip = engine::ui::CreateImage(targets->transform(), fmt::format("Target{}", i).c_str(),
                                                  {1, 1, 1, 0.16f}, "rounded");
    // Chips step by 160 and are 148 wide, which leaves a gap of 12. The fourth runs from 480 to
    // 628, inside the 640 of the target area.
    Place(chip->rectTransform(), {0, 0}, {0, 0}, {0, 0}, {float(i) * 160.0f, 0}, {148, 120});
    chip->raycastTarget = false;
    auto* cap = PanelText(chip->transform(), "Caption", captions[i], 30, {0.5f, 1}, {0, -10}, {140, 40},
                     engine::TextAnchor::UpperCenter);
    // The three star captions turn gold; the fourth, MAX, keeps the white of PanelText.
    if (i < 3) cap->color = gold;
    auto* value = PanelText(chip->transform(), names[i], "", 54, {0.5f, 0}, {0, 8}, {140, 70},
                       engine::TextAnchor::LowerCenter, true);
    // The controller finds the four values by their place in this list.
    gc->textTargets.emplace_back(value);
  }
  // Three alternative target areas sit beside the one above and start inactive, so the four chips
  // are what shows until the controller's side switches areas. Both TextLimit labels share a name
  // but have different parents, and code reaches them through the controller's fields.
  engine::GameObject* tmTargets = Child(header, "TargetAreaTm", false);
  gc->objTargetAreaTm = tmTargets;
  gc->textTmLimit = Label(tmTargets, "TextLimit");
  engine::GameObject* ptmTargets = Child(header, "TargetAreaPastTm", false);
  gc->objTargetAreaPastTm = ptmTargets;
  gc->textPastTmLimit = Label(ptmTargets, "TextLimit");
  engine::GameObject* missionTargets = Child(header, "TargetAreaMission", false);
  gc->objTargetAreaMission = missionTargets;
  gc->textMissionTarget = Label(missionTargets, "TextTarget");
  gc->textMissionLimit = Label(missionTargets, "TextLimit");
}

// Bottom bar: rotate buttons (held) and the camera switch.
void BuildBottomBar(GameController* gc, engine::Transform* root) {
  // The callbacks outlive this function, so they hold a copy of this reference rather than the raw
  // pointer. Each one asks it for the controller first and does nothing when it gets null.
  engine::Ref<GameController> ctrl(gc);
  // Wraps the shared held button for this controller. The direction is captured by value for the
  // press; the release passes none, since it just ends the turn in progress.
  auto rotate = [&](const char* name, int dir, glm::vec2 anchor, glm::vec2 pos, float spin) {
    return MakeHeldRotateButton(
        root, name, anchor, pos, spin,
        [ctrl, dir] {
          if (GameController* g = ctrl.Get()) g->OnPointerDownCameraRotateButton(dir);
        },
        [ctrl] {
          if (GameController* g = ctrl.Get()) g->OnPointerUpCameraRotateButton();
        });
  };
  // The ball view turns by minus the rate: +1 turns the view to the left.
  rotate("RotateLeftButton", 1, {0, 0}, {150, 170}, 90.0f);
  // Mirrors the left button: opposite direction, anchor on the right, and the arrowhead turned the
  // other way.
  rotate("RotateRightButton", -1, {1, 0}, {-150, 170}, -90.0f);
  // Both camera buttons get the same place and the same handler, which isn't told which one was
  // pressed. They must therefore be shown one at a time, and the controller has to know the
  // current view itself.
  auto cameraButton = [&](const char* name, const char* label) {
    engine::Button* b = engine::ui::CreateButton(root, name, label, {0.12f, 0.16f, 0.28f, 0.85f}, 40);
    PlaceAt(b->GetComponent<engine::RectTransform>(), {0.5f, 0}, {0, 120}, {330, 110});
    b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
    b->onClick.Connect([ctrl] {
      if (GameController* g = ctrl.Get()) g->OnClickChangeCameraButton();
    });
    return b->gameObject();
  };
  gc->objCameraFarButton = cameraButton("CameraFarButton", "COURSE VIEW");
  gc->objCameraNearButton = cameraButton("CameraNearButton", "BALL VIEW");
  // The hole starts with COURSE VIEW on show; its twin in the same spot waits hidden.
  gc->objCameraNearButton->SetActive(false);
}

// Shot support: the aim and power numbers, the adjust panel with the bands and the slider.
void BuildShotSupport(GameController* gc, engine::Transform* root) {
  engine::Ref<GameController> ctrl(gc);
  engine::Image* support = engine::ui::CreateImage(root, "ShotSupport", kShade, "rounded");
  // Starts 350 below the top, 26 under the header's lower edge at 324, and ends at 560. The adjust
  // panel begins at 580, so both can be open together without overlapping.
  Place(support->rectTransform(), {0, 1}, {0, 1}, {0, 1}, {24, -350}, {330, 210});
  gc->objShotSupport = support->gameObject();
  PanelText(support->transform(), "CaptionDirection", "AIM", 30, {0, 1}, {24, -16}, {120, 40}, engine::TextAnchor::UpperLeft);
  gc->textShotSupportDirection = PanelText(support->transform(), "TextShotSupportDirection", "0.00", 44, {1, 1},
                                      {-24, -10}, {200, 56}, engine::TextAnchor::UpperRight, true);
  PanelText(support->transform(), "CaptionPower", "POWER", 30, {0, 1}, {24, -80}, {140, 40}, engine::TextAnchor::UpperLeft);
  gc->textShotSupportPower = PanelText(support->transform(), "TextShotSupportPower", "0.00", 44, {1, 1},
                                  {-24, -74}, {200, 56}, engine::TextAnchor::UpperRight, true);
  engine::Button* disp = engine::ui::CreateButton(support->transform(), "AdjustDispButton", "ADJUST",
                                                  {0.16f, 0.55f, 0.95f, 1}, 30);
  Place(disp->GetComponent<engine::RectTransform>(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 14}, {-40, 56});
  disp->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickShotAdjustDisp();
  });
  gc->objShotAdjustDispButton = disp->gameObject();
  engine::Image* adjust = engine::ui::CreateImage(root, "ShotSupportAdjust", kShade, "rounded");
  Place(adjust->rectTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -580}, {-48, 300});
  gc->objShotSupportAdjust = adjust->gameObject();
  PanelText(adjust->transform(), "CaptionBands", "POWER BAND", 30, {0, 1}, {24, -14}, {300, 40}, engine::TextAnchor::UpperLeft);
  const char* bandLabels[6] = {"OFF", "1", "2", "3", "4", "5"};
  for (int i = 0; i < 6; ++i) {
    engine::Button* b = engine::ui::CreateButton(adjust->transform(), fmt::format("PowerRange{}", i), bandLabels[i],
                                                 i == 0 ? glm::vec4(0.4f, 0.42f, 0.5f, 1) : glm::vec4(0.95f, 0.55f, 0.15f, 1), 34);
    // Bands step by 140 and are 128 wide, so the last one runs from 724 to 852. The pivot is the
    // top left corner, which makes a taller button grow downwards.
    Place(b->GetComponent<engine::RectTransform>(), {0, 1}, {0, 1}, {0, 1}, {24 + float(i) * 140.0f, -64}, {128, 72});
    // The index is copied into the callback because the loop variable is gone by the time of a
    // click. 0 is OFF, and 1 to 5 match the labels.
    b->onClick.Connect([ctrl, i] {
      if (GameController* g = ctrl.Get()) g->OnClickPowerRangeButton(i);
    });
    gc->buttonsPowerRange.emplace_back(b);
  }
  // The off height repeats the 72 units the bands are built with, so change the two together. At
  // 100 units a band would reach from 64 to 164 below the panel's top, still above the slider,
  // which starts at 210.
  gc->heightPowerRangeOff = 72.0f;
  gc->heightPowerRangeOn = 100.0f;
  engine::Button* hide = engine::ui::CreateButton(adjust->transform(), "AdjustHideButton", "CLOSE",
                                                  {0.4f, 0.42f, 0.5f, 1}, 30);
  PlaceAt(hide->GetComponent<engine::RectTransform>(), {1, 1}, {-24, -14}, {150, 56});
  // Set after PlaceAt so that this pivot is the one that holds: the button's top right corner is
  // then what sits 24 units in and 14 down from the panel's corner.
  hide->GetComponent<engine::RectTransform>()->pivot = {1, 1};
  hide->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickShotAdjustHide();
  });
  PanelText(adjust->transform(), "CaptionFineTurn", "FINE TURN", 30, {0, 0}, {24, 92}, {300, 40}, engine::TextAnchor::LowerLeft);
  // Runs from 0 to 1 and starts in the middle, which leaves equal room to turn either way.
  engine::Slider* slider = engine::ui::CreateSlider(adjust->transform(), "SliderSlightAdjustmentDirection", 0, 1, 0.5f);
  Place(slider->GetComponent<engine::RectTransform>(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-60, 70});
  gc->sliderSlightAdjustmentDirection = slider;
  // The new value is dropped here; the controller was given the slider itself and can read it
  // there.
  slider->onValueChanged.Connect([ctrl](float) {
    if (GameController* g = ctrl.Get()) g->OnValueChangedSlightAdjustmentOfDirection();
  });
  // Value changes arrive during the drag but don't tell when it ends. This separate trigger
  // reports the finger lifting off the slider.
  auto* release = slider->gameObject()->AddComponent<engine::EventTrigger>();
  release->onPointerUp.Connect([ctrl](engine::PointerEventData&) {
    if (GameController* g = ctrl.Get()) g->OnTouchOffSlightAdjustmentOfDirection();
  });
  support->gameObject()->SetActive(false);
  adjust->gameObject()->SetActive(false);
}

// The ball choice, open until the first stroke.
void BuildBallSelectButton(GameController* gc, engine::Transform* root) {
  engine::Ref<GameController> ctrl(gc);
  engine::Button* b = engine::ui::CreateButton(root, "BallSelectButton", "BALL", {0.96f, 0.6f, 0.1f, 0.95f}, 38);
  // Swaps in the round sprite if the button carries an image on its own object; otherwise the
  // button keeps the look it was made with.
  if (auto* img = b->GetComponent<engine::Image>()) img->SetSprite(engine::Sprite::BuiltIn("circle"));
  PlaceAt(b->GetComponent<engine::RectTransform>(), {1, 0}, {-150, 400}, {170, 170});
  b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  b->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickBallSelect();
  });
  // Starts hidden; the controller gets the object so that the button can be shown when a choice of
  // ball is open.
  b->gameObject()->SetActive(false);
  gc->objBallSelectButton = b->gameObject();
}

// Covers the screen while the next past tournament's hole is fetched.
void BuildConnectingCover(GameController* gc, engine::Transform* root) {
  engine::Image* cover = engine::ui::CreateImage(root, "Connecting", {0.02f, 0.05f, 0.14f, 0.7f});
  // Anchored to all four corners with no offset and no extra size, so it takes exactly the size of
  // its parent, the safe area.
  engine::ui::Place(cover->rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  LabelStyle style;
  style.size = 56;
  TextLabel* text = CreateLabel(cover->transform(), "Text", "...", style);
  engine::ui::PlaceAt(text->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {0, 0}, {900, 120});
  gc->objConnecting = cover->gameObject();
  // The cover is left active here and put on the list of objects to hide at the start, while
  // objConnecting gives the controller direct access to it later.
  gc->objsHiddenAtStart.emplace_back(cover->gameObject());
}

// The hole's screen on the 1080 x 1920 reference canvas: the header (level, strokes, the four
// targets), the shot input on the tee, the rotate buttons and the camera switch at the bottom,
// and the shot-support panel on the left.
void BuildGameScreen(GameController* gc) {
  // Children of the safe area are looked up by path from the canvas, so they keep short names.
  engine::Transform* root = MakeHoleScreenCanvas();
  BuildShotInput(gc, root);  // first: drawn below everything, so the buttons above it take their touches
  BuildHeader(gc, root);
  BuildBottomBar(gc, root);
  BuildShotSupport(gc, root);
  BuildBallSelectButton(gc, root);
  BuildResultScreens(gc, root);  // clear screen, ball dialog, level-100 message, redo panel, ticket confirmation
  BuildPauseAndGameOverScreens(gc, root);  // pause, game over, selection and skip-level buttons
  // An empty object that is only created and queued for hiding; nothing is placed under it here.
  gc->objsHiddenAtStart.emplace_back(Child(root->gameObject(), "ShareArea"));
  // Built last so that it lies over the rest of the screen and catches touches meant for the
  // buttons below.
  BuildConnectingCover(gc, root);
}

}  // namespace

// The scene argument is unused, as objects are made through GameObject::Create. The controller
// must exist before the rest, because each later step writes into its fields.
void BuildGameScene(engine::Scene& /*scene*/) {
  engine::GameObject* ctrlObj = engine::GameObject::Create("GameController");
  GameController* gc = ctrlObj->AddComponent<GameController>();
  gc->services = GameServices::Running();

  engine::GameObject* builderObj = engine::GameObject::Create("CourseBuilder");
  gc->courseBuilder = builderObj->AddComponent<CourseBuilder>();

  // The ball camera: a pivot at the ball turned about its vertical axis, the camera behind it.
  engine::GameObject* pivot = engine::GameObject::Create("BallCameraPivot");
  // The GameCamera sits on the pivot, not on the camera object. Turning the pivot carries the
  // child camera round the ball in a circle of radius 4.5 without touching its height or tilt.
  GameCamera* ballCam = pivot->AddComponent<GameCamera>();
  ballCam->isCourseCamera = false;
  engine::GameObject* cam = Child(pivot, "Camera");
  // From 2.2 up and 4.5 back, the line to the pivot falls by about 26 degrees. The tilt below is
  // 22, so the ball appears a little under the middle of the picture and more of the course ahead
  // is in view.
  cam->transform()->SetLocalPosition({0.0f, 2.2f, -4.5f});
  cam->transform()->SetLocalEulerAngles({22.0f, 0.0f, 0.0f});
  gc->ballCamera = ballCam;

  for (int i = 1; i <= kNumBalls; ++i) gc->ballTemplates.push_back(fmt::format("Balls/Ball{:02}", i));
  // Crates and other loose obstacles live on layer 11.
  gc->layerMovableObj = 1u << 11;

  // The names count from 1 but the list from 0: effectBlast[0] is EffectBlast1. They are hidden
  // before being stored, so none shows when the scene opens.
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* fx = engine::GameObject::Create(fmt::format("EffectBlast{}", i + 1));
    fx->SetActive(false);
    gc->effectBlast.emplace_back(fx);
  }

  MakeHoleLook();
  auto* view = cam->AddComponent<engine::Camera>();
  view->fieldOfView = 55.0f;
  view->nearClipPlane = 0.1f;
  // Far beyond the 140 units at which MakeHoleLook ends its fog, so distant ground fades out
  // before it is cut off.
  view->farClipPlane = 300.0f;
  // Designed for 9:16 portrait: taller screens widen the view so the sides stay in.
  auto* fov = cam->AddComponent<CameraAdjustFieldOfViewAspect>();
  fov->BaseAspectWidth = 9;
  fov->BaseAspectHeight = 16;

  BuildGameScreen(gc);
  // Ads are requested once the scene is complete, and skipped when there is no manager.
  if (AdsManager* ads = AdsManager::Instance) { ads->LoadRect(); ads->LoadOpenAd(); }
}

// Only ties the name to the builder; no object is made until the scene manager runs it.
void RegisterGameScene() { engine::SceneManager::Register(kGameSceneName, BuildGameScene); }

}  // namespace kelvo
