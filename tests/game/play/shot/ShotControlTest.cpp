// Shot input, shot support and the game camera on a real hole (the test lane course).
#include "../sim/HoleFixture.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "game/physics/FloorMerge.h"
#include "game/play/GameCamera.h"
#include "game/play/TextLabel.h"
#include "game/play/UIShotController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// A drag is measured in units of a 1920-pixel-high screen, so on 960 pixels each pixel counts
// double. Without a band the power is units / 20. With a band it is the band's base plus units /
// 100: band 1 and 14 units give 0.85715 + 0.14 = 0.99715. Below the 14-unit threshold the result
// is zero whatever the band.
TEST(ShotInputMaths, DragUnitsToPower) {
  using shot_input::PowerDistance;
  struct Case {
    const char* what;
    // Screen y grows upwards, so a drag towards the player has upY below downY, and a negative
    // difference is an upward drag.
    float downY, upY, screenH;
    bool support;
    // Band 0 means no band; a band counts only when support is true.
    int band;
    float power;
  } cases[] = {
      {"13 units: no shot", 1000, 987, 1920, false, 0, 0},
      {"14 units: 0.7", 1000, 986, 1920, false, 0, 0.7f},
      {"480 px on a 960 px screen: capped", 700, 220, 960, false, 0, 17.85715f},
      {"band 1, 14 units", 1000, 986, 1920, true, 1, 0.99715f},
      {"band 1, 13 units: no shot though the base is above the threshold", 1000, 987, 1920, true, 1, 0},
      {"band stored but no shot support this hole", 1000, 986, 1920, false, 1, 0.7f},
      {"band 5, 340 units reach the cap", 1000, 660, 1920, true, 5, 17.85715f},
      {"upward drag: no shot", 500, 800, 1920, false, 0, 0},
      {"upward drag with a band: no shot", 500, 800, 1920, true, 3, 0},
  };
  // PowerDistance returns twenty times the power, so the cap of 17.85715 stands for a distance of
  // about 357 units.
  for (const Case& c : cases)
    EXPECT_NEAR(PowerDistance(c.downY, c.upY, c.screenH, c.support, c.band) / 20.0f, c.power, 1e-4) << c.what;
  EXPECT_NEAR(shot_input::BandBasePower(1), 0.85715f, 1e-5);
  // Band 5 starts 3.4 below the cap, which is what 340 units add at a hundredth each, so that drag
  // in the table lands on the cap exactly.
  EXPECT_NEAR(shot_input::BandBasePower(5), 14.45715f, 1e-5);
}

// Opens the lane hole on a 540 x 960 screen and feeds it pointer events through the real event
// system, so the tests below can press, drag and release as a player does.
class ShotHole : public HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    engine::Input::Reset();
    // The height of 960 sets the scale for every drag in these tests: one pixel is two units.
    engine::Screen::SetSize(540, 960);
    Open(Options(1, {2, 3, 4, 5}));
    events_ = sim_->engine().AddSubsystem<engine::EventSystem>();
    sim_->StepFrame();
  }
  UIShotController* input() const { return gc()->shotController(); }
  GameCamera* ballCam() const { return gc()->ballCamera.Get(); }
  float Yaw() const { return ballCam()->Yaw(); }
  void Frame() { sim_->StepFrame(); }
  // Each event gets a frame of its own, so a press, a move and a release are handled one after the
  // other and the state between them can be checked.
  void Pointer(engine::PointerEventType t, glm::vec2 p) {
    engine::Input::QueuePointer(t, -1, p);
    Frame();
  }
  engine::EventSystem* events_ = nullptr;
};

