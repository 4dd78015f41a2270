// Plays the result-flow script through the game program without a window: level 1 cleared and
// read on the clear screen, next, a stroke taken back with a ticket on level 2 (the counter
// goes from 5 to 4), pause and resume; and a gold ticket held, started by the first redo of
// level 1 and then making the next redo free.
#include "../HeadlessScript.h"

namespace {

TEST(ResultScript, LevelOneClearNextAndARedoWithATicketOnLevelTwo) {
  // The script's drags are aimed for the example course, played as level 1.
  kelvo::test::PlayScriptHeadless("tests/game/play/result/level1_clear_next_redo.txt",
                                  "--level 1 --course '" + std::string(KELVO_SOURCE_DIR) +
                                      "/content/courses/example.json'",
                                  "result_script");
}

TEST(ResultScript, GoldTicketStartedByARedoThenTheNextRedoIsFree) {
  kelvo::test::PlayScriptHeadless("tests/game/play/result/level1_gold_ticket_redo.txt",
                                  "--level 1 --course '" + std::string(KELVO_SOURCE_DIR) +
                                      "/content/courses/example.json'",
                                  "gold_script", "--three-stars 0 --gold-ticket");
}

}  // namespace
