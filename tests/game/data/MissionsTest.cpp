// The day's missions: catalogue lines, day-slot keys, the choice of up to three missions and
// its memory over the day, the follow-up requests, the button text; and the login-bonus days.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include <fmt/format.h>

#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "game/data/DataManager.h"
#include "game/net/WebRequestData.h"

namespace kelvo {
namespace {

using engine::DateTime;

std::string Line(int mid, int week, int lv, int strks, int ball, int reward) {
  return fmt::format("{},{},{},{},{},{}", mid, week, lv, strks, ball, reward);
}

// A data manager without storage whose catalogue requests queue up until the test answers.
class MissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Clock::SetTestNow(DateTime::FromParts(2026, 12, 20, 9, 0, 0));  // a Sunday, day 354
    engine::Random::Seed(7);
    dm.playerData.listOpenFlagAndStars.assign(1000, -2);
    dm.playerData.listBalls.assign(40, false);
    dm.playerData.listBalls[0] = true;
    dm.missionListRequest = [this](int32_t week, int32_t opnum, std::function<void(const WebRequestData*)> cb) {
      requests.push_back({week, opnum});
      pending.push_back(std::move(cb));
    };
  }
  void TearDown() override {
    engine::Clock::ClearTest();
    engine::Random::Reseed();
  }
  void ThreeStars(int from, int to) {
    for (int lv = from; lv <= to; ++lv) dm.playerData.listOpenFlagAndStars[lv - 1] = 3;
  }
  // Answers the oldest request with these lines (errcd 0), or with no reply at all.
  void Answer(std::vector<std::string> lines, int errcd = 0) {
    ASSERT_FALSE(pending.empty());
    auto cb = std::move(pending.front());
    pending.pop_front();
    WebRequestData r;
    r.errcd = errcd;
    r.resultcsv = std::move(lines);
    cb(&r);
  }
  void NoReply() {
    ASSERT_FALSE(pending.empty());
    auto cb = std::move(pending.front());
    pending.pop_front();
    cb(nullptr);
  }
  std::vector<int> Offered() const {
    std::vector<int> v;
    for (const MissionData& m : dm.GetMissionDataList()) v.push_back(m.mid);
    return v;
  }
  DataManager dm;
  std::vector<std::pair<int, int>> requests;
  std::deque<std::function<void(const WebRequestData*)>> pending;
  int callbacks = 0;
};

TEST(MissionLines, FieldsAndBadRows) {
  struct Case {
    const char* line;
    MissionData want;
  } cases[] = {
      {"7,3,51,4,0,2", {7, 3, 51, 4, 0, 2}},
      {"8,-1,1000,2,12,0", {8, -1, 1000, 2, 12, 0}},
      {"9,x,60,3,0,1", {9, 0, 60, 3, 0, 1}},  // a field that does not parse reads 0
      {"7,3,51,4,0", {}},                      // five fields
      {"7,3,51,4,0,2,9", {}},                  // seven fields
      {"", {}},
      {"7,3,0,4,0,2", {}},     // no level 0
      {"7,3,1001,4,0,2", {}},  // nor 1001
      {"7,3,51,-4,0,2", {}},   // negative target
      {"7,3,51,0,0,2", {}},    // nothing can be played in 0 strokes
      {"7,3,51,4,0,-2", {}},   // negative reward
  };
  for (const Case& c : cases) {
    const MissionData m = DataManager::ParseMissionLine(c.line);
    EXPECT_EQ(std::tie(m.mid, m.week, m.lv, m.strks, m.ball, m.reward),
              std::tie(c.want.mid, c.want.week, c.want.lv, c.want.strks, c.want.ball, c.want.reward))
        << c.line;
  }
}

TEST(MissionLines, DaySlotBase) {
  EXPECT_EQ(DataManager::MissionDaySlotBase(DateTime::FromParts(2026, 12, 20)), 20263540);
  EXPECT_EQ(DataManager::MissionDaySlotBase(DateTime::FromParts(2026, 1, 1, 23, 59, 59)), 20260010);
  EXPECT_EQ(DataManager::MissionDaySlotBase(DateTime::FromParts(2024, 12, 31)), 20243660);  // leap year
}

