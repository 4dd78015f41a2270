// Tournaments on kelvo-server: schedule, entries, closing, aggregation, gifts, seasons, past ones.
#include "tests/server/kelvo-server/ServerFixture.h"
#include "server/kelvo-server/Storage.h"
#include "server/kelvo-server/TournamentSchedule.h"

using nlohmann::json;
using kelvo::server::FormFields;

namespace {

using Tournament = ServerFixture;

// Splits the first row of resultcsv at its commas, without any quoting rules. A reply with no rows
// gives an empty vector, so callers check the size before they index. Empty fields are kept:
// "3,,x" gives three columns with an empty one in the middle.
std::vector<std::string> Columns(const json& reply) {
  if (!reply.contains("resultcsv") || reply["resultcsv"].empty()) return {};
  std::vector<std::string> out;
  std::string row = reply["resultcsv"][0];
  std::size_t start = 0;
  // The column is stored before the test for a further comma, so the last field is not lost and a
  // row without a comma still gives one column.
  while (true) {
    auto comma = row.find(',', start);
    out.push_back(row.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Builds the form for one finished round. Just the tournament, the player, the strokes and the
// total vary; the other fields are the same for each entry in these tests.
FormFields Entry(const std::string& keyno, const std::string& uid, int strk, int total) {
  return {{"jp", "2"},       {"keyno", keyno},   {"diu", uid},      {"strk", std::to_string(strk)},
          {"total", std::to_string(total)}, {"ballid", "1"}, {"cntreset", "0"}, {"cntstart", "1"}, {"cntredo", "0"}};
}

// Follows one tournament from the first request to the one after it. The steps build on each
// other: the two entries feed the list checks, the deletion lowers the count, and the clock moves
// last because entries are refused from then on.
TEST_F(Tournament, InformationEntriesAndClosing) {
  auto info = Call("gettminfo_4_4.php", {{"jp", "1"}, {"versionstr", "1.0.0"}});
  ASSERT_EQ(info["errcd"], 0);
  auto cols = Columns(info);
  ASSERT_EQ(cols.size(), 8u);
  const std::string keyno = cols[0];
  EXPECT_FALSE(cols[2].empty());               // started: hole data present
  EXPECT_GT(std::stoll(cols[7]), 0);           // seconds to the end
  EXPECT_NE(info["msg"].get<std::string>().find("◆"), std::string::npos);
  EXPECT_EQ(info["list_season_info"].size(), 3u);
  EXPECT_EQ(info["num"], 0);

  const std::string a = NewUser(), b = NewUser();
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, a, 4, 9))["errcd"], 0);
  // A worse second round is still answered with 0; that it was not kept shows only in the score
  // list below.
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, a, 5, 12))["errcd"], 0);  // worse: kept 4 (9)
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, b, 3, 20))["errcd"], 0);
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, b, 11, 20))["errcd"], kelvo::server::kBadRequest);  // above game over
  info = Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1.0.0"}});
  EXPECT_EQ(info["num"], 2);
  // A score is strokes times 100000 plus the total, so strokes decide first and the total only
  // splits equal strokes. Here b's 300020 comes before a's 400009 although a has the smaller
  // total; a's later round would have been 500012.
  EXPECT_EQ(info["list_score"], json({3 * 100000 + 20, 4 * 100000 + 9}));
  EXPECT_EQ(info["list_userid"][0], std::stoi(b));
  EXPECT_EQ(Call("checktmopen_4_4.php", {{"jp", "2"}, {"keyno", keyno}})["errcd"], 0);

  auto cnt = Columns(Call("gettmcnt.php", {{"diu", a}}));
  ASSERT_EQ(cnt.size(), 5u);
  EXPECT_EQ(cnt[0], keyno);
  EXPECT_EQ(cnt[2], "1");  // cleared holes

  // Reset deletes the entry.
  EXPECT_EQ(Call("deletetm.php", {{"keyno", keyno}, {"diu", a}})["errcd"], 0);
  // Of the two players only b is left, so the deletion touched just the one entry.
  EXPECT_EQ(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}})["num"], 1);

  // After the end: closed, with a text for the player, and a new tournament takes over.
  now_ += std::stoll(cols[7]) + 1;
  // The seconds in cols[7] were read before the clock moved, so adding them plus one puts now_
  // just past the end. The entry still names the old key number, which is what makes it late.
  auto closed = Call("entrytm_4_4.php", Entry(keyno, a, 2, 2));
  EXPECT_EQ(closed["errcd"], kelvo::server::kClosed);
  EXPECT_FALSE(closed["error_msg"].get<std::string>().empty());
  EXPECT_EQ(Call("checktmopen_4_4.php", {{"jp", "1"}, {"keyno", keyno}})["errcd"], kelvo::server::kClosed);
  auto next = Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}));
  ASSERT_EQ(next.size(), 8u);
  // Key numbers are consecutive, so the successor is the closed one plus 1.
  EXPECT_EQ(std::stoll(next[0]), std::stoll(keyno) + 1);
}

