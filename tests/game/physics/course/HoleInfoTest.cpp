// HoleInfo of a course scene and the hole-number sign, over the shipped templates.
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Folders.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/HoleInfo.h"
#include "game/physics/HoleNumber.h"
#include "game/physics/obstacles/Obstacles.h"
#include "game/scenes/RegisterComponents.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

using engine::GameObject;

// Redirects the process-wide content folder to the source tree for one test and restores it,
// clearing the prefab cache each time so that no template crosses over between the two folders.
class HoleInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllComponents();
    saved_ = engine::Folders::Get().content;
    engine::Folders::Get().content = KELVO_SOURCE_DIR "/content";
    engine::Prefabs::ClearCache();
  }
  void TearDown() override {
    engine::Folders::Get().content = saved_;
    engine::Prefabs::ClearCache();
  }
  engine::Engine engine_;
  std::filesystem::path saved_;
};

TEST_F(HoleInfoTest, CollectsItsCourseObjectsShowsThePoleAndStopsMovers) {
  GameObject* hole = GameObject::Create("Hole3");
  for (const char* t : {"FloorFlat", "Wall", "Roto1", "AutoDoor", "Cup"})
    ASSERT_NE(engine::Prefabs::Instantiate(std::string(kCoursePrefabPath) + t, hole->transform()), nullptr) << t;
  auto* info = hole->AddComponent<HoleInfo>();
  // Linked by hand, before the first step gives the component its first frame.
  info->objPole = hole->transform()->Find("Cup/Pole")->gameObject();
  engine_.Step(1.0f / 60.0f);

  std::vector<std::string> names;
  for (GameObject* g : info->GetCouseObjectList()) names.push_back(g->name);
  // Compared as a whole list, so the order counts as well: the objects come in the order they were
  // placed, with the floor and the cup left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Wall", "Roto1", "AutoDoor"}));

  info->SetPoleOnOff(false);
  EXPECT_FALSE(info->objPole->activeSelf());
  info->SetPoleOnOff(true);
  EXPECT_TRUE(info->objPole->activeSelf());

  auto rotos = hole->GetComponentsInChildren<RotoSegment>(true);
  auto doors = hole->GetComponentsInChildren<AutoDoor>(true);
  // Without these two checks the loops over the movers below would pass on empty lists.
  ASSERT_FALSE(rotos.empty());
  ASSERT_FALSE(doors.empty());
  GameObject* roto = hole->transform()->Find("Roto1")->gameObject();
  // Taken right before the stop, with no frame in between, so a turn during the following 30
  // frames (half a second) would show up as a difference.
  const glm::quat before = roto->transform()->localRotation();
  info->StopAutoMovingObject();
  for (auto* r : rotos) EXPECT_FALSE(r->enabled());
  for (auto* d : doors) EXPECT_FALSE(d->enabled());
  engine_.RunFrames(30, 1.0f / 60.0f);
  EXPECT_EQ(roto->transform()->localRotation(), before) << "a stopped segment does not turn";
}

TEST_F(HoleInfoTest, TheSignNeedsExactlyTwoFaces) {
  // No frame is run before the faces are counted, so they have to be linked by the time
  // Instantiate returns.
  GameObject* sign = engine::Prefabs::Instantiate("CoursePrefabs/HoleNumberSign");
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->tag, "HoleNumber");
  auto* hn = sign->GetComponent<HoleNumber>();
  ASSERT_EQ(hn->textHoleNumbers.size(), 2u);
  hn->SetHoleNumberText("7");
  for (auto& f : hn->textHoleNumbers) EXPECT_EQ(f->text, "7");

  // A sign with one face still sets what it has (and reports the fault at start).
  GameObject* bad = GameObject::Create("BadSign");
  auto* one = bad->AddComponent<HoleNumber>();
  one->textHoleNumbers.emplace_back(GameObject::Create("Face", bad->transform())->AddComponent<HoleNumberFace>());
  // Lets the component start with its single face; setting the text must still work after that.
  engine_.Step(1.0f / 60.0f);
  one->SetHoleNumberText("8");
  EXPECT_EQ(one->textHoleNumbers[0]->text, "8");
}

}  // namespace
}  // namespace kelvo
