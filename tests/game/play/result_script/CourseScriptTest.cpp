// Plays course 1 from the title through the game program without a window: the course select
// dialog, the nine holes with their shipped proofs, the title after hole 9 and the course card
// with all the stars and strokes.
#include "../HeadlessScript.h"

namespace {

// Waits for the course proofs to hole out through the game in course mode (today they are
// proven on the hole alone, where the ball's first frames run differently); the script itself
// plays up to the first proof: `kelvoshot --headless --script <this script>`.
TEST(CourseScript, DISABLED_CourseOneFromTheTitleThroughAllNineHoles) {
  kelvo::test::PlayScriptHeadless("tests/game/play/course_script/course1_all_holes.txt", "", "course_script");
}

}  // namespace
