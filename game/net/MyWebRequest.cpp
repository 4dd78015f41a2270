/*
 * Turns each game-server operation into an endpoint name plus an ordered list of text parameters,
 * and funnels them all through Send. Send completes the list and the URL and starts
 * RequestToWebServer as a coroutine on this component, which signs the list, posts it and reports
 * back through the callback. The order of the list matters, since the signature is computed over
 * the values in that order. Server address and language come from hooks on AppFrame when these are
 * set, and otherwise from the fallback fields of the component. Operations that pass an empty
 * callback are fire-and-forget: their replies are dropped undecoded.
 */
#include "game/net/MyWebRequest.h"

#include <chrono>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "game/base/AppFrame.h"
#include "game/base/DeploySettings.h"

namespace kelvo {

namespace {

// Parameters are carried as text, so numbers are converted to plain decimal here before they are
// signed and sent.
std::string S(int32_t v) { return std::to_string(v); }

using Params = std::vector<ParamsKeyAndValue>;

}  // namespace

// The settings are copied once, so the deploy settings must be in place before this component is
// constructed; changing them afterwards has no effect on it.
MyWebRequest::MyWebRequest() {
  const DeploySettings& deploy = DeploySettings::Current();
  KeyForHashHead = deploy.hashHead;
  KeyForHashTail = deploy.hashTail;
  fallbackAppSVURL = deploy.appServerURL;
}

// The hook may be unset, or may yield null or an object of another type, in which case the
// dynamic_cast gives null. Each of these cases falls through to the search by type, so the result
// can still be null when no instance exists.
MyWebRequest* MyWebRequest::Get() {
  if (const auto& slot = AppFrame::Get().webRequest) {
    if (auto* w = dynamic_cast<MyWebRequest*>(slot())) return w;
  }
  return engine::GameObject::FindObjectOfType<MyWebRequest>();
}

// Without the hook nothing is registered, and Get can then reach this component only through its
// search by type.
void MyWebRequest::Awake() {
  // On the application object the application manager reaches it as `webRequest`.
  if (const auto& offer = AppFrame::Get().OfferWebRequest) offer(this, this);
}

// An empty address from the hook counts as not set, so the fallback is used both when the hook is
// missing and when it has nothing to give.
std::string MyWebRequest::CurrentAppSVURL() const {
  if (const auto& url = AppFrame::Get().appServerURL) {
    if (std::string u = url(); !u.empty()) return u;
  }
  return fallbackAppSVURL;
}

// Unlike the address, whatever the hook returns is taken as it is, because 0 is a valid language
// number (English).
int32_t MyWebRequest::CurrentFlagLanguage() const {
  const auto& language = AppFrame::Get().flagLanguage;
  return language ? language() : fallbackFlagLanguage;
}

ParamsKeyAndValue MyWebRequest::GetRandomParam() { return {"rand", engine::Guid::New().ToString()}; }

std::string MyWebRequest::HashStringForRequestParam(const std::vector<ParamsKeyAndValue>& listParams) const {
  // The texts are UTF-8 already, so the bytes signed are the bytes sent.
  std::string text = KeyForHashHead;
  // Only the values are joined, without keys or separators. With head "A", tail "Z" and the values
  // "7" and "12", the signed text is "A712Z". Adding, dropping or reordering a parameter therefore
  // changes the signature, while renaming a key does not.
  for (const auto& p : listParams) text += p.value;
  text += KeyForHashTail;
  return engine::Md5Hex(text);
}

// The parameters are taken by value so that they live in the coroutine's frame. Send has long
// returned by the time the reply arrives, and references to its locals would dangle.
engine::Task MyWebRequest::RequestToWebServer(std::string url, std::vector<ParamsKeyAndValue> listParams,
                                              WebRequestCallback callback) {
  // Building: the fields in list order, then the signature, which is not part of the list.
  engine::HttpFields form;
  // One extra slot is reserved for "ck". The fields are copied out of listParams, which has to
  // stay intact for the hash below.
  form.reserve(listParams.size() + 1);
  for (const auto& p : listParams) form.emplace_back(p.key, p.value);
  form.emplace_back("ck", HashStringForRequestParam(listParams));

  // The completion lambda holds a copy of this future, and setting that copy is what resumes the
  // co_await below.
  engine::Future<engine::HttpResponse> reply;
  engine::HttpClient::Instance().PostForm(url, std::move(form), std::chrono::seconds(WWWRequestTimeOut),
                                          [reply](const engine::HttpResponse& r) mutable { reply.Set(r); });
  // Waiting: the transfer runs on the client's worker; the completion comes back through
  // the frame's poll, so this resumes on the main thread.
  const engine::HttpResponse response = co_await reply;

  // A transfer error brings its own text; otherwise the HTTP status is logged. The callback still
  // runs, with null, so a caller that is waiting for an answer gets one.
  if (!response.ok()) {
    const std::string error = !response.error.empty() ? response.error : "HTTP " + std::to_string(response.status);
    KLOG_DEBUG("net", "url:{} error:{}", url, error);
    if (callback) callback(nullptr);
    co_return;
  }
  // With nobody to receive the record, the body is not parsed at all.
  if (!callback) co_return;
  const auto data = WebRequestData::FromJson(response.body);
  if (!data) KLOG_DEBUG("net", "url:{} error:reply is not a JSON object", url);
  // The record belongs to this coroutine's local data, so a callback must copy what it wants to
  // keep instead of storing the pointer.
  callback(data ? &*data : nullptr);
}

void MyWebRequest::Send(const char* endpoint, std::vector<ParamsKeyAndValue> params, WebRequestCallback callback) {
  // The nonce is added before the task computes the hash, so it is signed too, as the last value
  // ahead of the tail. Two otherwise identical requests thus get different signatures.
  params.push_back(GetRandomParam());
  // The base URL is read now: a change made later affects later requests only.
  std::string url = CurrentAppSVURL() + endpoint;
  StartCoroutine(RequestToWebServer(std::move(url), std::move(params), std::move(callback)));
}

// ---- identity and service checks ----------------------------------------------------------

void MyWebRequest::GetNewUserID(WebRequestCallback callback) {
  // The complete language number goes out as "lang_jp", not a yes/no flag for Japanese.
  Send("newuid.php",
       {{"os", engine::OperatingSystemDescription()},
        {"dvname", engine::DeviceModel()},
        {"lang_jp", S(CurrentFlagLanguage())}},
       std::move(callback));
}

void MyWebRequest::SendLoginLog(const std::string& uid, int32_t playCnt, int32_t tickets, int32_t lvClear,
                                int32_t stars) {
  Send("loginlog.php",
       {{"diu", uid}, {"play_cnt", S(playCnt)}, {"ticket", S(tickets)}, {"level_clear", S(lvClear)}, {"stars", S(stars)}},
       {});
}

// It has no parameters of its own, so the form holds just "rand" and "ck".
void MyWebRequest::CheckAlive(WebRequestCallback callback) { Send("checkalive.php", {}, std::move(callback)); }

void MyWebRequest::CheckBlack(const std::string& uid, WebRequestCallback callback) {
  Send("checkblack.php", {{"diu", uid}}, std::move(callback));
}

void MyWebRequest::GetGiftCode(const std::string& uid, WebRequestCallback callback) {
  Send("getgiftcode.php", {{"diu", uid}}, std::move(callback));
}

void MyWebRequest::UpdateGiftFin(const std::string& uid, WebRequestCallback callback) {
  Send("updategiftfin.php", {{"diu", uid}}, std::move(callback));
}

void MyWebRequest::GetLoginDaysAndUsedTickets(const std::string& uid, WebRequestCallback callback) {
  Send("getlogindays_usedtickets.php", {{"diu", uid}}, std::move(callback));
}

// ---- rankings -------------------------------------------------------------------------------

void MyWebRequest::SendScore4(const std::string& uid, int32_t score, int32_t score4, WebRequestCallback callback) {
  Send("entryrank4.php", {{"diu", uid}, {"score", S(score)}, {"score4", S(score4)}}, std::move(callback));
}

void MyWebRequest::GetRank(const std::string& uid, WebRequestCallback callback) {
  Send("getrank4.php", {{"diu", uid}}, std::move(callback));
}

// For the top 100 both the caller's uid and limit are ignored: the form carries diu=0 and
// limit=100. Otherwise they are sent as given, for example limit=20.
void MyWebRequest::GetRankList(const std::string& uid, int32_t limit, bool isTop100, WebRequestCallback callback) {
  Send("getranklist4.php", {{"diu", isTop100 ? "0" : uid}, {"limit", isTop100 ? "100" : S(limit)}},
       std::move(callback));
}

void MyWebRequest::EntryLBName(const std::string& uid, const std::string& lbname, WebRequestCallback callback) {
  Send("updatelbname4.php", {{"diu", uid}, {"lbname", lbname}}, std::move(callback));
}

// The caller learns nothing about the outcome. The error code of a decoded reply is only logged,
// and a missing reply is ignored here.
void MyWebRequest::DeleteRank4(const std::string& uid) {
  Send("delrank4.php", {{"diu", uid}}, [](const WebRequestData* r) {
    if (r) KLOG_DEBUG("net", "delrank4 errcd:{}", r->errcd);
  });
}

// The score is derived here so that stars come first and fewer strokes break ties: 12 stars in 40
// strokes give 12000 - 40 + 1000 = 12960. One star outweighs a difference of up to 999 strokes,
// and the added 1000 keeps a result without stars from going negative up to 1000 strokes.
void MyWebRequest::CSSendScore(const std::string& uid, int32_t course, int32_t stars, int32_t strks,
                               WebRequestCallback callback) {
  Send("cs_sendscore.php",
       {{"diu", uid}, {"course", S(course)}, {"stars", S(stars)}, {"strks", S(strks)},
        {"score", S(stars * 1000 - strks + 1000)}},
       std::move(callback));
}

void MyWebRequest::CSEntryRank(const std::string& uid, const std::string& lbname, int32_t score,
                               WebRequestCallback callback) {
  Send("cs_entryrank.php", {{"diu", uid}, {"lbname", lbname}, {"score", S(score)}}, std::move(callback));
}

void MyWebRequest::CSGetRank(const std::string& uid, WebRequestCallback callback) {
  Send("cs_getrank.php", {{"diu", uid}}, std::move(callback));
}

// Uses the same substitution as GetRankList: the top 100 is requested with diu=0 and limit=100,
// whatever the arguments say.
void MyWebRequest::CSGetRankList(const std::string& uid, int32_t limit, bool isTop100, WebRequestCallback callback) {
  Send("cs_getranklist.php", {{"diu", isTop100 ? "0" : uid}, {"limit", isTop100 ? "100" : S(limit)}},
       std::move(callback));
}

void MyWebRequest::CSEntryLBName(const std::string& uid, const std::string& lbname, WebRequestCallback callback) {
  Send("cs_updatelbname4.php", {{"diu", uid}, {"lbname", lbname}}, std::move(callback));
}

void MyWebRequest::CSDeleteRank(const std::string& uid) {
  Send("cs_delrank.php", {{"diu", uid}}, [](const WebRequestData* r) {
    if (r) KLOG_DEBUG("net", "cs_delrank errcd:{}", r->errcd);
  });
}

// ---- tournaments ----------------------------------------------------------------------------

void MyWebRequest::GetTournamentInfo(WebRequestCallback callback) {
  // versionString is a public field read at the time of the call, so changing it affects the next
  // request.
  Send("gettminfo_4_4.php", {{"jp", S(CurrentFlagLanguage())}, {"versionstr", versionString}}, std::move(callback));
}

void MyWebRequest::SendScoreTournament(const std::string& uid, int32_t keyno, int32_t strk, int32_t total,
                                       int32_t ballid, int32_t cntreset, int32_t cntstart, int32_t cntredo,
                                       WebRequestCallback callback) {
  // The list order is part of the signed text, so a field moved or inserted here also changes
  // "ck".
  Send("entrytm_4_4.php",
       {{"jp", S(CurrentFlagLanguage())},
        {"keyno", S(keyno)},
        {"diu", uid},
        {"strk", S(strk)},
        {"total", S(total)},
        {"ballid", S(ballid)},
        {"cntreset", S(cntreset)},
        {"cntstart", S(cntstart)},
        {"cntredo", S(cntredo)}},
       std::move(callback));
}

// The reset is purely a request to the delete endpoint; no local state changes, and the callback
// is the only sign of how it went.
void MyWebRequest::ResetScoreTournament(const std::string& uid, int32_t keyno, WebRequestCallback callback) {
  Send("deletetm.php", {{"keyno", S(keyno)}, {"diu", uid}}, std::move(callback));
}

void MyWebRequest::GetPrevRankTournament(const std::string& uid, int32_t keyno, WebRequestCallback callback) {
  Send("gettmprevrank.php", {{"keyno", S(keyno)}, {"diu", uid}}, std::move(callback));
}

void MyWebRequest::GetGiftListTournament(const std::string& uid, WebRequestCallback callback) {
  Send("gettmgiftlist.php", {{"diu", uid}}, std::move(callback));
}

void MyWebRequest::UpdateTournamentGiftFin(const std::string& uid, const std::vector<int32_t>& keynos,
                                           WebRequestCallback callback) {
  // Joins the numbers with commas and no trailing one: 3, 8 and 15 become "3,8,15". Duplicates are
  // kept, and an empty list still sends the request, with an empty "keynocsv".
  std::string csv;
  for (std::size_t i = 0; i < keynos.size(); ++i) {
    if (i) csv += ",";
    csv += S(keynos[i]);
  }
  Send("updatetmgiftfin.php", {{"diu", uid}, {"keynocsv", csv}}, std::move(callback));
}

void MyWebRequest::GetPointRankingTournament(const std::string& uid, int32_t s_nb, WebRequestCallback callback) {
  Send("gettmpointrank.php", {{"diu", uid}, {"s_nb", S(s_nb)}}, std::move(callback));
}

void MyWebRequest::CheckOpenTournament(int32_t keyno, WebRequestCallback callback) {
  Send("checktmopen_4_4.php", {{"jp", S(CurrentFlagLanguage())}, {"keyno", S(keyno)}}, std::move(callback));
}

void MyWebRequest::GetAboutPt(WebRequestCallback callback) {
  Send("getaboutpt_4_4.php", {{"jp", S(CurrentFlagLanguage())}}, std::move(callback));
}

void MyWebRequest::GetTmInfoAndCnt(const std::string& uid, WebRequestCallback callback) {
  Send("gettmcnt.php", {{"diu", uid}}, std::move(callback));
}

// The JSON text travels as an ordinary form value and is signed exactly as passed in. No callback
// is given, so a failed write shows up only in the debug log.
void MyWebRequest::SendWriteTmLog(const std::string& uid, int32_t keyno, const std::string& logjson) {
  Send("writetmlog.php", {{"keyno", S(keyno)}, {"diu", uid}, {"logjson", logjson}}, {});
}

void MyWebRequest::GetPTMList(WebRequestCallback callback) {
  Send("getptmlist_2_6.php", {{"versionstr", versionString}}, std::move(callback));
}

void MyWebRequest::GetPTMHoleInfo(int32_t keyno, WebRequestCallback callback) {
  Send("getptmholeinfo.php", {{"keyno", S(keyno)}}, std::move(callback));
}

// ---- tickets, logs, missions ----------------------------------------------------------------

void MyWebRequest::SendTicketLog(const std::string& uid, int32_t kind, const std::string& tick, int32_t amountP,
                                 int32_t amountF, WebRequestCallback callback) {
  Send("ticketlog.php", {{"diu", uid}, {"k", S(kind)}, {"ti", tick}, {"ap", S(amountP)}, {"af", S(amountF)}},
       std::move(callback));
}

void MyWebRequest::SendGoldTicketLog(const std::string& uid, int32_t flag) {
  Send("goldticketlog.php", {{"diu", uid}, {"f", S(flag)}}, {});
}

void MyWebRequest::SendClearNumLog(const std::string& uid, int32_t lv, int32_t strks, int32_t gamecnt,
                                   int32_t ballid) {
  Send("clearnum.php", {{"diu", uid}, {"lv", S(lv)}, {"strks", S(strks)}, {"gamecnt", S(gamecnt)}, {"ballid", S(ballid)}},
       {});
}

// Builds a form of fixed shape whatever the list lengths: five leading fields plus five groups of
// seven, 40 in all before "rand" and "ck" are added.
void MyWebRequest::SendBestShotLog(const std::string& uid, int32_t lv, int32_t strks, int32_t gamecnt, int32_t ballid,
                                   const std::vector<int32_t>& lstStrk, const std::vector<int32_t>& lstRCnt,
                                   const std::vector<std::array<int32_t, 3>>& lstPos,
                                   const std::vector<int32_t>& lstPw, const std::vector<int32_t>& lstDir) {
  Params params = {{"diu", uid}, {"lv", S(lv)}, {"strks", S(strks)}, {"gamecnt", S(gamecnt)}, {"ballid", S(ballid)}};
  // Elements past the fifth are ignored, and groups without data are filled with zeros. If four of
  // the lists have three elements but lstDir has two, groups 0 and 1 carry real values, while
  // group 2 is all zeros because its set is incomplete.
  for (std::size_t i = 0; i < 5; ++i) {
    // A group is sent with real values only when every list has element i.
    const bool have = i < lstStrk.size() && i < lstRCnt.size() && i < lstPos.size() && i < lstPw.size() &&
                      i < lstDir.size();
    // The group index is the key suffix, giving "strk0" to "strk4", which stay distinct from the
    // total sent as "strks".
    const std::string n = std::to_string(i);
    params.push_back({"strk" + n, have ? S(lstStrk[i]) : "0"});
    params.push_back({"rcnt" + n, have ? S(lstRCnt[i]) : "0"});
    params.push_back({"posx" + n, have ? S(lstPos[i][0]) : "0"});
    params.push_back({"posy" + n, have ? S(lstPos[i][1]) : "0"});
    params.push_back({"posz" + n, have ? S(lstPos[i][2]) : "0"});
    params.push_back({"pw" + n, have ? S(lstPw[i]) : "0"});
    params.push_back({"dir" + n, have ? S(lstDir[i]) : "0"});
  }
  Send("bestshot.php", std::move(params), {});
}

void MyWebRequest::GetMissionList(int32_t week, int32_t opnum, WebRequestCallback callback) {
  // The caller's callback is wrapped so that the reply can be logged first. The wrapper itself is
  // never empty, so the body is decoded even when the caller passed no callback, and that is why
  // it has to test callback before forwarding. A null reply is passed on unchanged.
  Send("getmissionlist_4_10.php", {{"week", S(week)}, {"opnum", S(opnum)}, {"mver", MissionVersion}},
       [callback = std::move(callback)](const WebRequestData* r) {
         if (r) KLOG_DEBUG("net", "missions code:{} val:{}", r->code, r->val);
         if (callback) callback(r);
       });
}

}  // namespace kelvo