TEST_F(Tournament, VersionTooOldGets80) {
  // The old server has to go first: assigning straight from make_unique would construct the second
  // server on the same data directory while the first was still alive, since the old object is
  // destroyed only afterwards.
  server_.reset();
  kelvo::server::ServerOptions opt;
  opt.port = 0;
  opt.dataDir = dir_.string();
  opt.settings = settings_;
  opt.minVersion = "2.1";
  server_ = std::make_unique<kelvo::server::GameServer>(opt);
  server_->Start();
  // The minimum itself is accepted: against 2.1, version 2.0.9 is refused while 2.1.0 passes. The
  // list of past tournaments applies the same limit.
  EXPECT_EQ(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "2.0.9"}})["errcd"], kelvo::server::kUpdateApp);
  EXPECT_EQ(Call("getptmlist_2_6.php", {{"versionstr", "1.9"}})["errcd"], kelvo::server::kUpdateApp);
  EXPECT_EQ(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "2.1.0"}})["errcd"], 0);
}

// Takes one tournament through its end: results, gift collection, season table and the player's
// own counters. The numbers checked later all come from the three entries made here, scored
// 200005, 200005 and 600030.
TEST_F(Tournament, EndedTournamentIsAggregatedIntoResultsGiftsAndSeasonPoints) {
  const std::string keyno = Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}))[0];
  std::vector<std::string> users;
  for (int i = 0; i < 4; ++i) users.push_back(NewUser());
  Call("entrytm_4_4.php", Entry(keyno, users[0], 2, 5));
  Call("entrytm_4_4.php", Entry(keyno, users[1], 2, 5));  // tie with users[0]
  Call("entrytm_4_4.php", Entry(keyno, users[2], 6, 30));
  // users[3] did not play.

  EXPECT_EQ(Call("gettmprevrank.php", {{"keyno", keyno}, {"diu", users[0]}})["errcd"], kelvo::server::kNoPrevResult);
  // Moving the clock is enough to end the tournament. The same request that was just answered with
  // kNoPrevResult now returns results, with no call in between to close it.
  now_ += 8 * 86400;

  auto prev = Call("gettmprevrank.php", {{"keyno", keyno}, {"diu", users[0]}});
  ASSERT_EQ(prev["errcd"], 0);
  // The player without an entry is not counted. The tie shares place 1 and uses up place 2, so the
  // next player is third and gets the 60 points of that place.
  EXPECT_EQ(prev["num"], 3);
  EXPECT_EQ(prev["list_rank"], json({1, 1, 3}));
  EXPECT_EQ(prev["list_point"], json({100, 100, 60}));

  auto gifts = Call("gettmgiftlist.php", {{"diu", users[0]}});
  ASSERT_EQ(gifts["resultcsv"].size(), 1u);
  // After the key number, given twice, come the player's place and the gift's size: place 1 gives
  // 10.
  EXPECT_EQ(gifts["resultcsv"][0], keyno + "," + keyno + ",1,10");
  EXPECT_TRUE(Call("gettmgiftlist.php", {{"diu", users[3]}})["resultcsv"].empty());
  // All or nothing: an unknown key number collects nothing.
  EXPECT_EQ(Call("updatetmgiftfin.php", {{"diu", users[0]}, {"keynocsv", keyno + ",999"}})["errcd"],
            kelvo::server::kNotFound);
  // The gift is still waiting, so the valid key number in the refused request was not used up
  // either.
  EXPECT_EQ(Call("gettmgiftlist.php", {{"diu", users[0]}})["resultcsv"].size(), 1u);
  auto fin = Call("updatetmgiftfin.php", {{"diu", users[0]}, {"keynocsv", keyno}});
  EXPECT_EQ(fin["errcd"], 0);
  EXPECT_EQ(fin["val"], std::stoi(keyno));
  EXPECT_TRUE(Call("gettmgiftlist.php", {{"diu", users[0]}})["resultcsv"].empty());
  // A gift can be collected once; the second attempt finds nothing left to collect.
  EXPECT_EQ(Call("updatetmgiftfin.php", {{"diu", users[0]}, {"keynocsv", keyno}})["errcd"], kelvo::server::kNotFound);

  auto season = Call("gettmpointrank.php", {{"diu", users[2]}, {"s_nb", "1"}});
  ASSERT_EQ(season["errcd"], 0);
  EXPECT_EQ(season["list_point"], json({100, 100, 60}));
  EXPECT_EQ(season["list_rank"], json({1, 1, 3}));
  // The three numbers count first, second and third places. Sharing the first place still earns a
  // full one.
  EXPECT_EQ(season["list_csv"][0], "1,0,0");
  ASSERT_EQ(season["resultcsv"].size(), 1u);
  // The row starts with a comma because the name is empty. The 60 points and the single third
  // place are those of users[2], who is third in the season too.
  EXPECT_EQ(season["resultcsv"][0], ",60,0,0,1,3");  // own row: name, points, 3 medal counts, rank

  auto cnt = Columns(Call("gettmcnt.php", {{"diu", users[0]}}));
  ASSERT_EQ(cnt.size(), 5u);
  // The same 100 points and place 1 that users[0] has in the season lists above.
  EXPECT_EQ(cnt[3], "100");
  EXPECT_EQ(cnt[4], "1");

  auto about = Call("getaboutpt_4_4.php", {{"jp", "2"}});
  EXPECT_NE(about["msg"].get<std::string>().find("◆"), std::string::npos);
}

