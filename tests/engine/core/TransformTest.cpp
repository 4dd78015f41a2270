/*
 * Checks the angle conventions of the quaternion helpers and the way Transform combines position,
 * rotation and scale through a parent, comparing vectors with a small tolerance.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectVec(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, EulerConventionAndRoundTrip) {
  // Positive yaw turns +Z toward +X.
  ExpectVec(QuatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  // Positive pitch turns +Z toward -Y (nose down), as in the content's authoring tool.
  ExpectVec(QuatFromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
  // The same three angles must come back, not just an equal rotation, so results are expected in
  // the range from 0 to 360; below, -90 returns as 270.
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 181, 5), glm::vec3(0, 270, 0),
                      glm::vec3(45, 0, 300)}) {
    ExpectVec(EulerFromQuat(QuatFromEuler(e)), e, 1e-2f);
  }
  ExpectVec(EulerFromQuat(QuatFromEuler({0, -90, 0})), {0, 270, 0}, 1e-3f);
}

TEST(TransformTest, HierarchyKeepsWorldPoseWhenReparenting) {
  Engine e;
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  a->transform()->SetPosition({1, 2, 3});
  a->transform()->SetEulerAngles({0, 90, 0});
  a->transform()->SetLocalScale({2, 2, 2});
  b->transform()->SetPosition({5, 0, 0});
  b->transform()->SetParent(a->transform());
  ExpectVec(b->transform()->position(), {5, 0, 0});
  // World scale 1 under a parent of scale 2 gives a local scale of 0.5.
  ExpectVec(b->transform()->localScale(), {0.5f, 0.5f, 0.5f});
  a->transform()->SetPosition({0, 0, 0});
  // b lay at (5,0,0) - (1,2,3) = (4,-2,-3) from a, and keeps that offset when a moves to the
  // origin.
  ExpectVec(b->transform()->position(), {4, -2, -3});
  // Scale comes first, giving (0,0,2), and the yaw of 90 then turns it to (2,0,0).
  ExpectVec(a->transform()->TransformPoint({0, 0, 1}), {2, 0, 0});
  ExpectVec(a->transform()->InverseTransformPoint({2, 0, 0}), {0, 0, 1});
  EXPECT_EQ(a->transform()->Find("b"), b->transform());
}

}  // namespace