TEST_F(ShotHole, DragDownAndReleasePlaysTheStrokeWithTheDragsPower) {
  ASSERT_TRUE(input());
  std::vector<float> powers;
  // The third argument of the shot event is the power. Collecting it shows both how many strokes
  // were played and how strong each one was.
  gc()->events.shot.Connect([&](int, float, float power) { powers.push_back(power); });
  // A drag of 6.5 pixels on a 960-pixel screen: 13 units, nothing is played.
  const glm::vec2 at{270, 600};
  Pointer(engine::PointerEventType::Down, at);
  EXPECT_TRUE(input()->isSettingPower);
  Pointer(engine::PointerEventType::Move, at - glm::vec2(0, 6.5f));
  Pointer(engine::PointerEventType::Up, at - glm::vec2(0, 6.5f));
  EXPECT_TRUE(powers.empty());
  EXPECT_EQ(gc()->currentStrokes, 0);
  // Seven pixels: 14 units, power 0.7.
  Pointer(engine::PointerEventType::Down, at);
  Pointer(engine::PointerEventType::Move, at - glm::vec2(0, 3));
  // Both moves are offsets from the press point. The power follows the latest position, 7 pixels
  // or 14 units, and not the sum of the moves.
  Pointer(engine::PointerEventType::Move, at - glm::vec2(0, 7));
  EXPECT_NEAR(input()->CalcShotPower(), 0.7f, 1e-4);
  Pointer(engine::PointerEventType::Up, at - glm::vec2(0, 7));
  ASSERT_EQ(powers.size(), 1u);
  EXPECT_NEAR(powers[0], 0.7f, 1e-4);
  EXPECT_EQ(gc()->currentStrokes, 1);
  EXPECT_FALSE(gc()->IsShotInputShown());  // hidden while the ball rolls
  ASSERT_TRUE(WaitStrokeEnd());
  // Dragging upwards plays nothing.
  ASSERT_TRUE(WaitAccepting());
  // The wait above matters: while the input is hidden for the rolling ball, a drag would play
  // nothing for the wrong reason.
  Pointer(engine::PointerEventType::Down, at);
  Pointer(engine::PointerEventType::Move, at + glm::vec2(0, 200));
  Pointer(engine::PointerEventType::Up, at + glm::vec2(0, 200));
  EXPECT_EQ(powers.size(), 1u);
}

TEST_F(ShotHole, BandsCountOnlyWithShotSupportAndPressesWaitForTheDragToEnd) {
  ASSERT_FALSE(gc()->thisGameShotSupport);
  gc()->OnClickPowerRangeButton(1);
  // The press is stored even though this hole has no shot support; whether the band counts is
  // decided when the power is worked out.
  EXPECT_EQ(dm()->flagPowerRange, 1);
  // The press point is set directly and the arrow drawn by hand, so the power can be checked
  // without playing a stroke.
  input()->touchDownPos = {0, 500};
  input()->DrawPowerArrow({0, 493});  // 14 units
  EXPECT_NEAR(input()->CalcShotPower(), 0.7f, 1e-4) << "a stored band is ignored without shot support";
  gc()->thisGameShotSupport = true;
  input()->DrawPowerArrow({0, 493});
  EXPECT_NEAR(input()->CalcShotPower(), 0.99715f, 1e-4);
  // The label rounds to two places, so 0.99715 reads 1.00.
  EXPECT_EQ(gc()->textShotSupportPower->text, "1.00");

  // During a drag the band, camera and change buttons do nothing.
  const glm::vec2 at{270, 600};
  Pointer(engine::PointerEventType::Down, at);
  Pointer(engine::PointerEventType::Move, at - glm::vec2(0, 20));
  ASSERT_TRUE(gc()->IsSettingPower());
  gc()->OnClickPowerRangeButton(3);
  EXPECT_EQ(dm()->flagPowerRange, 1);
  gc()->OnClickChangeCameraButton();
  EXPECT_FALSE(gc()->isCourseCamera);
  Pointer(engine::PointerEventType::Move, at + glm::vec2(0, 40));  // back above: no stroke
  Pointer(engine::PointerEventType::Up, at + glm::vec2(0, 40));
  EXPECT_EQ(gc()->currentStrokes, 0);
  // The same press that was ignored during the drag is taken now that the pointer is up.
  gc()->OnClickPowerRangeButton(3);
  EXPECT_EQ(dm()->flagPowerRange, 3);
  // The selected band button is the tall one, in front, and takes no touches.
  ASSERT_EQ(gc()->buttonsPowerRange.size(), 6u);
  engine::Button* sel = gc()->buttonsPowerRange[3].Get();
  // The last sibling is drawn last and so lies in front of the neighbouring buttons it overlaps.
  EXPECT_EQ(sel->transform()->GetSiblingIndex(), sel->transform()->parent()->childCount() - 1);
  EXPECT_FLOAT_EQ(sel->GetComponent<engine::RectTransform>()->size().y, gc()->heightPowerRangeOn);
  EXPECT_FALSE(sel->GetComponent<engine::Image>()->raycastTarget);
  EXPECT_FLOAT_EQ(gc()->buttonsPowerRange[0]->GetComponent<engine::RectTransform>()->size().y,
                  gc()->heightPowerRangeOff);
}

