// The tournament record's rules and the reading of the tournament replies.
#include <gtest/gtest.h>

#include "game/data/DataManager.h"
#include "game/data/TournamentRules.h"

namespace kelvo::tournament {
namespace {

// The single-digit hour matters: 9:08:07 becomes the number 90807, five digits without a leading
// zero.
const engine::DateTime kNow = engine::DateTime::FromParts(2026, 12, 24, 9, 8, 7);

TEST(TournamentRecord, EnteringKeepsTheOldTournamentAsThePreviousOneAndStartsUncleared) {
  TournamentPlayerData r;
  r.keyTournamentNumber = 6;
  r.tournamentNumber = 16;
  r.bestStrokes = 3;
  r.cntReset = 2;
  r.currentTotalStrokes = 40;
  r.flagSendOK = false;
  EXPECT_TRUE(Enter(r, 7, 17, 10, kNow));
  EXPECT_EQ(r.prevKeyTournamentNumber, 6);
  EXPECT_EQ(r.prevTournamentNumber, 16);
  EXPECT_EQ(r.keyTournamentNumber, 7);
  EXPECT_EQ(r.tournamentNumber, 17);
  EXPECT_EQ(r.entryYYYYMMDD, 20261224);
  EXPECT_EQ(r.entryHHMMSS, 90807);
  // Eleven is the game-over count of 10 plus one. It marks a record as not cleared, since a clear
  // can take up to 10 strokes.
  EXPECT_EQ(r.bestStrokes, 11);
  // One sum covers six counters. As none of them goes below zero, it is zero just when each of
  // them is.
  EXPECT_EQ(r.cntReset + r.currentTotalStrokes + r.cntStartGame + r.cntRedo + r.bestTotaltrokes + r.ballID, 0);
  EXPECT_TRUE(r.flagSendOK);
  // The same tournament again changes nothing.
  r.currentTotalStrokes = 5;
  EXPECT_FALSE(Enter(r, 7, 17, 10, kNow));
  EXPECT_EQ(r.currentTotalStrokes, 5);
  // A second shift would have put 7 here and lost tournament 6.
  EXPECT_EQ(r.prevKeyTournamentNumber, 6);
}

TEST(TournamentRecord, OnlyTheFirstClearCountsAndAResetMakesTheNextClearAFirstOneAgain) {
  TournamentPlayerData r;
  // Entering sets the best to 11, so the first step's 10 strokes can beat it.
  Enter(r, 1, 1, 10, kNow);
  struct Step {
    int strokes, total;
    bool newBest, firstClear;
    int best;
  };
  const Step steps[] = {
      {10, 10, true, true, 10},  // a best equal to the game-over strokes is still a clear
      {6, 16, true, false, 6},   // a second, better best is not a first clear
      {6, 22, false, false, 6},  // the same count is no new best
      {8, 30, false, false, 6},
  };
  for (const Step& s : steps) {
    // The running total is set before the call because RecordClear takes it from the record, not
    // as an argument.
    r.currentTotalStrokes = s.total;
    const ClearResult c = RecordClear(r, s.strokes, 10, 4);
    EXPECT_EQ(c.newBest, s.newBest) << s.strokes;
    EXPECT_EQ(c.firstClear, s.firstClear) << s.strokes;
    EXPECT_EQ(r.bestStrokes, s.best) << s.strokes;
  }
  // The total belongs to the best round: 16 came with the 6-stroke clear, and the later totals 22
  // and 30 did not replace it.
  EXPECT_EQ(r.bestTotaltrokes, 16);
  EXPECT_EQ(r.ballID, 4);
  ApplyReset(r, 1, 10);
  // The best is back at 10 + 1, the uncleared mark, which is why the 9 strokes below count as a
  // first clear although the record was cleared before.
  EXPECT_EQ(r.bestStrokes, 11);
  EXPECT_EQ(r.cntReset, 1);
  EXPECT_EQ(r.currentTotalStrokes, 0);
  EXPECT_EQ(r.entryYYYYMMDD, 0);
  EXPECT_TRUE(r.flagSendOK);
  EXPECT_TRUE(RecordClear(r, 9, 10, 1).firstClear);
}

TEST(TournamentRecord, AResetIsOfferedForABestBelowGameOverWhileResetsAreLeft) {
  struct Case {
    int key, best, cntReset;
    bool allowed;
  } cases[] = {
      {5, 4, 0, true},
      {5, 10, 0, false},  // a best equal to the game-over strokes does not allow a reset
      {5, 11, 0, false},  // not cleared
      {5, 4, 3, false},   // resets used up
      {4, 4, 0, false},   // another tournament's record
  };
  for (const Case& c : cases) {
    TournamentPlayerData r;
    r.keyTournamentNumber = c.key;
    r.bestStrokes = c.best;
    r.cntReset = c.cntReset;
    // The arguments after the record are the current key 5, the game-over strokes 10 and the reset
    // limit 3. The first case passes all three tests: key 5 matches, 4 is below 10 and 0 is below
    // 3.
    EXPECT_EQ(ResetAllowed(r, 5, 10, 3), c.allowed) << c.key << " " << c.best << " " << c.cntReset;
  }
}

TEST(TournamentRecord, ThePreviousTournamentAndItsMissingResult) {
  TournamentPlayerData r;
  r.keyTournamentNumber = 20;
  r.tournamentNumber = 120;
  r.prevKeyTournamentNumber = 19;
  r.prevTournamentNumber = 119;
  // Which pair is returned depends on whether the given key equals the record's own key 20. If it
  // does, the prev fields answer; if not, the record's current fields do.
  EXPECT_EQ(PreviousKey(r, 20), 19);  // playing the current one: the one before
  EXPECT_EQ(PreviousNumber(r, 20), 119);
  EXPECT_EQ(PreviousKey(r, 21), 20);  // not entered yet: the last one played
  EXPECT_EQ(PreviousNumber(r, 21), 120);
  EXPECT_EQ(PrevResultMissingKey(21, 0), "Msg_CurrentlyAggregating");
  // The keys 11 and 10 pin the edge: ten behind 21 still counts as aggregating, eleven behind
  // counts as erased. Zero is a case of its own, as by distance it would be erased too.
  EXPECT_EQ(PrevResultMissingKey(21, 11), "Msg_CurrentlyAggregating");
  EXPECT_EQ(PrevResultMissingKey(21, 10), "Msg_ResultErased");
}

TEST(TournamentReplies, TheInformationRowHasExactlyEightColumns) {
  const auto row = ParseInfoRow("12,12,LINE,3,10,3,2,3600");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->keyno, 12);
  // The number stays text even when it reads as one, unlike the key beside it.
  EXPECT_EQ(row->number, "12");
  EXPECT_EQ(row->holeData, "LINE");
  EXPECT_EQ(row->worldIndex, 3);
  EXPECT_EQ(row->gameOverStrk, 10);
  EXPECT_EQ(row->resetTicketNum, 3);
  EXPECT_EQ(row->resetLimitTimes, 2);
  EXPECT_EQ(row->dateDiff, 3600);
  EXPECT_TRUE(ParseInfoRow("12,12,,3,10,3,2,-50"));  // not started: no hole data
  // The bad rows are, in turn, one column short, one column too long, a key that is no number,
  // game-over strokes that are no number, and an empty reply.
  for (const char* bad : {"12,12,LINE,3,10,3,2", "12,12,LINE,3,10,3,2,3600,9", "x,12,LINE,3,10,3,2,3600",
                          "12,12,LINE,3,ten,3,2,3600", ""})
    EXPECT_FALSE(ParseInfoRow(bad)) << bad;
}

TEST(TournamentReplies, GiftRowsOfAnotherShapeAreLeftOut) {
  // A bad row is skipped without failing the list. The rows with three columns, a non-numeric key
  // and five columns go, so key 8 moves up to index 1.
  const auto gifts = ParseGiftRows({"3,3,1,10", "4,4,2", "x,5,1,2", "7,7,12,1,9", "8,8,20,1"});
  ASSERT_EQ(gifts.size(), 2u);
  EXPECT_EQ(gifts[0].keyno, 3);
  EXPECT_EQ(gifts[0].place, 1);
  EXPECT_EQ(gifts[0].tickets, 10);
  EXPECT_EQ(gifts[1].keyno, 8);
}

TEST(TournamentReplies, ScoresShowStrokesAndTotal) {
  // A score packs strokes times 100000 plus the total: 300012 splits into 3 and 12, and 1000000
  // into 10 and 0.
  EXPECT_EQ(ScoreText(300012), "3 (12)");
  EXPECT_EQ(ScoreText(1000000), "10 (0)");
  EXPECT_EQ(Thousands(0), "0");
  EXPECT_EQ(Thousands(1234567), "1,234,567");
  EXPECT_EQ(Thousands(999), "999");
}

TEST(TournamentReplies, ThePreviousResultGetsSeparatorsWhereRanksJump) {
  // The lists run in parallel by index: ids, packed scores, names, ranks and points, then the flag
  // for a previous result and the player's own id. Points is one entry shorter than the others on
  // purpose.
  const auto rows = BuildRankRows({11, 12, 13, 14, 15}, {200003, 300004, 300009, 600020, 700001},
                                  {"a", "b", "c", "", "e"}, {1, 2, 3, 57, 58}, {100, 80, 60, 10}, true, 14);
  // Separators and ranks are flattened into one list so that a single comparison checks both order
  // and position.
  std::vector<std::string> shown;
  for (const RankRow& r : rows) shown.push_back(r.separator ? "..." : std::to_string(r.rank));
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "...", "57", "58", "..."}));
  // A separator takes up an index of its own. The one before rank 57 sits at 3, so the player with
  // id 14 is at 4.
  EXPECT_TRUE(rows[4].own);
  EXPECT_EQ(rows[4].points, 10);
  EXPECT_EQ(rows[5].points, 0);  // no points listed for it
  EXPECT_EQ(rows[4].strokes, 6);
  EXPECT_EQ(rows[4].total, 20);
  // Tied players share a rank: no rows are left out between them, so no separator, while a gap
  // after a tie still gets one.
  struct Ties {
    std::vector<int32_t> ranks;
    std::vector<std::string> shown;
  };
  // Two players tied at 1 fill places 1 and 2, so rank 3 follows without a gap while 40 does not.
  // The last case starts at rank 2, so the separator comes first.
  for (const Ties& c : std::vector<Ties>{{{1, 1}, {"1", "1"}},
                                         {{1, 1, 3}, {"1", "1", "3"}},
                                         {{1, 1, 40}, {"1", "1", "...", "40", "..."}},
                                         {{2, 2}, {"...", "2", "2"}}}) {
    std::vector<int32_t> ids(c.ranks.size(), 1);
    // The rows share one score, so the separators can come from nothing but the ranks.
    std::vector<int32_t> scores(c.ranks.size(), 300003);
    std::vector<std::string> got;
    for (const RankRow& r : BuildRankRows(ids, scores, {}, c.ranks, {}, true, 0))
      got.push_back(r.separator ? "..." : std::to_string(r.rank));
    EXPECT_EQ(got, c.shown) << ::testing::PrintToString(c.ranks);
  }
  // The current ranking numbers the rows itself and never separates.
  const auto current = BuildRankRows({11, 12}, {200003, 300004}, {"a", "b"}, {5, 9}, {}, false, 0);
  ASSERT_EQ(current.size(), 2u);
  // The passed ranks 5 and 9 are ignored: the second row gets 2 from its position.
  EXPECT_EQ(current[1].rank, 2);
  EXPECT_EQ(current[1].points, 0);
}