TEST_F(Tournament, PastTournamentsListInOrderWithTheirHoles) {
  std::vector<std::string> keys;
  // Each turn notes the running tournament and then moves a week on, so after the loop all three
  // noted ones have ended and a fourth period has begun.
  for (int i = 0; i < 3; ++i) {
    keys.push_back(Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}))[0]);
    now_ += 7 * 86400;
  }
  EXPECT_EQ(keys[1], std::to_string(std::stoi(keys[0]) + 1));
  auto list = Call("getptmlist_2_6.php", {{"versionstr", "1"}});
  ASSERT_EQ(list["errcd"], 0);
  // Only the ended ones are listed. The exact size also keeps keys[i] in range in the loop below.
  ASSERT_EQ(list["resultcsv"].size(), 3u);
  for (std::size_t i = 0; i < list["resultcsv"].size(); ++i) {
    const std::string row = list["resultcsv"][i];
    EXPECT_EQ(row.substr(0, row.find(',')), keys[i]);
    auto hole = Columns(Call("getptmholeinfo.php", {{"keyno", keys[i]}}));
    ASSERT_EQ(hole.size(), 4u);
    EXPECT_EQ(hole[1], std::to_string(i + 1));
    // Either of two course strings will do, so the test does not depend on which hole the schedule
    // gives to which tournament.
    EXPECT_TRUE(hole[2] == "Q291cnNlTGluZTE=" || hole[2] == "Q291cnNlTGluZTI=") << hole[2];
  }
  EXPECT_EQ(Call("getptmholeinfo.php", {{"keyno", "424242"}})["errcd"], kelvo::server::kNotFound);
}

// ---- the schedule from real content, the operator's commands and the stored play logs -----------

class TournamentSchedule : public ServerFixture {
 protected:
  // The server is stopped before the course file is replaced and started again afterwards, so the
  // one the tests talk to has started with the shipped levels in place.
  void SetUp() override {
    ServerFixture::SetUp();
    server_.reset();
    // The shipped course lines: levels 1 to 100.
    std::filesystem::copy_file(KELVO_SOURCE_DIR "/content/course_0.txt", dir_ / "content" / "course_0.txt",
                               std::filesystem::copy_options::overwrite_existing);
    StartServer();
  }
  // Options for calling the tournament functions directly. They name the same data, content and
  // settings as the fixture, so levels resolve to the same course lines on both sides.
  kelvo::server::ServerOptions Options() const {
    kelvo::server::ServerOptions opt;
    opt.dataDir = dir_.string();
    opt.contentDir = (dir_ / "content").string();
    opt.settings = settings_;
    return opt;
  }
  // The server's database, opened beside it as the admin command does.
  template <class F>
  void WithDb(F f) {
    auto storage = kelvo::server::OpenStorage((dir_ / "kelvo.db").string(), 1);
    // The schema is brought up to date before a connection is taken from the storage. All of f
    // then runs in one transaction, and the Database reference it receives must not be kept after
    // the call.
    kelvo::server::ApplyMigrations(*storage);
    auto lease = storage->Acquire();
    kelvo::server::Database& db = *lease;
    db.Transaction([&] { f(db); });
  }
  // The expected hole is read from the content directory itself, so the tests hold no copies of
  // course lines.
  std::string Level(int n) { return kelvo::server::LevelHoleLine((dir_ / "content").string(), n); }
};

