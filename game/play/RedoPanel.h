#pragma once
// Builds the redo panel shown in play (the button, the ticket counter, the free-redo and
// gold-ticket marks with the gold ticket's remaining time) and its two dialogs (confirm a paid
// redo with "don't ask again"; start the gold ticket or pay one ticket instead), and wires them
// to the controller.
namespace engine {
class Transform;
}

namespace kelvo {

class GameController;
class TextLabel;

// `root` is the game screen's safe area. Returns the label of the confirm dialog that shows the
// ticket count before and after (the clear screen keeps it current).
TextLabel* BuildRedoPanel(GameController* gc, engine::Transform* root);

}  // namespace kelvo