TEST(TournamentReplies, TheSeasonRankingAppendsThePlayersOwnRow) {
  // The last list is the player's own row: an empty name, 40 points, and the medal counts 0, 0 and
  // 1. It must have six columns to be used. The id 12345 belongs to the player and the function
  // supplies default names.
  const auto rows = BuildPointRankRows({11, 12}, {1, 2}, {300, 100}, {"a", ""}, {"1,0,2", "0,0"}, {",40,0,0,1,77"},
                                       12345, &DataManager::DummyUserName);
  ASSERT_EQ(rows.size(), 4u);
  // An empty name in a listed row is filled by calling the given function with that row's id.
  EXPECT_EQ(rows[1].name, DataManager::DummyUserName(12));
  EXPECT_TRUE(rows[0].hasMedalCounts);
  EXPECT_FALSE(rows[1].hasMedalCounts);  // two parts: counts are not read
  EXPECT_TRUE(rows[2].separator);
  EXPECT_EQ(rows[3].name, "User-0009IX");  // the own row without a name: the player's default name
  EXPECT_EQ(rows[3].points, 40);
  EXPECT_EQ(rows[3].rank, 0);
  EXPECT_TRUE(rows[3].own);
  EXPECT_EQ(MedalText(rows[0], 0), "1");
  EXPECT_EQ(MedalText(rows[0], 1), "0");  // a row with medals shows its zeros
  // A row whose medal counts were not read shows nothing, which sets it apart from a row with real
  // zeros.
  EXPECT_EQ(MedalText(rows[1], 0), "");
  EXPECT_EQ(MedalText(rows[3], 2), "1");
  EXPECT_EQ(MedalText(rows[3], 0), "0");
  // Without a six-column own row nothing is appended.
  EXPECT_EQ(BuildPointRankRows({11}, {1}, {3}, {"a"}, {"1,0,0"}, {"a,1,2"}, 5, nullptr).size(), 1u);
}

