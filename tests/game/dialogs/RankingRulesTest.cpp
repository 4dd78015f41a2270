// The ranking screen's own rules: how a received list is numbered, how scores read, how a name
// is cut and when it counts as empty, and the default names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/DataManager.h"
#include "game/dialogs/CoursesDialogController.h"
#include "game/dialogs/RankingtDialogController.h"

namespace kelvo {
namespace {

// One list as the server would send it: row i gets the user id 100 + i, and playerIndex picks
// which of those ids is the player's. The ranks are the expected numbers, row by row.
struct NumberCase {
  const char* name;
  std::vector<int32_t> scores;
  int32_t userRank;
  int playerIndex;  // -1: the player is not in the list
  std::vector<int32_t> ranks;
};

class RankNumbering : public ::testing::TestWithParam<NumberCase> {};

// With the player in the list and a rank above zero, the player's tie group gets userRank and the
// other rows count from there by position. In the first case the 80s start at row 3 and get 10, so
// row 0 gets 10 - 3 = 7, row 2 gets 9 and row 5 gets 12. Equal scores share the rank of their
// first row.
TEST_P(RankNumbering, CompetitionRanksAnchoredAtThePlayer) {
  const NumberCase& c = GetParam();
  std::vector<RankRowData> rows;
  for (size_t i = 0; i < c.scores.size(); ++i) rows.push_back({0, std::to_string(100 + i), c.scores[i], "n"});
  // Row ids start at 100 and the lists are short, so "999" matches no row.
  const std::string me = c.playerIndex >= 0 ? std::to_string(100 + c.playerIndex) : "999";
  RankingtDialogController::NumberRanks(rows, c.userRank, me);
  std::vector<int32_t> got;
  for (const auto& r : rows) got.push_back(r.rank);
  EXPECT_EQ(got, c.ranks);
}

// Without the player in the list, the first row gets userRank + 1: 20 gives 21, 0 gives 1 and -1
// gives 0. A userRank of 0 also counts from 1 when the player is in the list. Being the first or
// second of a tie must not change the result.
INSTANTIATE_TEST_SUITE_P(
    Lists, RankNumbering,
    ::testing::Values(NumberCase{"AroundThePlayer", {100, 100, 90, 80, 80, 70}, 10, 3, {7, 7, 9, 10, 10, 12}},
                      NumberCase{"PlayerOnTheFirstOfTwoTies", {100, 100, 90, 80, 80, 70}, 10, 4, {7, 7, 9, 10, 10, 12}},
                      NumberCase{"Top100WithThePlayer", {50, 50, 40, 30}, 0, 2, {1, 1, 3, 4}},
                      NumberCase{"TiesFromZero", {50, 50, 40}, 0, -1, {1, 1, 3}},
                      NumberCase{"TiesFromMinusOne", {50, 50, 40}, -1, -1, {0, 0, 2}},
                      NumberCase{"RankedButNotInTheList", {50, 40}, 20, -1, {21, 22}},
                      NumberCase{"PlayerFirst", {90, 80, 80, 70}, 1, 0, {1, 2, 2, 4}},
                      NumberCase{"Empty", {}, 5, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The divisor is 10000 for level scores and 1000 for course scores. The remainder is written
// without leading zeros: 1230045 is 123 and 45, so "123.45". Only a score of 0 is written with its
// full row of zeros.
TEST(RankingTexts, ScoresReadAsQuotientDotRemainder) {
  struct Case {
    int32_t score;
    bool course;
    const char* text;
  };
  for (const Case& c : {Case{0, false, "0.0000"}, Case{0, true, "0.000"}, Case{1230045, false, "123.45"},
                        Case{1230, true, "1.230"}, Case{45900, true, "45.900"}, Case{30 * 10000 + 9990, false, "30.9990"},
                        Case{2005, true, "2.5"}})
    EXPECT_EQ(RankingtDialogController::ScoreText(c.score, c.course), c.text) << c.score;
  // The course dialog's total always has three decimals.
  EXPECT_EQ(CoursesDialogController::TotalScoreText(45 * 1000 + 900), "45.900");
  // The same 2005 reads "2.5" in the ranking list, so the two functions can't replace each other.
  EXPECT_EQ(CoursesDialogController::TotalScoreText(2005), "2.005");
  EXPECT_EQ(CoursesDialogController::TotalScoreText(0), "0.000");
}

TEST(RankingTexts, NamesAreCutToSixteenUtf16UnitsAndBlankNamesAreEmpty) {
  struct Case {
    std::string in;
    std::string cut;
  };
  const std::string twenty = "abcdefghijklmnopqrst";
  for (const Case& c : {Case{twenty, "abcdefghijklmnop"}, Case{"short", "short"},
                        // Sixteen Japanese characters are sixteen units.
                        Case{"あいうえおかきくけこさしすせそたち", "あいうえおかきくけこさしすせそた"},
                        // An emoji is two units: the 16th unit would split it, so it goes.
                        Case{"abcdefghijklmno\U0001F600", "abcdefghijklmno"},
                        Case{"abcdefghijklmn\U0001F600x", "abcdefghijklmn\U0001F600"}})
    EXPECT_EQ(RankingtDialogController::CutToUtf16Units(c.in, 16), c.cut) << c.in;
  // Blank covers more than ASCII: the no-break space and the full-width space take two and three
  // bytes in UTF-8, so a test of single bytes would miss them.
  for (const char* blank : {"", " ", "   \t ", "\xE3\x80\x80", " \xC2\xA0 "})
    EXPECT_TRUE(RankingtDialogController::IsBlank(blank)) << blank;
  for (const char* name : {" a ", "名", "x"}) EXPECT_FALSE(RankingtDialogController::IsBlank(name)) << name;
}

// 46656 is 36 * 36 * 36, hence the 1 in the fourth digit from the right. The last id, 36^6 - 1, is
// the largest that six digits hold.
TEST(RankingTexts, DefaultNamesAreUserAndSixBase36Digits) {
  struct Case {
    int64_t id;
    const char* name;
  };
  for (const Case& c : {Case{1, "User-000001"}, Case{46656, "User-001000"}, Case{35, "User-00000Z"},
                        Case{36LL * 36 * 36 * 36 * 36 * 36 - 1, "User-ZZZZZZ"}})
    EXPECT_EQ(DataManager::DummyUserName(c.id), c.name) << c.id;
  EXPECT_EQ(RankingtDialogController::NameOrDefault("", "46656"), "User-001000");
  EXPECT_EQ(RankingtDialogController::NameOrDefault("Kel", "46656"), "Kel");
}

// The share is taken of three stars per level: 9 of 9 * 3 = 27 is 33.3%. A full share drops its
// decimal.
TEST(CoursesTexts, StarsReadWithTheirShare) {
  EXPECT_EQ(CoursesDialogController::StarsText(27, 9), "27 (100%)");
  EXPECT_EQ(CoursesDialogController::StarsText(9, 9), "9 (33.3%)");
  EXPECT_EQ(CoursesDialogController::StarsText(0, 9), "0 (0.0%)");
}

}  // namespace
}  // namespace kelvo