TEST_F(ShotHole, RotateButtonRampsToFortyDegreesPerSecondAndStopsOnRelease) {
  const float start = Yaw();
  gc()->OnPointerDownCameraRotateButton(1);
  // The condition is never true, so RunUntil simply runs out its time limit; the tests below use
  // it the same way.
  sim_->RunUntil([] { return false; }, 1.6f);
  EXPECT_LT(gc()->cameraRotateValue, 40.0f);
  sim_->RunUntil([] { return false; }, 0.1f);
  EXPECT_GE(gc()->cameraRotateValue, 40.0f);  // about 1.67 s
  float before = Yaw();
  Frame();
  // The difference is wrapped because the yaw may pass the end of its range between the two
  // frames. It is positive when the yaw falls, which is the way direction 1 turns.
  const float perFrame = engine::WrapAngle(before - Yaw());
  // At 60 frames a second the full rate of 40 degrees per second is about 0.67 degrees a frame.
  EXPECT_NEAR(perFrame, gc()->cameraRotateValue / 60.0f, 0.05f);  // turning left at the full rate
  sim_->RunUntil([] { return false; }, 0.3f);
  EXPECT_NEAR(gc()->cameraRotateValue, 40.0f, 0.5f);  // and no faster
  before = Yaw();
  gc()->OnPointerUpCameraRotateButton();
  Frame();
  EXPECT_FLOAT_EQ(Yaw(), before) << "stops in the frame of release";
  // Guards the check above, which would also pass if the camera had never turned.
  EXPECT_NE(Yaw(), start);
}

// The turn starts only above a size of one in either direction. The last case, 1.5, shows that the
// setter does work and that the smaller values are really ignored.
TEST_F(ShotHole, AnAngleOfExactlyOneDoesNotTurn) {
  for (float a : {1.0f, -1.0f, 0.5f}) {
    const float before = Yaw();
    ballCam()->SetRotateAngle(a);
    sim_->RunUntil([] { return false; }, 0.5f);
    EXPECT_FLOAT_EQ(Yaw(), before) << a;
  }
  const float before = Yaw();
  ballCam()->SetRotateAngle(1.5f);
  sim_->RunUntil([] { return false; }, 0.5f);
  EXPECT_NE(Yaw(), before);
  ballCam()->SetRotateAngle(0);
}

TEST_F(ShotHole, ObjectsBetweenCameraAndBallFadeAndComeBackWhenTheCameraTurns) {
  // A wall tagged as a course object right between the ball camera and the ball.
  engine::Camera* view = ballCam()->GetComponentInChildren<engine::Camera>();
  ASSERT_TRUE(view);
  // The line of sight starts at the camera object below the ball camera, not at the ball camera's
  // own transform, so the midpoint is taken from there.
  const glm::vec3 mid = (view->transform()->position() + ball()->transform()->position()) * 0.5f;
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->tag = "CourseObject";
  wall->transform()->SetPosition(mid);
  wall->transform()->SetLocalScale({3, 3, 0.2f});
  wall->AddComponent<engine::BoxCollider>();
  auto* r = wall->AddComponent<engine::MeshRenderer>();
  r->mesh = engine::Mesh::Primitive("cube");
  r->material().color = {0.8f, 0.3f, 0.2f, 1};
  ballCam()->listCourseObjects.emplace_back(wall);
  Frame();
  Frame();  // the collider is in the world
  // Showing everything first gives the test a known start, so an alpha of zero afterwards comes
  // from the hiding pass alone.
  ballCam()->ShowAllCourseObjects();
  ballCam()->HideCourseObjects();
  EXPECT_EQ(r->material().color.a, 0.0f);
  EXPECT_FLOAT_EQ(r->material().color.r, 0.8f) << "only the alpha changes";
  // Turning the camera a quarter round: the refresh shows it again before testing anew.
  ballCam()->SetRotateAngleAdjustment(90);
  Frame();
  EXPECT_EQ(r->material().color.a, 1.0f);
  // Turning back puts the wall in the line of sight again, and one frame is enough for it to fade.
  ballCam()->SetRotateAngleAdjustment(-90);
  Frame();
  EXPECT_EQ(r->material().color.a, 0.0f);
}

