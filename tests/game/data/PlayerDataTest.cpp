/*
 * Pins down how a player record is stored and how its update methods behave. A record becomes a
 * JSON object, then CBOR bytes, then password-encrypted base64 text, and the stored-form tests
 * enter that chain at different layers: whole records, hand-made JSON encrypted here, and bare
 * bytes given straight to the reader. EveryFieldSet supplies the sample record for most of them.
 * The operation tests work in memory, and the one about boosts replaces the shared clock and must
 * restore it.
 */
#include "game/data/PlayerData.h"

#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "engine/crypto/PasswordCipher.h"
#include "engine/platform/Clock.h"
#include "game/data/PlayerDataSerializer.h"

namespace kelvo {
namespace {

using engine::Clock;
using engine::DateTime;
using nlohmann::json;

constexpr const char* kPassword = "0123456789abcdef0123456789abcdef";

// A record in which every field differs from its empty value.
PlayerData EveryFieldSet() {
  PlayerData p;
  p.ticketsfree = 7;
  p.ticketsbuy = 3;
  // The time strings hold the same tick counts as their DateTime partners below, and each date
  // ends in a different number, so two dates swapped in storage would fail the comparison.
  p.timeRemoveAds = "639000000000000001";
  p.timeShotSupport = "639000000000000002";
  // Positive entries are stars earned, -1 is a level that is open but not cleared and -2 a locked
  // one.
  p.listOpenFlagAndStars = {3, 2, -1, -2, -2};
  p.listStrokes = {2, 4, 0};
  p.listBalls = {true, false, true};
  p.DtRemoveAdsTime = DateTime(639000000000000001);
  p.DtShotSupportTime = DateTime(639000000000000002);
  p.isEndTutorial = true;
  p.timeGift = "639000000000000003";
  p.DtGiftTime = DateTime(639000000000000003);
  p.isYoyakuEarned = true;
  p.currentLevelPage = 2;
  p.selectedBallNumber = 3;
  p.gameCnt = 41;
  p.hashClearedMissionID = {5, 9};
  p.dicTodayMissionList = {{20261223, 5}, {-1, 2}};
  p.sentScore = 30960;
  p.playerName = "Kelvo ゴルフ";
  p.timeNoTicket = "639000000000000004";
  p.DtNoTicketTime = DateTime(639000000000000004);
  p.DtRwdWaitShotSupportTime = DateTime(639000000000000005);
  p.DtRwdWaitUnlimited1SRTime = DateTime(639000000000000006);
  p.isReviewGiftEarned = true;
  p.tournamentPlayerData = {12, 7, 20261221, 93005, 1, 15, 4, 2, 3, 9, 5, true, 11, 6};
  p.dicPTMStrokes = {{1100000, 4}};
  p.currentPTMPage = 1;
  p.lastSelectedPTMKeyNumber = 11;
  p.bonusGaugeValue = 55;
  // 3000000000 is above 2147483647, so the round trip also proves that these keys are kept in 64
  // bits.
  p.dicStrksForBonus = {{3, 2}, {1100000, 4}, {3000000000, 6}};  // the last: past tournament 30000
  p.minRank = 17;
  p.loginDays = 12;
  p.DtLastLoginDate = DateTime(639000000000000007);
  p.usedTickets = 33;
  p.dicAchievementFlags = {{1001, 1}, {2003, 1}};
  p.tmClearedHoles = 4;
  p.tmTotalPt = 120;
  p.tmTotalMedals = 2;
  p.DtStBundleExpire = DateTime(639000000000000008);
  p.DtStBundleNextDisplay = DateTime(639000000000000009);
  p.dicCourseOpenFlagStars = {{101, 3}, {102, -1}};
  p.dicCourseStrokes = {{101, 2}};
  p.sentScoreCS = 3998;
  p.minRankCS = 8;
  p.flagGoldTicket = 2;
  p.remainingSecGoldTicket = 1234.5f;
  p.lastDtGoldTicketConsumeTime = DateTime(639000000000000010);
  p.sentScore4 = 309960;
  p.DtLastLoginBonus = DateTime(639000000000000011);
  p.loginBonusDayCnt = 3;
  p.IsShownStBundle = true;
  return p;
}

TEST(PlayerDataStoredForm, EveryFieldSurvivesTheRoundTrip) {
  const PlayerData p = EveryFieldSet();
  const std::string text = EncodePlayerData(p, kPassword);
  auto back = DecodePlayerData(text, kPassword);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, p);
  // Every field is stored under its own name (and nothing else is).
  const json j = PlayerDataToJson(p);
  // EveryFieldSet makes 52 assignments, one for each stored field. A new field changes this count
  // and needs its own non-empty value there, or the comparison above could not notice its loss.
  EXPECT_EQ(j.size(), 52u);
  EXPECT_EQ(j.at("tournamentPlayerData").size(), 14u);
  EXPECT_EQ(j.at("DtLastLoginDate"), 639000000000000007);
}

// Fields can be added without converting stored records: an absent name leaves the field at its
// empty value, and an unknown name is skipped.
TEST(PlayerDataStoredForm, RecordFromBeforeTheNewerFieldsLoadsWithThemEmpty) {
  const json old = {{"ticketsfree", 9},
                    {"listOpenFlagAndStars", {-1, -2}},
                    {"listBalls", {true}},
                    {"selectedBallNumber", 1},
                    {"loginDays", 3},
                    {"dicStrksForBonus", {{"12", 5}, {"1100000", 4}}},
                    {"someFieldOfALaterVersion", "ignored"}};
  const std::string text =
      engine::PasswordEncryptToBase64(kPassword, std::span<const uint8_t>(json::to_cbor(old)));
  auto p = DecodePlayerData(text, kPassword);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->ticketsfree, 9);
  EXPECT_EQ(p->loginDays, 3);
  // JSON object keys are strings, so the reader has to turn "12" back into the number 12.
  EXPECT_EQ(p->dicStrksForBonus, (std::map<int64_t, int32_t>{{12, 5}, {1100000, 4}}));
  EXPECT_EQ(p->listOpenFlagAndStars, (std::vector<int32_t>{-1, -2}));
  EXPECT_TRUE(p->listStrokes.empty());
  EXPECT_TRUE(p->dicCourseOpenFlagStars.empty());
  EXPECT_TRUE(p->dicAchievementFlags.empty());
  EXPECT_EQ(p->tournamentPlayerData, TournamentPlayerData());
  EXPECT_TRUE(p->DtStBundleExpire.IsUnset());
}

