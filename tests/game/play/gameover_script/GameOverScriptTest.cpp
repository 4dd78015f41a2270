// Plays the game-over script through the game program without a window: level 1 to its
// stroke limit, retry from the game-over screen, quit from the pause screen to the title, all
// by touches on the buttons.
#include "../HeadlessScript.h"

namespace {

TEST(GameOverScript, RetryFromGameOverThenQuitFromPause) {
  kelvo::test::PlayScriptHeadless("tests/game/play/gameover_script/level1_gameover_retry_quit.txt", "--level 1",
                                  "gameover_script");
}

}  // namespace
