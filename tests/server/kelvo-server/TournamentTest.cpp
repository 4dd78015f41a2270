// Tournaments on kelvo-server: schedule, entries, closing, aggregation, gifts, seasons, past ones.
#include "tests/server/kelvo-server/ServerFixture.h"

using nlohmann::json;
using kelvo::server::FormFields;

namespace {

using Tournament = ServerFixture;

std::vector<std::string> Columns(const json& reply) {
  if (!reply.contains("resultcsv") || reply["resultcsv"].empty()) return {};
  std::vector<std::string> out;
  std::string row = reply["resultcsv"][0];
  std::size_t start = 0;
  while (true) {
    auto comma = row.find(',', start);
    out.push_back(row.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

FormFields Entry(const std::string& keyno, const std::string& uid, int strk, int total) {
  return {{"jp", "2"},       {"keyno", keyno},   {"diu", uid},      {"strk", std::to_string(strk)},
          {"total", std::to_string(total)}, {"ballid", "1"}, {"cntreset", "0"}, {"cntstart", "1"}, {"cntredo", "0"}};
}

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
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, a, 5, 12))["errcd"], 0);  // worse: kept 4 (9)
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, b, 3, 20))["errcd"], 0);
  EXPECT_EQ(Call("entrytm_4_4.php", Entry(keyno, b, 11, 20))["errcd"], kelvo::server::kBadRequest);  // above game over
  info = Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1.0.0"}});
  EXPECT_EQ(info["num"], 2);
  EXPECT_EQ(info["list_score"], json({3 * 100000 + 20, 4 * 100000 + 9}));
  EXPECT_EQ(info["list_userid"][0], std::stoi(b));
  EXPECT_EQ(Call("checktmopen_4_4.php", {{"jp", "2"}, {"keyno", keyno}})["errcd"], 0);

  auto cnt = Columns(Call("gettmcnt.php", {{"diu", a}}));
  ASSERT_EQ(cnt.size(), 5u);
  EXPECT_EQ(cnt[0], keyno);
  EXPECT_EQ(cnt[2], "1");  // cleared holes

  // Reset deletes the entry.
  EXPECT_EQ(Call("deletetm.php", {{"keyno", keyno}, {"diu", a}})["errcd"], 0);
  EXPECT_EQ(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}})["num"], 1);

  // After the end: closed, with a text for the player, and a new tournament takes over.
  now_ += std::stoll(cols[7]) + 1;
  auto closed = Call("entrytm_4_4.php", Entry(keyno, a, 2, 2));
  EXPECT_EQ(closed["errcd"], kelvo::server::kClosed);
  EXPECT_FALSE(closed["error_msg"].get<std::string>().empty());
  EXPECT_EQ(Call("checktmopen_4_4.php", {{"jp", "1"}, {"keyno", keyno}})["errcd"], kelvo::server::kClosed);
  auto next = Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}));
  ASSERT_EQ(next.size(), 8u);
  EXPECT_EQ(std::stoll(next[0]), std::stoll(keyno) + 1);
}

TEST_F(Tournament, VersionTooOldGets80) {
  server_.reset();
  kelvo::server::ServerOptions opt;
  opt.port = 0;
  opt.dataDir = dir_.string();
  opt.settings = settings_;
  opt.minVersion = "2.1";
  server_ = std::make_unique<kelvo::server::GameServer>(opt);
  server_->Start();
  EXPECT_EQ(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "2.0.9"}})["errcd"], kelvo::server::kUpdateApp);
  EXPECT_EQ(Call("getptmlist_2_6.php", {{"versionstr", "1.9"}})["errcd"], kelvo::server::kUpdateApp);
  EXPECT_EQ(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "2.1.0"}})["errcd"], 0);
}

