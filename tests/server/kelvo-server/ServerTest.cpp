// kelvo-server over HTTP: request checks, identity services, boards, logs, persistence.
#include <fstream>

#include "server/kelvo-server/Admin.h"
#include "server/kelvo-server/Missions.h"
#include "server/kelvo-server/Storage.h"
#include "tests/server/kelvo-server/ServerFixture.h"

using nlohmann::json;
using kelvo::server::EncodeForm;
using kelvo::server::FormFields;

namespace {

using Server = ServerFixture;

// A refusal arrives as HTTP 200 with the reason in errcd, so each case checks both. The fallback
// of -1 makes a reply without errcd fail the comparison instead of passing as 0.
TEST_F(Server, RefusesRequestsThatAreNotProperlySigned) {
  const std::string uid = NewUser();
  FormFields fields = {{"diu", uid}};
  auto good = kelvo::server::SignFields(fields, settings_, kelvo::server::NewNonce());

  struct Case {
    const char* what;
    std::string body;
    int errcd;
  };
  // The copy carries the same nonce as `good`. Its refusal must not spend that nonce, because the
  // genuine body is posted at the end and has to succeed once.
  auto tampered = good;
  tampered[0].second = uid + "0";  // another user id under the same signature
  kelvo::DeploySettings other = settings_;
  other.hashTail = "zzzzzzzz";
  auto otherSig = kelvo::server::SignFields(fields, other, kelvo::server::NewNonce());
  // The ck here is right for a form without rand, so the signature holds and it is the absent
  // nonce that is refused: the code is kReplayedNonce, not kBadSignature.
  auto noRand = FormFields{{"diu", uid}, {"ck", kelvo::server::SignValues(settings_.hashHead, fields, settings_.hashTail)}};
  auto badNonce = kelvo::server::SignFields(fields, settings_, "not-a-uuid");
  // The signature matches the fields in the order they are sent, but entryrank4.php takes diu
  // first. A valid signature therefore does not excuse a wrong field order, and the answer is
  // kBadRequest.
  auto misordered = kelvo::server::SignFields({{"score", "1"}, {"diu", uid}, {"score4", "1"}}, settings_,
                                              kelvo::server::NewNonce());
  // A body that cannot be decoded as a form is kBadRequest before any signature counts: %G1 is no
  // hex escape. An empty body does decode, to a form with no fields, and so fails for its missing
  // signature.
  const Case cases[] = {
      {"tampered value", EncodeForm(tampered), kelvo::server::kBadSignature},
      {"other signing strings", EncodeForm(otherSig), kelvo::server::kBadSignature},
      {"no ck", EncodeForm(fields), kelvo::server::kBadSignature},
      {"no rand", EncodeForm(noRand), kelvo::server::kReplayedNonce},
      {"malformed rand", EncodeForm(badNonce), kelvo::server::kReplayedNonce},
      {"broken escape", "diu=%G1&ck=x", kelvo::server::kBadRequest},
      {"not a form", "\x01\x02garbage", kelvo::server::kBadRequest},
      {"empty body", "", kelvo::server::kBadSignature},
  };
  for (const auto& c : cases) {
    int status = 0;
    auto r = PostRaw("checkblack.php", c.body, &status);
    EXPECT_EQ(status, 200) << c.what;
    EXPECT_EQ(r.value("errcd", -1), c.errcd) << c.what;
  }
  EXPECT_EQ(PostRaw("entryrank4.php", EncodeForm(misordered)).value("errcd", -1), kelvo::server::kBadRequest);

  // The genuine request works once; the same signed body again is a replay.
  EXPECT_EQ(PostRaw("checkblack.php", EncodeForm(good)).value("errcd", -1), 0);
  EXPECT_EQ(PostRaw("checkblack.php", EncodeForm(good)).value("errcd", -1), kelvo::server::kReplayedNonce);
}

// Uses a plain client, because these refusals show in the HTTP status and not in a JSON errcd.
TEST_F(Server, TransportLevelRefusals) {
  httplib::Client cli("127.0.0.1", server_->port());
  auto unknown = cli.Post("/kelvo/api/nosuch.php", "a=b", "application/x-www-form-urlencoded");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  // 2u << 20 is 2,097,152 bytes, more than the server takes as a request body. It answers 413
  // instead of dropping the connection, which is why a reply is asserted first.
  auto huge = cli.Post("/kelvo/api/checkalive.php", std::string(2u << 20, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  // Still serving afterwards.
  EXPECT_EQ(Call("checkalive.php", {}).value("errcd", -1), 0);
}

// Members read with [] on a temporary reply become null when they are absent, so a missing msg or
// code fails its comparison.
TEST_F(Server, IdentityGiftAndBlockServices) {
  const std::string a = NewUser(), b = NewUser();
  EXPECT_NE(a, b);
  EXPECT_EQ(Call("checkblack.php", {{"diu", "999999"}}).value("errcd", -1), kelvo::server::kUnknownUser);

  // The admin functions write through the running server's own storage, so the next request sees
  // the change without a restart.
  ASSERT_TRUE(kelvo::server::AdminSetBlock(server_->db(), std::stoll(a), "Blocked for cheating"));
  EXPECT_EQ(Call("checkblack.php", {{"diu", a}})["msg"], "Blocked for cheating");
  EXPECT_EQ(Call("checkblack.php", {{"diu", b}})["msg"], "");

  // Having no gift is a normal reply with an empty code and val 0, while redeeming a gift that is
  // not there is the error kNotFound.
  auto none = Call("getgiftcode.php", {{"diu", a}});
  EXPECT_EQ(none["code"], "");
  EXPECT_EQ(none["val"], 0);
  EXPECT_EQ(Call("updategiftfin.php", {{"diu", a}}).value("errcd", -1), kelvo::server::kNotFound);
  // The negative value checks that the sign survives storage and the reply.
  ASSERT_TRUE(kelvo::server::AdminSetGift(server_->db(), std::stoll(a), "AbC123", -3));
  auto gift = Call("getgiftcode.php", {{"diu", a}});
  EXPECT_EQ(gift["code"], "AbC123");
  EXPECT_EQ(gift["val"], -3);
  EXPECT_EQ(Call("updategiftfin.php", {{"diu", a}}).value("errcd", -1), 0);
  EXPECT_EQ(Call("getgiftcode.php", {{"diu", a}})["val"], 0);  // redeemed once only
  EXPECT_FALSE(kelvo::server::AdminSetGift(server_->db(), 424242, "x", 1));
}

// Logins fall on three days: one on the first, two on the second, one on the third, which is
// today. Distinct days before today give val 2; counting rows would give 3 or 4.
TEST_F(Server, LoginDaysAndUsedTicketsComeFromTheLogs) {
  const std::string u = NewUser();
  auto login = [&] {
    Call("loginlog.php", {{"diu", u}, {"play_cnt", "1"}, {"ticket", "5"}, {"level_clear", "3"}, {"stars", "7"}});
  };
  login();
  now_ += 86400;
  login();
  login();
  now_ += 86400;
  login();  // today: not counted, the game adds today itself
  // 638700000001234567 is larger than 2^53, so a double could not hold it exactly. The reply
  // returns it as a string with the same digits.
  auto t1 = Call("ticketlog.php", {{"diu", u}, {"k", "2"}, {"ti", "638700000001234567"}, {"ap", "1"}, {"af", "2"}});
  EXPECT_EQ(t1["kind"], 2);
  EXPECT_EQ(t1["tick"], "638700000001234567");
  // A resent row is echoed again but counted once.
  Call("ticketlog.php", {{"diu", u}, {"k", "2"}, {"ti", "638700000001234567"}, {"ap", "1"}, {"af", "2"}});
  // Digits followed by other characters are refused as a whole, not read as 12, and the refused
  // row must not change the num checked below.
  EXPECT_EQ(Call("ticketlog.php", {{"diu", u}, {"k", "2"}, {"ti", "12x"}, {"ap", "1"}, {"af", "0"}}).value("errcd", -1),
            kelvo::server::kBadRequest);
  auto r = Call("getlogindays_usedtickets.php", {{"diu", u}});
  EXPECT_EQ(r["errcd"], 0);
  EXPECT_EQ(r["val"], 2);
  EXPECT_EQ(r["num"], 3);
}

// The clock stands still here, so the two players with 900 also tie on time and the smaller user
// id comes first: users[1], then users[2].
TEST_F(Server, LevelBoardRanksAndPages) {
  std::vector<std::string> users;
  const int scores4[] = {500, 900, 900, 100, 700};
  for (int s : scores4) {
    users.push_back(NewUser());
    auto r = Call("entryrank4.php", {{"diu", users.back()}, {"score", std::to_string(s / 10)}, {"score4", std::to_string(s)}});
    EXPECT_EQ(r["score4"], s);
  }
  // A lower late report keeps the better score.
  EXPECT_EQ(Call("entryrank4.php", {{"diu", users[0]}, {"score", "1"}, {"score4", "1"}})["score4"], 500);
  // Competition ranks: 900, 900, 700, 500, 100 -> 1, 1, 3, 4, 5.
  EXPECT_EQ(Call("getrank4.php", {{"diu", users[2]}})["userrank"], 1);
  EXPECT_EQ(Call("getrank4.php", {{"diu", users[0]}})["userrank"], 4);
  // Rank 0 means that the player has no row on the board; real ranks start at 1.
  const std::string unranked = NewUser();
  EXPECT_EQ(Call("getrank4.php", {{"diu", unranked}})["userrank"], 0);

  Call("updatelbname4.php", {{"diu", users[1]}, {"lbname", "Zoë\x01 the very long name here"}});
  // A diu of 0 stands for no player: the list starts at the top and userrank is 0.
  auto top = Call("getranklist4.php", {{"diu", "0"}, {"limit", "100"}});
  EXPECT_EQ(top["userrank"], 0);
  EXPECT_EQ(top["list_score"], json({900, 900, 700, 500, 100}));
  EXPECT_EQ(top["list_userid"][0], std::stoi(users[1]));
  EXPECT_EQ(top["list_username"][0], "Zoë the very lon");  // control dropped, 16 characters kept
  EXPECT_EQ(top["list_username"][1], "");

  // The player with 100 is last of five. A page of 2 starts one row before the player, which gives
  // 500 and 100, and userrank 5 is still the rank on the whole board.
  auto around = Call("getranklist4.php", {{"diu", users[3]}, {"limit", "2"}});
  EXPECT_EQ(around["userrank"], 5);
  EXPECT_EQ(around["list_score"], json({500, 100}));

  // Removing one of the two players with 900 leaves the other at rank 1, and the removed player is
  // unranked again.
  EXPECT_EQ(Call("delrank4.php", {{"diu", users[1]}})["errcd"], 0);
  EXPECT_EQ(Call("getrank4.php", {{"diu", users[2]}})["userrank"], 1);
  EXPECT_EQ(Call("getrank4.php", {{"diu", users[1]}})["userrank"], 0);
}

TEST_F(Server, CourseBoardKeepsItsOwnNameAndScores) {
  const std::string u = NewUser();
  EXPECT_EQ(Call("cs_sendscore.php", {{"diu", u}, {"course", "2"}, {"stars", "20"}, {"strks", "30"}, {"score", "20970"}})["errcd"], 0);
  auto r = Call("cs_entryrank.php", {{"diu", u}, {"lbname", "Kel"}, {"score", "20970"}});
  EXPECT_EQ(r["score"], 20970);
  EXPECT_EQ(Call("cs_getrank.php", {{"diu", u}})["userrank"], 1);
  auto list = Call("cs_getranklist.php", {{"diu", "0"}, {"limit", "100"}});
  EXPECT_EQ(list["list_username"], json({"Kel"}));
  EXPECT_EQ(Call("cs_updatelbname4.php", {{"diu", u}, {"lbname", "Vo"}})["lbname"], "Vo");
  EXPECT_EQ(Call("getrank4.php", {{"diu", u}})["userrank"], 0);
  EXPECT_EQ(Call("cs_delrank.php", {{"diu", u}})["errcd"], 0);
  EXPECT_EQ(Call("cs_getrank.php", {{"diu", u}})["userrank"], 0);
}

TEST_F(Server, PlayLogsAndMissions) {
  const std::string u = NewUser();
  FormFields best = {{"diu", u}, {"lv", "12"}, {"strks", "1"}, {"gamecnt", "9"}, {"ballid", "3"}};
  // Adds 5 × 7 = 35 numbered fields, from strk0 to dir4, shot by shot. The order matters because
  // the fields are signed and checked in the order they are sent. The first two shots carry
  // negative values, the other three are zeros.
  for (int i = 0; i < 5; ++i) {
    for (const char* c : {"strk", "rcnt", "posx", "posy", "posz", "pw", "dir"}) {
      best.emplace_back(c + std::to_string(i), i < 2 ? "-123457" : "0");
    }
  }
  EXPECT_EQ(Call("bestshot.php", best)["errcd"], 0);
  EXPECT_EQ(server_->db()->QueryInt("SELECT COUNT(*) FROM bestshot_logs", {}), 1);
  EXPECT_EQ(Call("clearnum.php", {{"diu", u}, {"lv", "12"}, {"strks", "1"}, {"gamecnt", "9"}, {"ballid", "3"}})["errcd"], 0);
  // 5 is still accepted for f and 6 is refused, which pins the upper end of its range.
  EXPECT_EQ(Call("goldticketlog.php", {{"diu", u}, {"f", "5"}})["errcd"], 0);
  EXPECT_EQ(Call("goldticketlog.php", {{"diu", u}, {"f", "6"}})["errcd"], kelvo::server::kBadRequest);
  // The log must be a JSON object; an array is valid JSON but is refused.
  EXPECT_EQ(Call("writetmlog.php", {{"keyno", "1"}, {"diu", u}, {"logjson", "[1,2]"}})["errcd"],
            kelvo::server::kBadRequest);
  EXPECT_EQ(Call("writetmlog.php", {{"keyno", "1"}, {"diu", u}, {"logjson", R"({"userID":"1"})"}})["errcd"], 0);

  // Week -1 asks for every mission. A request for week 1 returns the rows marked 1 and those
  // marked -1, so it must be shorter than the full list.
  auto all = Call("getmissionlist_4_10.php", {{"week", "-1"}, {"opnum", "0"}, {"mver", "41100"}});
  ASSERT_EQ(all["resultcsv"].size(), kelvo::server::DefaultMissions().size());
  auto monday = Call("getmissionlist_4_10.php", {{"week", "1"}, {"opnum", "0"}, {"mver", "41100"}});
  EXPECT_LT(monday["resultcsv"].size(), all["resultcsv"].size());
  for (const auto& line : monday["resultcsv"]) {
    const std::string s = line;
    // Five commas mean six fields. The week is the second one, and stoi stops at the comma after
    // it.
    EXPECT_EQ(std::count(s.begin(), s.end(), ','), 5) << s;
    const auto week = std::stoi(s.substr(s.find(',') + 1));
    EXPECT_TRUE(week == 1 || week == -1) << s;
  }
}

// Restarting keeps the folder but not the server object, so whatever is found afterwards was read
// back from the database. The new user id must be larger than the old one: ids go on counting and
// are not handed out again.
TEST_F(Server, DataSurvivesARestart) {
  const std::string u = NewUser();
  Call("entryrank4.php", {{"diu", u}, {"score", "3000"}, {"score4", "30000"}});
  RestartServer();
  EXPECT_EQ(Call("getrank4.php", {{"diu", u}})["userrank"], 1);
  EXPECT_GT(std::stoll(NewUser()), std::stoll(u));
}

TEST_F(Server, ServesTheConfigurationDocumentAndMusic) {
  httplib::Client cli("127.0.0.1", server_->port());
  auto doc = cli.Get("/ap/adorder/9011.txt");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->status, 200);
  EXPECT_TRUE(json::parse(doc->body, nullptr, false).is_object());
  auto android = cli.Get("/ap/adorder/9011A.txt");  // falls back to the common document
  ASSERT_TRUE(android);
  EXPECT_EQ(android->body, doc->body);

  // Neither SetUp nor this test creates the sound folder; the server has to, or the stream would
  // fail without a word and the request below would miss. The temporary stream closes at the end
  // of its statement, so the file is complete before it is fetched.
  std::ofstream(dir_ / "sound" / "World3.ogg") << "OggS-bytes";
  // Lies one level above the sound folder, where ..%2Fsecret.txt points once decoded. As the file
  // exists, the 404 below shows that the path was refused and not that nothing was there.
  std::ofstream(dir_ / "secret.txt") << "no";
  auto track = cli.Get("/sound/World3.ogg");
  ASSERT_TRUE(track);
  EXPECT_EQ(track->status, 200);
  EXPECT_EQ(track->body, "OggS-bytes");
  // Tracks shipped in the content folder are served when the operator's folder lacks them.
  std::filesystem::create_directories(dir_ / "content" / "sounds" / "world");
  std::ofstream(dir_ / "content" / "sounds" / "world" / "World9_BGM.mp3") << "ID3";
  auto shipped = cli.Get("/sound/World9_BGM.mp3");
  ASSERT_TRUE(shipped);
  EXPECT_EQ(shipped->body, "ID3");
  EXPECT_EQ(shipped->get_header_value("Content-Type"), "audio/mpeg");
  for (const char* path : {"/sound/..%2Fsecret.txt", "/sound/.hidden", "/sound/missing.ogg", "/ap/adorder/nope.txt"}) {
    auto res = cli.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

}  // namespace

// Names on the boards: valid UTF-8 only, control characters dropped, at most 16 UTF-16 units
// as the game counts (a pair is never split); a refused name leaves the stored one.
TEST_F(Server, BoardNamesAreCheckedAndCutAsTheGameCounts) {
  const std::string u = NewUser();
  struct Case {
    std::string sent;
    int errcd;
    std::string stored;
  };
  // The cases build on each other: a refused name leaves "Tabhere" from the case before. An emoji
  // takes two UTF-16 units, so after 15 letters it would end at 17 and is dropped whole, while
  // after 14 it ends at exactly 16 and stays. The bad inputs are a cut-off sequence, an overlong
  // slash and an encoded surrogate.
  const Case cases[] = {
      {"あいうえおかきくけこさしすせそたち", 0, "あいうえおかきくけこさしすせそた"},
      {"abcdefghijklmno\U0001F600", 0, "abcdefghijklmno"},
      {"abcdefghijklmn\U0001F600", 0, "abcdefghijklmn\U0001F600"},
      {"Tab\there", 0, "Tabhere"},
      {"bad \xC3(", kelvo::server::kBadRequest, "Tabhere"},
      {"overlong \xC0\xAF", kelvo::server::kBadRequest, "Tabhere"},
      {"surrogate \xED\xA0\x80", kelvo::server::kBadRequest, "Tabhere"},
      {"", 0, ""},
  };
  // The player needs a score first, because only players with a row appear in the list read below.
  Call("entryrank4.php", {{"diu", u}, {"score", "1000"}, {"score4", "10000"}});
  for (const Case& c : cases) {
    auto r = Call("updatelbname4.php", {{"diu", u}, {"lbname", c.sent}});
    EXPECT_EQ(r.value("errcd", -1), c.errcd) << c.sent;
    if (c.errcd != 0) EXPECT_EQ(r.value("error_msg", ""), "the name is not valid UTF-8");
    else EXPECT_EQ(r["lbname"], c.stored);
    auto top = Call("getranklist4.php", {{"diu", "0"}, {"limit", "100"}});
    EXPECT_EQ(top["list_username"][0], c.stored) << c.sent;
  }
  // The course board applies the same check to the name that comes with a score; the byte FF does
  // not occur in UTF-8.
  EXPECT_EQ(Call("cs_entryrank.php", {{"diu", u}, {"lbname", "x\xFF"}, {"score", "5"}}).value("errcd", -1),
            kelvo::server::kBadRequest);
}

// The page around a player never starts inside a group of tied rows, so the game's numbering
// (upwards from the player's rank) gives every row its real rank.
TEST_F(Server, ThePageAroundAPlayerStartsAtTheFirstOfTiedRows) {
  const int scores4[] = {900, 800, 800, 800, 700, 600};  // ranks 1, 2, 2, 2, 5, 6
  std::vector<std::string> users;
  // The score field is the same for all, so the order comes from score4 alone, and ties follow the
  // order in which the users were made.
  for (int s : scores4) {
    users.push_back(NewUser());
    Call("entryrank4.php", {{"diu", users.back()}, {"score", "1"}, {"score4", std::to_string(s)}});
  }
  // Player at 700 (position 4); a page of 4 would start at position 2, inside the 800s.
  auto around = Call("getranklist4.php", {{"diu", users[4]}, {"limit", "4"}});
  EXPECT_EQ(around["userrank"], 5);
  EXPECT_EQ(around["list_score"], json({800, 800, 800, 700}));
  // A page of 2 cannot hold the whole group and the player: it starts at the player's group.
  around = Call("getranklist4.php", {{"diu", users[4]}, {"limit", "2"}});
  EXPECT_EQ(around["list_score"], json({700, 600}));
}

TEST_F(Server, SeededBoardsAreTheSameForTheSameSeed) {
  auto board = [&](std::uint64_t seed) {
    // The server must be stopped before its database files are deleted. The -wal and -shm files go
    // too, since SQLite could otherwise apply an old log to the new database.
    server_.reset();
    for (const char* f : {"kelvo.db", "kelvo.db-wal", "kelvo.db-shm"}) std::filesystem::remove(dir_ / f);
    StartServer();
    const auto [first, last] = kelvo::server::AdminSeedBoard(server_->db(), 300, seed, 1700000000);
    // 300 users with consecutive ids, both ends included, differ by 299.
    EXPECT_EQ(last - first, 299);
    return Call("getranklist4.php", {{"diu", "0"}, {"limit", "100"}});
  };
  // The three boards are built from left to right, each in a fresh database, so the server left
  // running holds the one with seed 8.
  const json a = board(7), b = board(7), c = board(8);
  EXPECT_EQ(a["list_score"], b["list_score"]);
  EXPECT_EQ(a["list_username"], b["list_username"]);
  EXPECT_NE(a["list_score"], c["list_score"]);
  ASSERT_EQ(a["list_score"].size(), 100u);
  // Best first, some ties, some players without a name (the game shows their default name).
  int ties = 0, unnamed = 0;
  for (size_t i = 1; i < 100; ++i) {
    EXPECT_GE(a["list_score"][i - 1], a["list_score"][i]);
    ties += a["list_score"][i - 1] == a["list_score"][i];
  }
  for (const auto& n : a["list_username"]) unnamed += n == "";
  EXPECT_GT(ties, 0);
  EXPECT_GT(unnamed, 0);
  // Read from that last board; seeding fills the course board as well as the level board.
  const json cs = Call("cs_getranklist.php", {{"diu", "0"}, {"limit", "100"}});
  EXPECT_EQ(cs["list_score"].size(), 100u);
}