TEST_F(MissionsTest, ButtonTextAndFirstRequest) {
  ThreeStars(1, 50);
  bool need = true;
  EXPECT_EQ(dm.GetMissionCountInfo(need), "");
  EXPECT_FALSE(need);
  dm.UnlockLevel(50);  // 51 open
  EXPECT_EQ(dm.GetMissionCountInfo(need), "...");
  EXPECT_TRUE(need);
  dm.RequestMissionData([this] { ++callbacks; }, true, false);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], std::make_pair(0, 0));  // Sunday, nothing cleared yet
  // A second limited request the same day without refresh: nothing, no callback.
  dm.RequestMissionData([this] { ++callbacks; }, true, false);
  EXPECT_EQ(requests.size(), 1u);
  Answer({Line(1, 0, 5, 3, 0, 2), Line(2, -1, 6, 3, 0, 1), Line(3, 0, 7, 3, 0, 1)});
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(dm.GetMissionCountInfo(need), "( 0/3 )");
  EXPECT_FALSE(need);
  // Refresh asks again even on the same day.
  dm.RequestMissionData([this] { ++callbacks; }, true, true);
  EXPECT_EQ(requests.size(), 2u);
  // A failure shows "Error" and clears the week marker, so the next limited request goes out.
  NoReply();
  EXPECT_EQ(dm.GetMissionCountInfo(need), "Error");
  EXPECT_EQ(dm.weekNumberForMission, -1);
  EXPECT_EQ(callbacks, 1);  // no reply: no callback
  dm.RequestMissionData([this] { ++callbacks; }, true, false);
  ASSERT_EQ(requests.size(), 3u);
  Answer({}, 5);  // an error code: callback, still "Error"
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(dm.GetMissionCountInfo(need), "Error");
}

TEST_F(MissionsTest, ChoiceKeptForTheDayAndFilledLater) {
  ThreeStars(1, 60);
  dm.playerData.listOpenFlagAndStars[19] = 2;  // level 20: two stars only
  // Ten missions: only 1 and 4 are on 3-star levels with a ball the player owns.
  std::vector<std::string> reply = {
      Line(1, 0, 10, 3, 0, 2),    Line(2, 0, 20, 3, 0, 2),   Line(3, 0, 70, 3, 0, 2),  Line(4, 0, 12, 3, 1, 2),
      Line(5, 0, 13, 3, 9, 2),    Line(6, 0, 0, 3, 0, 2),    Line(7, 0, 14, -1, 0, 2), Line(8, 0, 1001, 3, 0, 2),
      "9,0,15,3,0",               Line(0, 0, 16, 3, 0, 2),
  };
  dm.RequestMissionData({}, true, false);
  Answer(reply);
  std::vector<int> first = Offered();
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int>{1, 4}));
  const int32_t base = 20263540;
  std::set<int> stored = {dm.playerData.dicTodayMissionList.at(base + 1), dm.playerData.dicTodayMissionList.at(base + 2)};
  EXPECT_EQ(stored, (std::set<int>{1, 4}));
  EXPECT_FALSE(dm.playerData.dicTodayMissionList.contains(base + 3));
  EXPECT_EQ(dm.GetMissionCountInfo(), "( 0/2 )");

  // Later the same day mission 5's ball is owned: the two come first, 5 fills slot 3.
  dm.AddNewBall(9);
  dm.RequestMissionData({}, true, true);
  Answer(reply);
  EXPECT_EQ(Offered(), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(dm.playerData.dicTodayMissionList.at(base + 3), 5);

  // One played and cleared today stays on the list, marked.
  dm.currentMissionID = 4;
  dm.ClearMission();
  dm.RequestMissionData({}, true, true);
  Answer(reply);
  EXPECT_EQ(Offered(), (std::vector<int>{1, 4, 5}));
  EXPECT_TRUE(dm.GetMissionData(4)->isCleared);
  EXPECT_EQ(dm.GetMissionCountInfo(), "( 1/3 )");
  EXPECT_EQ(requests.back().second, 1);  // opnum: missions ever cleared

  // The next day: new keys, a new choice; mission 4 (cleared) is never offered again.
  engine::Clock::AdvanceTest(engine::TimeSpan::FromDays(1));
  dm.RequestMissionData({}, true, false);
  EXPECT_EQ(requests.back().first, 1);  // Monday
  Answer(reply);
  std::vector<int> next = Offered();
  std::sort(next.begin(), next.end());
  EXPECT_EQ(next, (std::vector<int>{1, 5}));
  EXPECT_TRUE(dm.playerData.dicTodayMissionList.contains(20263551));
  EXPECT_TRUE(dm.playerData.dicTodayMissionList.contains(base + 3));  // past days stay
}

