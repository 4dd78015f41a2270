#pragma once
// The frame every dialog scene starts from: a canvas fitted to the screen and its safe area,
// the dialog controller with its input receiver, the dimmed background and the panel that
// pops up, with a title band and a round close button. Colours and sizes come from the theme.
//
//   DialogFrameParts f;
//   auto* dlg = MakeDialogFrame<MyDialogController>("MyDialog", {960, 1400}, "MyDialog_Title", &f);
//   f.close->onClick = [dlg] { dlg->OnClickClose(); };
//   ... build the content under f.panel ...
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameServices.h"

namespace kelvo {

class DialogBaseController;
class UiButton;
class UiText;

struct DialogFrameParts {
  engine::GameObject* root = nullptr;   // the canvas object (holds the controller)
  engine::GameObject* safe = nullptr;   // the safe area; put full-screen parts of the dialog here
  engine::GameObject* panel = nullptr;  // the panel that pops up ("<dialog>/Panel", kept in the safe area)
  UiText* title = nullptr;
  UiButton* close = nullptr;
};

// Builds the frame on a new root canvas `name` for the controller `dlg` already on it.
// `offset` moves the panel from the middle of the safe area.
DialogFrameParts BuildDialogFrame(engine::Canvas* canvas, DialogBaseController* dlg, glm::vec2 panelSize,
                                  const std::string& titleKey, glm::vec2 offset = {0, 0});
engine::Canvas* MakeDialogCanvas(const std::string& name);

template <class Dialog>
Dialog* MakeDialogFrame(const std::string& name, glm::vec2 panelSize, const std::string& titleKey,
                        DialogFrameParts* parts, glm::vec2 offset = {0, 0}) {
  engine::Canvas* canvas = MakeDialogCanvas(name);
  auto* dlg = canvas->gameObject()->AddComponent<Dialog>();
  // A dialog that uses the game's services gets those running now, when it is opened.
  if constexpr (requires { dlg->services = GameServices::Running(); }) dlg->services = GameServices::Running();
  *parts = BuildDialogFrame(canvas, dlg, panelSize, titleKey, offset);
  return dlg;
}

// An inner panel of a dialog (a confirm or choice panel): a dim over the dialog that takes the
// touches behind it and a rounded panel in the middle, inactive until opened.
struct InnerPanelParts {
  engine::GameObject* group = nullptr;  // the object faded in and out (has a UiGroup)
  engine::GameObject* panel = nullptr;  // the panel scaled in and out
  engine::GameObject* buttons = nullptr;  // a stretched child of the panel for its buttons (has a UiGroup)
};
InnerPanelParts MakeInnerPanel(engine::GameObject* parent, const std::string& name, glm::vec2 size);

}  // namespace kelvo