TEST_F(TournamentSchedule, AFreshServerRunsLevel19AndOffersTwoEndedTournaments) {
  auto info = Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}});
  auto cols = Columns(info);
  ASSERT_EQ(cols.size(), 8u);
  // Keys 1 and 2 belong to the two ended tournaments checked below, so the running one is number
  // 3.
  EXPECT_EQ(cols[0], "3");
  EXPECT_EQ(cols[2], Level(19));
  EXPECT_EQ(cols[3], "0");  // level 19's world
  EXPECT_EQ(cols[4], "10");
  auto list = Call("getptmlist_2_6.php", {{"versionstr", "1"}});
  ASSERT_EQ(list["resultcsv"].size(), 2u);
  const std::pair<const char*, int> past[] = {{"1", 11}, {"2", 12}};
  for (auto [key, level] : past) {
    auto hole = Columns(Call("getptmholeinfo.php", {{"keyno", key}}));
    ASSERT_EQ(hole.size(), 4u);
    EXPECT_EQ(hole[2], Level(level)) << key;
  }
  // The ended ones are aggregated (nobody played them): no previous result rows, no gifts.
  const std::string uid = NewUser();
  // An aggregated tournament without players answers 0 with an empty list, unlike one that is
  // still running, which answers kNoPrevResult.
  auto prev = Call("gettmprevrank.php", {{"keyno", "2"}, {"diu", uid}});
  EXPECT_EQ(prev["errcd"], 0);
  EXPECT_EQ(prev["num"], 0);
  // Restarting does not schedule again.
  RestartServer();
  EXPECT_EQ(Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}))[0], "3");
}