TEST_F(MissionsTest, ShuffleIsUniformAndSkipsDuplicates) {
  ThreeStars(1, 60);
  std::vector<std::string> reply;
  for (int mid = 1; mid <= 6; ++mid) reply.push_back(Line(mid, -1, mid, 3, 0, 1));
  reply.push_back(Line(1, -1, 1, 3, 0, 1));  // the same mission twice
  std::map<int, int> firstPick;
  for (int day = 0; day < 600; ++day) {
    dm.playerData.dicTodayMissionList.clear();
    dm.RequestMissionData({}, false, false);
    Answer(reply);
    const std::vector<int> got = Offered();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), 3u) << "a mission offered twice";
    ++firstPick[got[0]];
  }
  // Each of the six comes first about 100 times in 600 (duplicated 1 about 200).
  for (int mid = 2; mid <= 6; ++mid) EXPECT_NEAR(firstPick[mid], 86, 35) << mid;
  EXPECT_NEAR(firstPick[1], 172, 45);
}

TEST_F(MissionsTest, SlotOfAMissionGoneFromTheCatalogueIsReused) {
  ThreeStars(1, 60);
  const int32_t base = 20263540;
  dm.playerData.dicTodayMissionList = {{base + 1, 11}, {base + 2, 12}, {base + 3, 13}};
  const std::vector<std::string> reply = {Line(11, 0, 1, 3, 0, 1), Line(13, 0, 3, 3, 0, 1), Line(14, 0, 4, 3, 0, 1),
                                          Line(15, 0, 5, 3, 0, 1), Line(16, 0, 6, 3, 0, 1)};
  dm.RequestMissionData({}, true, false);
  Answer(reply);
  const std::vector<int> kept = Offered();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], 11);
  EXPECT_EQ(kept[1], 13);
  // 12 left the catalogue: its slot now names the mission that replaced it.
  EXPECT_EQ(dm.playerData.dicTodayMissionList.at(base + 2), kept[2]);
  for (int i = 0; i < 5; ++i) {
    dm.RequestMissionData({}, true, true);
    Answer(reply);
    EXPECT_EQ(Offered(), kept) << "the day's choice changed on reply " << i;
  }
}

TEST_F(MissionsTest, EmptyRepliesLeadToTwoFollowUpsAtMost) {
  ThreeStars(1, 60);
  dm.RequestMissionData([this] { ++callbacks; }, true, false);
  Answer({});
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].first, -1);  // any day
  EXPECT_FALSE(dm.isRequestMissionDataNoLimitWeek);
  Answer({});
  ASSERT_EQ(requests.size(), 3u);
  Answer({});
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(dm.callCntForMission, 3);
  EXPECT_EQ(dm.GetMissionCountInfo(), "...");
  EXPECT_EQ(callbacks, 3);
  // An unlimited request with an empty reply counts as loaded.
  dm.RequestMissionData({}, false, false);
  Answer({});
  EXPECT_EQ(dm.GetMissionCountInfo(), "( 0/0 )");
}

// ---- login-bonus days ---------------------------------------------------------------------------

TEST_F(MissionsTest, LoginBonusOncePerLoginDayAndNotAgainWhenTheClockGoesBack) {
  dm.playerData.DtLastLoginDate = DateTime::FromParts(2026, 12, 19);
  ThreeStars(1, 1);
  dm.AddLoginDays();
  EXPECT_FALSE(dm.CheckAndSetLoginBonusDays());  // 3 stars: no bonus yet
  EXPECT_EQ(dm.dailyLoginDays, 0);
  dm.playerData.listOpenFlagAndStars[1] = 2;
  EXPECT_TRUE(dm.CheckAndSetLoginBonusDays());
  EXPECT_EQ(dm.dailyLoginDays, 1);
  dm.SaveLoginBonusDateAndDays();
  EXPECT_EQ(dm.playerData.loginBonusDayCnt, 1);
  EXPECT_TRUE(dm.CheckAndSetLoginBonusDays());
  EXPECT_EQ(dm.dailyLoginDays, 0);  // today was given

  engine::Clock::AdvanceTest(engine::TimeSpan::FromDays(1));
  dm.AddLoginDays();
  dm.CheckAndSetLoginBonusDays();
  EXPECT_EQ(dm.dailyLoginDays, 2);
  dm.SaveLoginBonusDateAndDays();

  // The clock set back a day: the day already given is not given again.
  engine::Clock::AdvanceTest(engine::TimeSpan::FromDays(-1));
  EXPECT_FALSE(dm.AddLoginDays());
  dm.CheckAndSetLoginBonusDays();
  EXPECT_EQ(dm.dailyLoginDays, 0);
  EXPECT_EQ(dm.playerData.loginBonusDayCnt, 2);
}

}  // namespace
}  // namespace kelvo
