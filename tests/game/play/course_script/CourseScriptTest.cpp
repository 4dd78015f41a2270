// Plays course 1 from the title through the game program without a window: the course select
// dialog, the nine holes with their shipped proofs, the title after hole 9 and the course card
// with all the stars and strokes.
#include "../HeadlessScript.h"

namespace {

TEST(CourseScript, CourseOneFromTheTitleThroughAllNineHoles) {
  kelvo::test::PlayScriptHeadless("tests/game/play/course_script/course1_all_holes.txt", "", "course_script");
}

}  // namespace
