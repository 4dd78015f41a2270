#pragma once
// One call that registers every component type templates and scenes stored as data may
// name. Programs call it once before loading content.
namespace kelvo {

void RegisterAllComponents();

}  // namespace kelvo
