#pragma once
namespace kelvo {
// Registers the hole-play component types that templates may name: "GameCamera" (fields
// "sensitivity", "isCourseCamera") and "TextLabel" ("text").
void RegisterPlayComponents();
}  // namespace kelvo