TEST(PlayerDataStoredForm, DamagedOrForeignRecordsAreRejectedWithTheStepThatFailed) {
  const std::string text = EncodePlayerData(EveryFieldSet(), kPassword);
  struct Case {
    std::string text, password, error;
  };
  json wrongType = PlayerDataToJson(EveryFieldSet());
  wrongType["listStrokes"] = "not a list";
  json outOfRange = PlayerDataToJson(EveryFieldSet());
  // 1 << 40 is 1099511627776, whose low 32 bits are all zero. Cutting it to 32 bits would quietly
  // load 0 tickets, so the reader must report it instead.
  outOfRange["ticketsfree"] = int64_t(1) << 40;
  // The first three cases stop at deciphering. The others are encrypted with the right password,
  // so they get past it and fail on their content, from unreadable CBOR to a top-level array.
  const Case cases[] = {
      {text, "another password", "cannot decipher the record"},
      {"not base64!", kPassword, "cannot decipher the record"},
      {text.substr(0, text.size() / 2), kPassword, "cannot decipher the record"},
      {engine::PasswordEncryptToBase64(kPassword, std::string_view("plain text, not CBOR")), kPassword,
       "cannot read the record"},
      {engine::PasswordEncryptToBase64(kPassword, std::span<const uint8_t>(json::to_cbor(wrongType))),
       kPassword, "field listStrokes has the wrong type"},
      {engine::PasswordEncryptToBase64(kPassword, std::span<const uint8_t>(json::to_cbor(outOfRange))),
       kPassword, "field ticketsfree"},
      {engine::PasswordEncryptToBase64(kPassword, std::span<const uint8_t>(json::to_cbor(json::array()))),
       kPassword, "not an object"},
  };
  for (const Case& c : cases) {
    auto r = DecodePlayerData(c.text, c.password);
    ASSERT_FALSE(r) << c.error;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
}

// Stars keep the highest value and strokes the lowest one above 0; a missing index first lengthens
// the list with that list's own filler.
TEST(PlayerDataOperations, EntriesAreRaisedNeverLoweredAndListsGrow) {
  PlayerData p;
  p.listOpenFlagAndStars = {-1, -2, -2};
  // Index 10 needs 11 entries: the three present ones stay, 3 to 9 are filled with -2 for locked,
  // and the last becomes -1.
  p.AddOpenFlagAndStars(10, -1);
  EXPECT_EQ(p.listOpenFlagAndStars, (std::vector<int32_t>{-1, -2, -2, -2, -2, -2, -2, -2, -2, -2, -1}));
  p.AddOpenFlagAndStars(0, 3);
  p.AddOpenFlagAndStars(0, 1);
  p.AddOpenFlagAndStars(0, -1);
  EXPECT_EQ(p.listOpenFlagAndStars[0], 3);

  p.AddStrokes(2, 5);
  EXPECT_EQ(p.listStrokes, (std::vector<int32_t>{0, 0, 5}));
  p.AddStrokes(2, 6);
  EXPECT_EQ(p.listStrokes[2], 5);
  p.AddStrokes(2, 3);
  p.AddStrokes(0, 4);  // 0 means none yet
  EXPECT_EQ(p.listStrokes, (std::vector<int32_t>{4, 0, 3}));

  p.AddNewBall(3);
  EXPECT_EQ(p.listBalls, (std::vector<bool>{false, false, false, true}));
  p.AddNewBall(1);
  EXPECT_EQ(p.listBalls, (std::vector<bool>{false, true, false, true}));

  p.AddCourseOpenFlagStars(207, -1);
  p.AddCourseOpenFlagStars(207, 2);
  p.AddCourseOpenFlagStars(207, -1);
  p.AddCourseStrokes(207, 5);
  p.AddCourseStrokes(207, 7);
  EXPECT_EQ(p.dicCourseOpenFlagStars.at(207), 2);
  EXPECT_EQ(p.dicCourseStrokes.at(207), 5);
  EXPECT_EQ(PlayerData::GetCourseKey(2, 7), 207);
}

TEST(PlayerDataOperations, BoostsExtendFromTheLaterOfNowAndTheirEnd) {
  const DateTime now = DateTime::FromParts(2026, 12, 23, 10, 0, 0);
  Clock::SetTestNow(now);
  PlayerData p;
  p.AddDaysShotSupport(2);
  EXPECT_EQ(p.DtShotSupportTime, now.AddDays(2));
  p.AddDaysShotSupport(30.0 / 1440);  // running: added to the time left
  EXPECT_EQ(p.DtShotSupportTime, now.AddDays(2).AddMinutes(30));
  EXPECT_EQ(p.timeShotSupport, std::to_string(p.DtShotSupportTime.ticks));
  p.DtNoTicketTime = now.AddDays(-3);  // expired: counted from now
  p.AddDaysNoTicket(1);
  EXPECT_EQ(p.DtNoTicketTime, now.AddDays(1));
  p.ResetNoTicket();
  EXPECT_EQ(p.DtNoTicketTime, now);
  EXPECT_EQ(p.timeNoTicket, std::to_string(now.ticks));
  p.AddDaysRemoveAds(7);
  EXPECT_EQ(p.timeRemoveAds, std::to_string(now.AddDays(7).ticks));
  p.AddHourGift(1.0 / 3);
  EXPECT_EQ(p.DtGiftTime, now.AddMinutes(20));

  // The starter-bundle window opens only when both dates are over.
  p.SetStBundleExpireDtAndNextDt();
  EXPECT_EQ(p.DtStBundleExpire, now.AddHours(72));
  EXPECT_EQ(p.DtStBundleNextDisplay, now.AddDays(30));
  p.IsShownStBundle = true;
  // Day 10: the window closed after day 3, but the next one is not due before day 30, so the call
  // changes nothing.
  Clock::SetTestNow(now.AddDays(10));
  p.SetStBundleExpireDtAndNextDt();
  EXPECT_EQ(p.DtStBundleExpire, now.AddHours(72));
  EXPECT_TRUE(p.IsShownStBundle);
  // Day 31 is past both dates, so a new 72-hour window starts and the shown flag is cleared for
  // it.
  Clock::SetTestNow(now.AddDays(31));
  p.SetStBundleExpireDtAndNextDt();
  EXPECT_EQ(p.DtStBundleExpire, now.AddDays(31).AddHours(72));
  EXPECT_FALSE(p.IsShownStBundle);
  // The test clock is shared by the whole process and would leak into later tests. The checks
  // above continue after a failure, so this line is still reached.
  Clock::ClearTest();
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// A damaged file on the device is outside input: no mutation of the stored bytes may crash
// the reader; each one either reads or fails with an error.
TEST(PlayerDataStoredForm, DamagedBytesNeverCrashTheReader) {
  // Works on the bytes before encryption, since damaged cipher text could be rejected at
  // deciphering before the CBOR reader saw it.
  const std::vector<uint8_t> good = SerializePlayerData(EveryFieldSet());
  std::mt19937 rng(4);
  int read = 0, failed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % bytes.size();
      // Overwrites one byte, removes one so that the rest shifts, or cuts the tail after the
      // chosen byte.
      switch (rng() % 3) {
        case 0: bytes[at] = uint8_t(rng()); break;
        case 1: bytes.erase(bytes.begin() + long(at)); break;
        default: bytes.resize(at + 1); break;
      }
    }
    auto r = DeserializePlayerData(bytes);
    (r ? read : failed)++;
  }
  EXPECT_GT(failed, 0);
  EXPECT_EQ(read + failed, 3000);
}

}  // namespace
}  // namespace kelvo
