// MyWebRequest: what goes on the wire (capture server) and every operation against kelvo-server.
#include "engine/crypto/Md5.h"
#include "server/kelvo-server/Storage.h"
#include "tests/game/net/NetFixture.h"

using kelvo::MyWebRequest;
using kelvo::ParamsKeyAndValue;
using kelvo::WebRequestData;
using kelvo::server::FormFields;

namespace {

using WebRequest = NetFixture;

// Keeps the order and any repeated keys, so a test can compare the exact sequence sent.
std::vector<std::string> Keys(const FormFields& f) {
  std::vector<std::string> k;
  for (auto& [key, value] : f) k.push_back(key);
  return k;
}
// Returns the first match. The marker text tells a field that was not sent from one sent empty.
std::string Value(const FormFields& f, const std::string& key) {
  for (auto& [k, v] : f)
    if (k == key) return v;
  return "<missing>";
}
// Checks the shape only: 36 characters, dashes at four fixed places and nowhere else, and
// lower-case hex digits between them.
bool IsUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
    if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    if (std::isupper(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// The signature is the MD5 of the head, the values joined without separators, and the tail. The
// empty y adds nothing, so a, "" and b sign as "ab", the same as a and b alone.
TEST_F(WebRequest, SignatureCoversHeadValuesInOrderAndTail) {
  const std::vector<ParamsKeyAndValue> abc = {{"x", "a"}, {"y", ""}, {"z", "b"}};
  const std::string expected = engine::Md5Hex(settings_.hashHead + "ab" + settings_.hashTail);
  EXPECT_EQ(web_->HashStringForRequestParam(abc), expected);
  EXPECT_EQ(expected.size(), 32u);
  // Keys are not signed; order of values is.
  EXPECT_EQ(web_->HashStringForRequestParam({{"p", "a"}, {"q", "b"}}), expected);
  EXPECT_NE(web_->HashStringForRequestParam({{"z", "b"}, {"x", "a"}}), expected);
  const auto nonce = MyWebRequest::GetRandomParam();
  EXPECT_EQ(nonce.key, "rand");
  EXPECT_TRUE(IsUuid(nonce.value)) << nonce.value;
  // Each call must give a new value, or two requests with the same fields would carry the same
  // signature.
  EXPECT_NE(MyWebRequest::GetRandomParam().value, nonce.value);
}

// rand is added after the operation's own fields and is signed with them; ck comes last and signs
// everything before it. For this call the signed text is head, 42, 3000, 30123, the rand value,
// tail.
TEST_F(WebRequest, FormEndsWithRandThenCkAndCkSignsTheSentValues) {
  CaptureServer cap;
  web_->fallbackAppSVURL = cap.Url();
  auto o = Run([&](auto cb) { web_->SendScore4("42", 3000, 30123, cb); });
  ASSERT_TRUE(o.hasReply);
  ASSERT_EQ(cap.hits().size(), 1u);
  EXPECT_EQ(cap.hits()[0].path, "/kelvo/api/entryrank4.php");
  const FormFields f = cap.LastFields();
  EXPECT_EQ(Keys(f), (std::vector<std::string>{"diu", "score", "score4", "rand", "ck"}));
  EXPECT_EQ(Value(f, "score4"), "30123");
  EXPECT_TRUE(IsUuid(Value(f, "rand")));
  EXPECT_EQ(Value(f, "ck"), engine::Md5Hex(settings_.hashHead + "42" + "3000" + "30123" + Value(f, "rand") +
                                           settings_.hashTail));
  // Negative integers are plain decimal text.
  Run([&](auto cb) { web_->SendTicketLog("42", -1, "638700000001234567", 0, -5, cb); });
  EXPECT_EQ(Value(cap.LastFields(), "af"), "-5");
}

// The signature is taken over the raw UTF-8 bytes, not over the percent-encoded form that travels
// in the body. Signing the encoded text would not match what a server computes after decoding the
// form.
TEST_F(WebRequest, NonAsciiNameIsSignedOverUtf8AndPercentEncoded) {
  const std::string name = "Zo\xC3\xAB \xE5\x90\x8D";  // "Zoë 名"
  CaptureServer cap;
  web_->fallbackAppSVURL = cap.Url();
  Run([&](auto cb) { web_->EntryLBName("7", name, cb); });
  // at() throws if no request arrived, which fails the test instead of reading past the end.
  const std::string body = cap.hits().at(0).body;
  // A space travels as a plus sign, and each byte of a non-ASCII character as its own %XX. The
  // closing & shows that the name ends there.
  EXPECT_NE(body.find("lbname=Zo%C3%AB+%E5%90%8D&"), std::string::npos) << body;
  const FormFields f = cap.LastFields();
  EXPECT_EQ(Value(f, "ck"), engine::Md5Hex(settings_.hashHead + "7" + name + Value(f, "rand") + settings_.hashTail));

  // The reference server checks the same signature and stores the name.
  web_->fallbackAppSVURL = server_->ApiURL();
  // The user must be created after the base URL is back on the reference server, because the
  // capture server stores nothing.
  const std::string uid = NewUser();
  auto o = Run([&](auto cb) { web_->EntryLBName(uid, name, cb); });
  ASSERT_TRUE(o.hasReply);
  EXPECT_EQ(o.reply.errcd, 0);
  EXPECT_EQ(o.reply.lbname, name);
}

// The callback must run exactly as for a success, but with no reply, so callers can stop waiting.
// The first case has a well-formed body and still counts as a failure: the HTTP status is decided
// before the content. A JSON list is refused too, since a reply has to be an object.
TEST_F(WebRequest, FailuresReachTheCallbackAsNothing) {
  CaptureServer cap;
  web_->fallbackAppSVURL = cap.Url();
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string contentType;
  } cases[] = {
      {"HTTP 500 with a JSON body", 500, R"({"errcd":0,"userid":"9"})", "application/json"},
      {"HTTP 404", 404, "", "text/plain"},
      {"HTML page with status 200", 200, "<html><body>maintenance</body></html>", "text/html"},
      {"empty body", 200, "", "application/json"},
      {"JSON list", 200, "[1,2,3]", "application/json"},
  };
  for (const auto& c : cases) {
    cap.status = c.status;
    cap.body = c.body;
    cap.contentType = c.contentType;
    auto o = Run([&](auto cb) { web_->CheckAlive(cb); });
    // called and hasReply are separate so that a callback with nothing can be told from one that
    // never ran.
    EXPECT_TRUE(o.called) << c.what;
    EXPECT_FALSE(o.hasReply) << c.what;
  }
  // Nobody listening.
  web_->fallbackAppSVURL = "http://127.0.0.1:1/kelvo/api/";
  auto refused = Run([&](auto cb) { web_->CheckAlive(cb); });
  EXPECT_FALSE(refused.hasReply);
}

TEST_F(WebRequest, ReplyDelayedPastTheTimeOutIsNothing) {
  CaptureServer cap;
  cap.delayMs = 7000;
  web_->fallbackAppSVURL = cap.Url();
  // The wait is longer than the 7 s delay, so the test ends on the client's own time-out and not
  // on the limit of the wait.
  auto o = Run([&](auto cb) { web_->CheckAlive(cb); }, 15.0);
  EXPECT_TRUE(o.called);
  EXPECT_FALSE(o.hasReply);
}

// The form always has 42 fields: 5 leading ones, 5 groups of 7, then rand and ck. Missing groups
// are sent as zeros, which keeps the number and order of fields fixed for the server.
TEST_F(WebRequest, BestShotSendsFiveGroupsWithMissingOnesAsZero) {
  CaptureServer cap;
  web_->fallbackAppSVURL = cap.Url();
  web_->SendBestShotLog("5", 12, 2, 31, 4, {1, 2}, {0, 1}, {{{123457, -2, 30}}, {{4, 5, 6}}}, {5000, 7000},
                        {-4500000, 900000});
  // This operation takes no callback, so the test runs frames until the server has seen the
  // request.
  ASSERT_TRUE(Frames([&] { return cap.hits().size() == 1; }));
  const FormFields f = cap.LastFields();
  ASSERT_EQ(f.size(), 5u + 35u + 2u);
  const char* cols[] = {"strk", "rcnt", "posx", "posy", "posz", "pw", "dir"};
  const std::vector<std::vector<std::string>> expected = {
      {"1", "0", "123457", "-2", "30", "5000", "-4500000"},
      {"2", "1", "4", "5", "6", "7000", "900000"},
  };
  for (int g = 0; g < 5; ++g) {
    for (int c = 0; c < 7; ++c) {
      // Group g starts at field 5 + g * 7. For example, pw of group 1 is field 5 + 7 + 5 = 17 and
      // must hold 7000.
      const auto& [key, value] = f[5 + g * 7 + c];
      EXPECT_EQ(key, cols[c] + std::to_string(g));
      EXPECT_EQ(value, g < 2 ? expected[g][c] : "0") << key;
    }
  }
  EXPECT_EQ(f[40].first, "rand");
  // A group is real only when every list has the element: a short direction list zeroes group 1.
  web_->SendBestShotLog("5", 12, 2, 31, 4, {1, 2}, {0, 1}, {{{1, 1, 1}}, {{2, 2, 2}}}, {1, 2}, {9});
  ASSERT_TRUE(Frames([&] { return cap.hits().size() == 2; }));
  EXPECT_EQ(Value(cap.LastFields(), "strk0"), "1");
  // Group 1 has a stroke, a position and a power but no direction, so even its stroke is sent as
  // 0.
  EXPECT_EQ(Value(cap.LastFields(), "strk1"), "0");
}

// With the flag set, both list calls replace the caller's id with 0 and the limit with 100, even
// where 50 was asked for. Without it the caller's id is sent.
TEST_F(WebRequest, Top100RankListSendsUserZeroAndLimit100) {
  CaptureServer cap;
  web_->fallbackAppSVURL = cap.Url();
  Run([&](auto cb) { web_->GetRankList("12345", 100, true, cb); });
  Run([&](auto cb) { web_->CSGetRankList("12345", 50, true, cb); });
  Run([&](auto cb) { web_->GetRankList("12345", 100, false, cb); });
  auto hits = cap.hits();
  ASSERT_EQ(hits.size(), 3u);
  auto f0 = kelvo::server::ParseForm(hits[0].body).value();
  auto f1 = kelvo::server::ParseForm(hits[1].body).value();
  auto f2 = kelvo::server::ParseForm(hits[2].body).value();
  EXPECT_EQ(hits[1].path, "/kelvo/api/cs_getranklist.php");
  for (auto* f : {&f0, &f1}) {
    EXPECT_EQ(Value(*f, "diu"), "0");
    EXPECT_EQ(Value(*f, "limit"), "100");
  }
  EXPECT_EQ(Value(f2, "diu"), "12345");
}

// The first request is still waiting for its delayed reply when the URL changes. It must finish
// against the first server, while the next request goes to the second.
TEST_F(WebRequest, BaseUrlIsReadWhenEachRequestIsBuilt) {
  CaptureServer first, second;
  first.delayMs = 300;
  web_->fallbackAppSVURL = first.Url();
  // Shared ownership, because a failed ASSERT leaves the test while the request is pending and its
  // callback may still write here. 0 means no answer yet, 1 a reply and -1 nothing.
  auto a = std::make_shared<int>(0);
  web_->CheckAlive([a](const WebRequestData* r) { *a = r ? 1 : -1; });
  ASSERT_TRUE(Frames([&] { return first.hits().size() == 1; }));  // waiting for its reply
  web_->fallbackAppSVURL = second.Url();
  auto b = Run([&](auto cb) { web_->CheckAlive(cb); });
  EXPECT_TRUE(b.hasReply);
  ASSERT_TRUE(Frames([&] { return *a != 0; }));
  EXPECT_EQ(*a, 1);
  EXPECT_EQ(first.hits().size(), 1u);
  EXPECT_EQ(second.hits().size(), 1u);
}

TEST_F(WebRequest, CallbacksRunInsideFramesOnly) {
  auto called = std::make_shared<bool>(false);
  web_->CheckAlive([called](const WebRequestData*) { *called = true; });
  // Waits for the network alone, without running a frame, so the reply can be complete while the
  // callback has not run.
  ASSERT_TRUE(engine::HttpClient::Instance().WaitForCompletion(std::chrono::seconds(5)));
  EXPECT_FALSE(*called);  // the reply is in, but only a frame hands it over
  ASSERT_TRUE(Frames([&] { return *called; }));
}

// Every operation against the reference server, which refuses any field that is missing,
// extra or out of order, and any bad signature.
TEST_F(WebRequest, EveryOperationIsAcceptedByTheReferenceServer) {
  // The calls build on each other: the user must exist before anything is sent, and a score must
  // be entered before the rank and the list can show it.
  const std::string uid = NewUser();
  ASSERT_FALSE(uid.empty());
  // Runs one operation, expects a reply with error code 0 and hands it back for further checks. It
  // uses EXPECT, so one refused operation does not hide the results of the others.
  auto ok = [&](const char* what, const std::function<void(kelvo::WebRequestCallback)>& start) {
    auto o = Run(start);
    EXPECT_TRUE(o.hasReply) << what;
    EXPECT_EQ(o.reply.errcd, 0) << what << ": " << o.reply.error_msg;
    return o.reply;
  };
  ok("CheckAlive", [&](auto cb) { web_->CheckAlive(cb); });
  EXPECT_EQ(ok("CheckBlack", [&](auto cb) { web_->CheckBlack(uid, cb); }).msg, "");
  ok("GetGiftCode", [&](auto cb) { web_->GetGiftCode(uid, cb); });
  ok("GetLoginDays", [&](auto cb) { web_->GetLoginDaysAndUsedTickets(uid, cb); });
  EXPECT_EQ(ok("SendScore4", [&](auto cb) { web_->SendScore4(uid, 3002, 30020, cb); }).score4, 30020);
  // The only ranked user on this server is the one created here, hence rank 1 and a list of one
  // id.
  EXPECT_EQ(ok("GetRank", [&](auto cb) { web_->GetRank(uid, cb); }).userrank, 1);
  auto list = ok("GetRankList", [&](auto cb) { web_->GetRankList(uid, 100, false, cb); });
  EXPECT_EQ(list.list_userid, std::vector<int32_t>{std::stoi(uid)});
  ok("EntryLBName", [&](auto cb) { web_->EntryLBName(uid, "Kel", cb); });
  ok("CSSendScore", [&](auto cb) { web_->CSSendScore(uid, 1, 20, 30, cb); });
  EXPECT_EQ(ok("CSEntryRank", [&](auto cb) { web_->CSEntryRank(uid, "Kel", 20970, cb); }).score, 20970);
  ok("CSGetRank", [&](auto cb) { web_->CSGetRank(uid, cb); });
  ok("CSGetRankList", [&](auto cb) { web_->CSGetRankList(uid, 100, true, cb); });
  ok("CSEntryLBName", [&](auto cb) { web_->CSEntryLBName(uid, "Kel", cb); });

  auto info = ok("GetTournamentInfo", [&](auto cb) { web_->GetTournamentInfo(cb); });
  // Stops here if there is no row, because the next lines read the first one and take the
  // tournament number from it.
  ASSERT_EQ(info.resultcsv.size(), 1u);
  const std::string row = info.resultcsv[0];
  // Seven commas make eight columns; the first is the tournament number used by the calls below.
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), 7);
  const int keyno = std::stoi(row.substr(0, row.find(',')));
  ok("SendScoreTournament", [&](auto cb) { web_->SendScoreTournament(uid, keyno, 3, 7, 1, 0, 2, 1, cb); });
  ok("CheckOpenTournament", [&](auto cb) { web_->CheckOpenTournament(keyno, cb); });
  ok("ResetScoreTournament", [&](auto cb) { web_->ResetScoreTournament(uid, keyno, cb); });
  // Called through Run and not through ok, since an error code is the expected answer here.
  auto prev = Run([&](auto cb) { web_->GetPrevRankTournament(uid, keyno, cb); });
  EXPECT_EQ(prev.reply.errcd, 81);  // still running: not aggregated
  ok("GetGiftListTournament", [&](auto cb) { web_->GetGiftListTournament(uid, cb); });
  ok("GetPointRankingTournament", [&](auto cb) { web_->GetPointRankingTournament(uid, 1, cb); });
  EXPECT_NE(ok("GetAboutPt", [&](auto cb) { web_->GetAboutPt(cb); }).msg, "");
  EXPECT_EQ(ok("GetTmInfoAndCnt", [&](auto cb) { web_->GetTmInfoAndCnt(uid, cb); }).resultcsv.size(), 1u);
  ok("GetPTMList", [&](auto cb) { web_->GetPTMList(cb); });
  auto gift = Run([&](auto cb) { web_->UpdateTournamentGiftFin(uid, {keyno, keyno + 1}, cb); });
  EXPECT_EQ(gift.reply.errcd, kelvo::server::kNotFound);  // accepted as a request; nothing to collect
  auto tl = ok("SendTicketLog", [&](auto cb) { web_->SendTicketLog(uid, 3, "638700000001234567", 1, 0, cb); });
  EXPECT_EQ(tl.kind, 3);
  EXPECT_EQ(tl.tick, "638700000001234567");
  auto missions = ok("GetMissionList", [&](auto cb) { web_->GetMissionList(-1, 0, cb); });
  EXPECT_FALSE(missions.resultcsv.empty());

