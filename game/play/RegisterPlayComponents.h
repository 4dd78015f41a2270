#pragma once
namespace kelvo {
// Registers the hole-play component types that templates may name: "GameCamera" (fields
// "sensitivity", "isCourseCamera"), "TextLabel" ("text") and "TreasureBoxScript" ("objTop",
// "psStarBall", "riseDistance").
void RegisterPlayComponents();
}  // namespace kelvo