// Alternates between direct database work and requests: the server is stopped before each WithDb
// block and started after it. An ASSERT that fails inside such a block leaves only the lambda, and
// the test goes on.
TEST_F(TournamentSchedule, AdminCreatesEndsAndListsAndTheEndAwardsPlacesPointsMedalsAndGifts) {
  const std::string a = NewUser(), b = NewUser(), c = NewUser(), d = NewUser();
  std::int64_t key = 0;
  server_.reset();
  WithDb([&](kelvo::server::Database& db) {
    auto opt = Options();
    kelvo::server::TournamentPlan plan;
    plan.level = 42;
    plan.gameover = 8;
    plan.usableBall = "1,5";
    // A start one minute back makes this tournament the running one, so its hole is shown and
    // entries are accepted.
    plan.start = now_ - 60;
    key = kelvo::server::CreateTournament(db, opt, plan, now_);
    // Level 0 hands the choice of hole to courseFile. The plan is reused, so gameover and
    // usableBall keep the values set above.
    plan.level = 0;
    plan.courseFile = KELVO_SOURCE_DIR "/content/courses/example.json";
    plan.world = 4;
    plan.start = now_ + 30 * 86400;  // later
    kelvo::server::CreateTournament(db, opt, plan, now_);
    // One level out of range and one course file that does not exist. EXPECT_THROW catches the
    // exceptions inside the transaction, so the two good tournaments are still committed.
    for (auto bad : {std::pair<int, std::string>{1001, ""}, {0, "/nonexistent.json"}}) {
      plan.level = bad.first;
      plan.courseFile = bad.second;
      EXPECT_THROW(kelvo::server::CreateTournament(db, opt, plan, now_), std::runtime_error);
    }
  });
  StartServer();
  auto info = Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}});
  auto cols = Columns(info);
  ASSERT_EQ(cols.size(), 8u);
  ASSERT_EQ(cols[0], std::to_string(key));
  EXPECT_EQ(cols[2], Level(42));
  EXPECT_EQ(cols[3], "2");
  EXPECT_EQ(cols[4], "8");
  EXPECT_EQ(info["usable_ball"], "1,5");
  const std::string k = cols[0];
  Call("entrytm_4_4.php", Entry(k, a, 3, 7));
  Call("entrytm_4_4.php", Entry(k, b, 3, 7));  // a tie shares the place
  Call("entrytm_4_4.php", Entry(k, c, 3, 9));  // same strokes, more played: below
  Call("entrytm_4_4.php", Entry(k, d, 7, 40));
  server_.reset();
  WithDb([&](kelvo::server::Database& db) {
    // Ends the tournament at now_, long before its planned end. The result tells whether the key
    // was found, so 999 gives false.
    EXPECT_TRUE(kelvo::server::EndTournament(db, key, now_));
    EXPECT_FALSE(kelvo::server::EndTournament(db, 999, now_));
    const auto lines = kelvo::server::ListTournaments(db, now_);
    // Just the two created above: the refused plans left no rows behind. The later start is listed
    // first.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("upcoming hole=\"course example.json\" world=4"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ended hole=\"level 42\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("entries=4"), std::string::npos) << lines[1];
  });
  StartServer();
  auto prev = Call("gettmprevrank.php", {{"keyno", k}, {"diu", d}});
  ASSERT_EQ(prev["errcd"], 0);
  // Scores 300007, 300007, 300009 and 700040 give places 1, 1, 3 and 4; nobody is second.
  EXPECT_EQ(prev["list_rank"], json({1, 1, 3, 4}));
  EXPECT_EQ(prev["list_point"], json({100, 100, 60, 40}));
  EXPECT_EQ(prev["list_score"], json({300007, 300007, 300009, 700040}));
  const std::pair<std::string, std::string> gifts[] = {{a, ",1,10"}, {b, ",1,10"}, {c, ",3,5"}, {d, ",4,3"}};
  for (const auto& [uid, tail] : gifts) {
    auto g = Call("gettmgiftlist.php", {{"diu", uid}});
    ASSERT_EQ(g["resultcsv"].size(), 1u) << uid;
    EXPECT_EQ(g["resultcsv"][0], k + "," + k + tail);
  }
  auto season = Call("gettmpointrank.php", {{"diu", d}, {"s_nb", "1"}});
  EXPECT_EQ(season["list_point"], json({100, 100, 60, 40}));
  EXPECT_EQ(season["list_csv"][2], "0,0,1");
  EXPECT_EQ(Call("checktmopen_4_4.php", {{"jp", "2"}, {"keyno", k}})["errcd"], kelvo::server::kClosed);
  // The operator's course hole is not started: its information shows the start countdown.
  auto next = Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}));
  ASSERT_EQ(next.size(), 8u);
  // The hole stays hidden until the start. The last column then counts towards the start, 30 days
  // away, and so stays below 31 days.
  EXPECT_TRUE(next[2].empty());
  EXPECT_LT(std::stoll(next[7]), 0 + 31 * 86400);
}

TEST_F(TournamentSchedule, StoredPlayLogsComeBackBestFirst) {
  const std::string a = NewUser(), b = NewUser();
  const std::string k = Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}))[0];
  Call("entrytm_4_4.php", Entry(k, a, 3, 6));
  Call("entrytm_4_4.php", Entry(k, b, 2, 9));
  EXPECT_EQ(Call("writetmlog.php", {{"keyno", k}, {"diu", a}, {"logjson", R"({"bestStrokes":3})"}})["errcd"], 0);
  EXPECT_EQ(Call("writetmlog.php", {{"keyno", k}, {"diu", b}, {"logjson", R"({"bestStrokes":2})"}})["errcd"], 0);
  EXPECT_NE(Call("writetmlog.php", {{"keyno", k}, {"diu", b}, {"logjson", "not json"}})["errcd"], 0);
  // A real log with its ball path is tens of kilobytes.
  const std::string big = R"({"bestStrokes":2,"courseData":")" + std::string(60000, 'Q') + R"("})";
  EXPECT_EQ(Call("writetmlog.php", {{"keyno", k}, {"diu", b}, {"logjson", big}})["errcd"], 0);
  server_.reset();
  WithDb([&](kelvo::server::Database& db) {
    const auto logs = kelvo::server::TournamentLogs(db, std::stoll(k), 0);
    ASSERT_EQ(logs.size(), 3u);
    // The refused text was not stored, which leaves three logs. a's comes last because 3 strokes
    // are worse than b's 2.
    EXPECT_EQ(logs[2], R"({"bestStrokes":3})");  // b's two logs first, the newer one on top
    // A player number of 0 asks for everybody's logs; any other number limits the result to that
    // player.
    EXPECT_EQ(kelvo::server::TournamentLogs(db, std::stoll(k), std::stoll(a)),
              (std::vector<std::string>{R"({"bestStrokes":3})"}));
  });
}

}  // namespace