  // The operations without a callback: their rows reach the server's tables.
  web_->SendLoginLog(uid, 3, 10, 5, 12);
  web_->SendGoldTicketLog(uid, 5);
  web_->SendClearNumLog(uid, 12, 2, 31, 4);
  web_->SendBestShotLog(uid, 12, 1, 31, 4, {1}, {0}, {{{1, 2, 3}}}, {5000}, {900});
  web_->SendWriteTmLog(uid, keyno, R"({"userID":")" + uid + R"(","listShotLog":[]})");
  // The scores entered above gave these users rows in both rank tables, so a count of 0 later
  // shows that the deletes arrived.
  web_->DeleteRank4(uid);
  web_->CSDeleteRank(uid);
  auto count = [&](const char* table) {
    return server_->db()->QueryInt(std::string("SELECT COUNT(*) FROM ") + table, {});
  };
  // The requests may finish in any order, so all counts are polled together until they hold at
  // once.
  ASSERT_TRUE(Frames([&] {
    return count("logins") == 1 && count("gold_ticket_logs") == 1 && count("clear_logs") == 1 &&
           count("bestshot_logs") == 1 && count("tm_logs") == 1 && count("rank4") == 0 && count("rank_cs") == 0;
  }));
}

// Decoding is tolerant field by field: an unknown name is ignored, and a value of the wrong type
// leaves its field at the default without rejecting the rest.
TEST(WebRequestData, DecodesFieldsByNameAndLeavesTheRestEmpty) {
  auto d = WebRequestData::FromJson(R"({"errcd":3,"error_msg":"no","userid":123,"list_userid":[1,2],
      "list_score":[5,"x"],"list_username":["a",""],"resultcsv":["1,2"],"val":-7,"msg":"m",
      "list_season_info":[4,25,32],"score4":2.0,"kind":"5","unknown":{"x":1}})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->errcd, 3);
  EXPECT_EQ(d->error_msg, "no");
  // The id arrives as a number but is kept as text.
  EXPECT_EQ(d->userid, "123");
  EXPECT_EQ(d->list_userid, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(d->list_score.empty());  // a list with a wrong entry is left out whole
  EXPECT_EQ(d->list_username, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(d->val, -7);
  // 2.0 has no fraction, so it is accepted as the integer 2.
  EXPECT_EQ(d->score4, 2);
  EXPECT_EQ(d->kind, 0);  // text where a number belongs
  EXPECT_EQ(d->list_season_info, (std::vector<int32_t>{4, 25, 32}));
  EXPECT_TRUE(d->code.empty());
  EXPECT_EQ(d->num, 0);
  EXPECT_EQ(WebRequestData::FromJson("{}")->errcd, 0);
  EXPECT_EQ(WebRequestData::FromJson(R"({"errcd":4294967296})")->errcd, 0);  // beyond 32 bits
  // Round trip through the JSON form.
  auto again = WebRequestData::FromJson(d->ToJson().dump());
  ASSERT_TRUE(again);
  // Comparing the JSON forms covers the fields that are not checked one by one above.
  EXPECT_EQ(again->ToJson(), d->ToJson());
  EXPECT_EQ(again->list_season_info, d->list_season_info);
  // Anything whose top level is not a complete JSON object gives no data at all, unlike "{}",
  // which gives a reply with default fields.
  for (const char* bad : {"", "null", "[]", "\"text\"", "{\"errcd\":", "<html></html>", "42"}) {
    EXPECT_FALSE(WebRequestData::FromJson(bad)) << bad;
  }
}

}  // namespace