TEST_F(Tournament, EndedTournamentIsAggregatedIntoResultsGiftsAndSeasonPoints) {
  const std::string keyno = Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}))[0];
  std::vector<std::string> users;
  for (int i = 0; i < 4; ++i) users.push_back(NewUser());
  Call("entrytm_4_4.php", Entry(keyno, users[0], 2, 5));
  Call("entrytm_4_4.php", Entry(keyno, users[1], 2, 5));  // tie with users[0]
  Call("entrytm_4_4.php", Entry(keyno, users[2], 6, 30));
  // users[3] did not play.

  EXPECT_EQ(Call("gettmprevrank.php", {{"keyno", keyno}, {"diu", users[0]}})["errcd"], kelvo::server::kNoPrevResult);
  now_ += 8 * 86400;

  auto prev = Call("gettmprevrank.php", {{"keyno", keyno}, {"diu", users[0]}});
  ASSERT_EQ(prev["errcd"], 0);
  EXPECT_EQ(prev["num"], 3);
  EXPECT_EQ(prev["list_rank"], json({1, 1, 3}));
  EXPECT_EQ(prev["list_point"], json({100, 100, 60}));

  auto gifts = Call("gettmgiftlist.php", {{"diu", users[0]}});
  ASSERT_EQ(gifts["resultcsv"].size(), 1u);
  EXPECT_EQ(gifts["resultcsv"][0], keyno + "," + keyno + ",1,10");
  EXPECT_TRUE(Call("gettmgiftlist.php", {{"diu", users[3]}})["resultcsv"].empty());
  // All or nothing: an unknown key number collects nothing.
  EXPECT_EQ(Call("updatetmgiftfin.php", {{"diu", users[0]}, {"keynocsv", keyno + ",999"}})["errcd"],
            kelvo::server::kNotFound);
  EXPECT_EQ(Call("gettmgiftlist.php", {{"diu", users[0]}})["resultcsv"].size(), 1u);
  auto fin = Call("updatetmgiftfin.php", {{"diu", users[0]}, {"keynocsv", keyno}});
  EXPECT_EQ(fin["errcd"], 0);
  EXPECT_EQ(fin["val"], std::stoi(keyno));
  EXPECT_TRUE(Call("gettmgiftlist.php", {{"diu", users[0]}})["resultcsv"].empty());
  EXPECT_EQ(Call("updatetmgiftfin.php", {{"diu", users[0]}, {"keynocsv", keyno}})["errcd"], kelvo::server::kNotFound);

  auto season = Call("gettmpointrank.php", {{"diu", users[2]}, {"s_nb", "1"}});
  ASSERT_EQ(season["errcd"], 0);
  EXPECT_EQ(season["list_point"], json({100, 100, 60}));
  EXPECT_EQ(season["list_rank"], json({1, 1, 3}));
  EXPECT_EQ(season["list_csv"][0], "1,0,0");
  ASSERT_EQ(season["resultcsv"].size(), 1u);
  EXPECT_EQ(season["resultcsv"][0], ",60,0,0,1,3");  // own row: name, points, 3 medal counts, rank

  auto cnt = Columns(Call("gettmcnt.php", {{"diu", users[0]}}));
  ASSERT_EQ(cnt.size(), 5u);
  EXPECT_EQ(cnt[3], "100");
  EXPECT_EQ(cnt[4], "1");

  auto about = Call("getaboutpt_4_4.php", {{"jp", "2"}});
  EXPECT_NE(about["msg"].get<std::string>().find("◆"), std::string::npos);
}

TEST_F(Tournament, PastTournamentsListInOrderWithTheirHoles) {
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) {
    keys.push_back(Columns(Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}}))[0]);
    now_ += 7 * 86400;
  }
  EXPECT_EQ(keys[1], std::to_string(std::stoi(keys[0]) + 1));
  auto list = Call("getptmlist_2_6.php", {{"versionstr", "1"}});
  ASSERT_EQ(list["errcd"], 0);
  ASSERT_EQ(list["resultcsv"].size(), 3u);
  for (std::size_t i = 0; i < list["resultcsv"].size(); ++i) {
    const std::string row = list["resultcsv"][i];
    EXPECT_EQ(row.substr(0, row.find(',')), keys[i]);
    auto hole = Columns(Call("getptmholeinfo.php", {{"keyno", keys[i]}}));
    ASSERT_EQ(hole.size(), 4u);
    EXPECT_EQ(hole[1], std::to_string(i + 1));
    EXPECT_TRUE(hole[2] == "Q291cnNlTGluZTE=" || hole[2] == "Q291cnNlTGluZTI=") << hole[2];
  }
  EXPECT_EQ(Call("getptmholeinfo.php", {{"keyno", "424242"}})["errcd"], kelvo::server::kNotFound);
}

}  // namespace