TEST(TournamentCountdowns, EndAndStartTexts) {
  struct Case {
    double seconds;
    const char* key;
    // Minus one marks a part that the text does not show.
    int hours, minutes;
  } ends[] = {
      {3 * 86400 + 2 * 3600 + 5 * 60, "EndsInHM", 2, 5},  // whole days are dropped
      {3601, "EndsInHM", 1, 0},
      {3600, "EndsInM", -1, 60},
      {59, "EndsSoon", -1, -1},
      {0.5, "EndsSoon", -1, -1},
      {-1, "Ended", -1, -1},
  };
  for (const Case& c : ends) {
    // The hour form needs more than 3600 seconds. At exactly 3600 the text still counts 60
    // minutes, and one second more turns it into 1 hour 0 minutes.
    const CountdownText t = EndCountdown(c.seconds);
    EXPECT_EQ(t.key, c.key) << c.seconds;
    EXPECT_EQ(t.hours, c.hours) << c.seconds;
    EXPECT_EQ(t.minutes, c.minutes) << c.seconds;
    // The key is a character pointer, so without the std::string the comparison would be between
    // addresses.
    EXPECT_EQ(t.ended, std::string(c.key) == "Ended");
  }
  // The second argument is how far past the start the text may go before a reload is asked for: at
  // -4 it still says soon, at -6 it wants the reload.
  EXPECT_EQ(StartCountdown(119, -5).key, "StartsSoon");
  EXPECT_EQ(StartCountdown(-4, -5).key, "StartsSoon");
  EXPECT_TRUE(StartCountdown(-6, -5).reload);
  EXPECT_EQ(StartCountdown(600, -5).key, "StartsInM");
  EXPECT_EQ(StartCountdown(600, -5).minutes, 10);
  EXPECT_EQ(StartCountdown(7300, -5).key, "StartsInHM");
}

