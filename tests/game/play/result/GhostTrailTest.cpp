// The game viewer's ghost trail: one ghost ball per recorded position, the templates taken in
// turn by stroke.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/data/TournamentLog.h"
#include "game/play/GameViewerController.h"

namespace kelvo {
namespace {

TEST(GhostTrail, FourStrokesWithThreeTemplatesStartOverAtTheFirstAndEmptyStrokesAddNothing) {
  engine::Engine e;
  TournamentLogData log;
  const int positions[] = {3, 0, 2, 4};  // the second stroke recorded no position
  for (int s = 0; s < 4; ++s) {
    TmShotLogData shot;
    shot.strokeNumber = s + 1;
    for (int i = 0; i < positions[s]; ++i) shot.listBallPos.push_back({float(s), 0.5f, float(i)});
    log.listShotLog.push_back(shot);
  }
  const std::vector<GameViewerController::GhostTemplate> templates = {
      {{1, 0, 0, 0.5f}, 0.4f}, {{0, 1, 0, 0.5f}, 0.4f}, {{0, 0, 1, 0.5f}, 0.4f}};
  engine::GameObject* parent = engine::GameObject::Create("Ghosts");
  EXPECT_EQ(GameViewerController::PlaceGhostTrail(log, templates, parent->transform()), 9);
  ASSERT_EQ(parent->transform()->children().size(), 9u);
  int i = 0;
  const int strokeOf[] = {0, 0, 0, 2, 2, 3, 3, 3, 3};
  for (engine::Transform* t : parent->transform()->children()) {
    const int stroke = strokeOf[i++];
    EXPECT_FLOAT_EQ(t->position().x, float(stroke));
    auto* mr = t->gameObject()->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_EQ(mr->material().color, templates[stroke % 3].color) << "stroke " << stroke + 1;
  }
  // Without templates nothing is drawn.
  EXPECT_EQ(GameViewerController::PlaceGhostTrail(log, {}, parent->transform()), 0);
}

}  // namespace
}  // namespace kelvo