TEST_F(ShotHole, AMergedFloorPieceBetweenCameraAndBallFadesAlone) {
  // Two floor slabs, merged into one collider as hole preparation does: the one across the
  // line from the camera to the ball fades, the one beside it stays.
  engine::Camera* view = ballCam()->GetComponentInChildren<engine::Camera>();
  ASSERT_TRUE(view);
  const glm::vec3 mid = (view->transform()->position() + ball()->transform()->position()) * 0.5f;
  auto* decks = engine::GameObject::Create("Decks");
  std::vector<engine::MeshRenderer*> renderers;
  // The slabs are 3 wide and their centres 6 apart, which leaves a gap of 3 between them, so the
  // line through the first cannot touch the second.
  for (float dx : {0.0f, 6.0f}) {
    engine::GameObject* deck = engine::GameObject::Create("Deck", decks->transform());
    deck->tag = "CourseObject";
    // The tag and the list entry belong to the deck, while the layer, collider and renderer sit on
    // its child. The fade therefore has to reach the renderer below the listed object.
    engine::GameObject* body = engine::GameObject::Create("Body", deck->transform());
    body->layer = kFloorLayer;
    body->transform()->SetPosition(mid + glm::vec3(dx, 0, 0));
    body->transform()->SetLocalScale({3, 0.3f, 3});
    body->AddComponent<engine::BoxCollider>();
    auto* r = body->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::Mesh::Primitive("cube");
    renderers.push_back(r);
    ballCam()->listCourseObjects.emplace_back(deck);
  }
  // Both slabs must be merged for the test to mean anything: with one shared collider, a hit alone
  // no longer says which slab is in the way.
  ASSERT_EQ(MergeFloorColliders(*decks, engine::GameObject::Create("Holder")), 2);
  Frame();
  Frame();  // the merged collider is in the world
  ballCam()->ShowAllCourseObjects();
  ballCam()->HideCourseObjects();
  EXPECT_EQ(renderers[0]->material().color.a, 0.0f) << "the slab in the way fades";
  EXPECT_EQ(renderers[1]->material().color.a, 1.0f) << "the slab beside the line stays";
}

TEST_F(ShotHole, CourseViewHidesTheInputAndTheBallViewBringsItBack) {
  EXPECT_TRUE(gc()->IsShotInputShown());
  // The button shown is the one that leads to the other view: far while at the ball, near while
  // over the course.
  EXPECT_TRUE(gc()->objCameraFarButton->activeSelf());
  gc()->OnClickChangeCameraButton();
  EXPECT_TRUE(gc()->isCourseCamera);
  EXPECT_FALSE(gc()->IsShotInputShown());
  EXPECT_TRUE(gc()->objCameraNearButton->activeSelf());
  EXPECT_FALSE(gc()->objCameraFarButton->activeSelf());
  gc()->OnClickChangeCameraButton();
  EXPECT_FALSE(gc()->isCourseCamera);
  EXPECT_TRUE(gc()->IsShotInputShown());
  // Held rotate button: the switch waits.
  gc()->OnPointerDownCameraRotateButton(-1);
  gc()->OnClickChangeCameraButton();
  EXPECT_FALSE(gc()->isCourseCamera);
  gc()->OnPointerUpCameraRotateButton();
  // While the ball rolls, coming back from the course view does not show the input.
  ShotAt(YawToCup(), 3.0f);
  // The two presses go to the course view and back, which brought the input back above when no
  // stroke was being played.
  gc()->OnClickChangeCameraButton();
  gc()->OnClickChangeCameraButton();
  EXPECT_FALSE(gc()->IsShotInputShown());
}

TEST_F(ShotHole, FineTurnSliderTurnsByItsChangeAndReturnsToTheCentre) {
  engine::Slider* s = gc()->sliderSlightAdjustmentDirection.Get();
  ASSERT_TRUE(s);
  const float start = Yaw();
  s->SetValue(0.8f);
  // The slider rests at 0.5 and its change is the turn in degrees, so going to 0.8 turns by 0.3.
  EXPECT_NEAR(engine::WrapAngle(Yaw() - start), 0.3f, 1e-3);
  gc()->OnTouchOffSlightAdjustmentOfDirection();
  EXPECT_EQ(s->value(), 0.5f);
  EXPECT_NEAR(engine::WrapAngle(Yaw() - start), 0.3f, 1e-3) << "the reset does not turn back";
  s->SetValue(0.4f);
  // From the centre again, 0.4 is a change of -0.1, which takes the total turn from 0.3 to 0.2.
  EXPECT_NEAR(engine::WrapAngle(Yaw() - start), 0.2f, 1e-3);
  gc()->OnTouchOffSlightAdjustmentOfDirection();
  // A release with the slider already centred must not swallow the next turn.
  gc()->OnTouchOffSlightAdjustmentOfDirection();
  // A change of 0.1 brings the total back to 0.3. It would stay at 0.2 if the extra release had
  // left the next change marked as a reset.
  s->SetValue(0.6f);
  EXPECT_NEAR(engine::WrapAngle(Yaw() - start), 0.3f, 1e-3);
  // The direction text follows the camera, rounded to two places.
  EXPECT_EQ(gc()->textShotSupportDirection->text, fmt::format("{:.2f}", Yaw()));
}

}  // namespace
}  // namespace kelvo::test