TEST(TournamentBalls, ThumbnailSizesAndTheBallAHoleStartsWith) {
  // The size is 132 divided by the columns of the grid: one for a single ball, two up to 4, three
  // up to 9 and four up to 12. Each step is tested on both sides, and 0 and 13 give no size.
  const std::pair<size_t, int> sizes[] = {{0, 0}, {1, 132}, {2, 66}, {4, 66}, {5, 44}, {9, 44},
                                          {10, 33}, {12, 33}, {13, 0}};
  for (auto [n, size] : sizes) EXPECT_EQ(BallThumbCellSize(n), size) << n;
  // An empty list means no restriction, so the selected ball 7 stays even though the last argument
  // is false.
  EXPECT_EQ(BallForTournament({}, 7, false), 7);
  EXPECT_EQ(BallForTournament({1, 5, 12}, 5, true), 5);
  // Ball 7 is not in the list, so the first allowed one takes its place.
  EXPECT_EQ(BallForTournament({1, 5, 12}, 7, true), 1);
  EXPECT_EQ(BallForTournament({5, 12}, 7, true), 5);
  EXPECT_EQ(BallForTournament({5, 12}, 7, false), 1);  // the first allowed ball is not owned
  // A space before a number is accepted, and an entry that is no number is dropped, not read as
  // zero.
  EXPECT_EQ(ParseIntList("1, 5,x,12"), (std::vector<int32_t>{1, 5, 12}));
  EXPECT_TRUE(ParseIntList("").empty());
}

TEST(TournamentReplies, PastTournamentRows) {
  const auto hole = ParsePastHoleRow("31,3,LINE,7");
  ASSERT_TRUE(hole);
  EXPECT_EQ(hole->number, 3);
  EXPECT_EQ(hole->holeData, "LINE");
  EXPECT_EQ(hole->worldIndex, 7);
  // Blank hole data is refused here, while ParseInfoRow accepts it for a tournament that has not
  // started.
  for (const char* bad : {"31,3,LINE", "31,x,LINE,7", "31,3,,7"}) EXPECT_FALSE(ParsePastHoleRow(bad)) << bad;
  // Just the first column has to be a number; what follows it is not examined.
  EXPECT_EQ(FirstColumnInt("42,whatever"), 42);
  EXPECT_FALSE(FirstColumnInt("x,1"));
}

}  // namespace
}  // namespace kelvo::tournament
