/*
 * Turns the player's record into an enciphered Base64 line and back. Saving lists the fields by
 * name into a JSON object, adds an MD5 over them, packs the result as CBOR and enciphers it;
 * loading undoes these steps in reverse and stops at the first that fails. One visitor per record
 * type names the fields for both directions, and overloads of ToJ and FromJ chosen by field type
 * do the conversion. Reads fill a local record that is handed out only on success, so a failed
 * load never yields a half-filled one.
 */
#include "game/data/PlayerDataSerializer.h"

#include <charconv>
#include <limits>

#include "engine/crypto/Md5.h"
#include "engine/crypto/PasswordCipher.h"

namespace kelvo {
namespace {

using nlohmann::json;

// Every field of the records in declaration order, by name. The names are the stored form:
// never rename one.
template <class T, class F>
void VisitTournament(T& t, F&& f) {
  f("keyTournamentNumber", t.keyTournamentNumber);
  f("tournamentNumber", t.tournamentNumber);
  f("entryYYYYMMDD", t.entryYYYYMMDD);
  f("entryHHMMSS", t.entryHHMMSS);
  f("cntReset", t.cntReset);
  f("currentTotalStrokes", t.currentTotalStrokes);
  f("cntStartGame", t.cntStartGame);
  f("cntRedo", t.cntRedo);
  f("bestStrokes", t.bestStrokes);
  f("bestTotaltrokes", t.bestTotaltrokes);
  f("ballID", t.ballID);
  f("flagSendOK", t.flagSendOK);
  f("prevKeyTournamentNumber", t.prevKeyTournamentNumber);
  f("prevTournamentNumber", t.prevTournamentNumber);
}

// P is deduced as const when writing and as non-const when reading, so this one list drives both
// directions. A field added to PlayerData but not here would be neither saved nor loaded, without
// any error.
template <class P, class F>
void VisitPlayer(P& p, F&& f) {
  f("ticketsfree", p.ticketsfree);
  f("ticketsbuy", p.ticketsbuy);
  f("timeRemoveAds", p.timeRemoveAds);
  f("timeShotSupport", p.timeShotSupport);
  f("listOpenFlagAndStars", p.listOpenFlagAndStars);
  f("listStrokes", p.listStrokes);
  f("listBalls", p.listBalls);
  f("DtRemoveAdsTime", p.DtRemoveAdsTime);
  f("DtShotSupportTime", p.DtShotSupportTime);
  f("isEndTutorial", p.isEndTutorial);
  f("timeGift", p.timeGift);
  f("DtGiftTime", p.DtGiftTime);
  f("isYoyakuEarned", p.isYoyakuEarned);
  f("currentLevelPage", p.currentLevelPage);
  f("selectedBallNumber", p.selectedBallNumber);
  f("gameCnt", p.gameCnt);
  f("hashClearedMissionID", p.hashClearedMissionID);
  f("dicTodayMissionList", p.dicTodayMissionList);
  f("sentScore", p.sentScore);
  f("playerName", p.playerName);
  f("timeNoTicket", p.timeNoTicket);
  f("DtNoTicketTime", p.DtNoTicketTime);
  f("DtRwdWaitShotSupportTime", p.DtRwdWaitShotSupportTime);
  f("DtRwdWaitUnlimited1SRTime", p.DtRwdWaitUnlimited1SRTime);
  f("isReviewGiftEarned", p.isReviewGiftEarned);
  f("tournamentPlayerData", p.tournamentPlayerData);
  f("dicPTMStrokes", p.dicPTMStrokes);
  f("currentPTMPage", p.currentPTMPage);
  f("lastSelectedPTMKeyNumber", p.lastSelectedPTMKeyNumber);
  f("bonusGaugeValue", p.bonusGaugeValue);
  f("dicStrksForBonus", p.dicStrksForBonus);
  f("minRank", p.minRank);
  f("loginDays", p.loginDays);
  f("DtLastLoginDate", p.DtLastLoginDate);
  f("usedTickets", p.usedTickets);
  f("dicAchievementFlags", p.dicAchievementFlags);
  f("tmClearedHoles", p.tmClearedHoles);
  f("tmTotalPt", p.tmTotalPt);
  f("tmTotalMedals", p.tmTotalMedals);
  f("DtStBundleExpire", p.DtStBundleExpire);
  f("DtStBundleNextDisplay", p.DtStBundleNextDisplay);
  f("dicCourseOpenFlagStars", p.dicCourseOpenFlagStars);
  f("dicCourseStrokes", p.dicCourseStrokes);
  f("sentScoreCS", p.sentScoreCS);
  f("minRankCS", p.minRankCS);
  f("flagGoldTicket", p.flagGoldTicket);
  f("remainingSecGoldTicket", p.remainingSecGoldTicket);
  f("lastDtGoldTicketConsumeTime", p.lastDtGoldTicketConsumeTime);
  f("sentScore4", p.sentScore4);
  f("DtLastLoginBonus", p.DtLastLoginBonus);
  f("loginBonusDayCnt", p.loginBonusDayCnt);
  f("IsShownStBundle", p.IsShownStBundle);
}

// ---- writing ----
json ToJ(int32_t v) { return v; }
json ToJ(bool v) { return v; }
json ToJ(float v) { return v; }
json ToJ(const std::string& v) { return v; }
json ToJ(const DateTime& v) { return v.ticks; }
json ToJ(const std::vector<int32_t>& v) { return v; }
// The elements of vector<bool> are proxies rather than real bools, so each is copied into a bool
// before it is appended.
json ToJ(const std::vector<bool>& v) {
  json a = json::array();
  for (bool b : v) a.push_back(b);
  return a;
}
json ToJ(const std::set<int32_t>& v) {
  json a = json::array();
  for (int32_t x : v) a.push_back(x);
  return a;
}
template <class Key>
json ToJ(const std::map<Key, int32_t>& v) {
  json o = json::object();
  // Keys are turned into text by hand because nlohmann-json would store a map with integer keys as
  // an array of pairs; this gives an object such as {"307": 4}, the form FromJ expects.
  for (const auto& [k, x] : v) o[std::to_string(k)] = x;
  return o;
}
json ToJ(const TournamentPlayerData& t) {
  json o = json::object();
  // The generic lambda picks the ToJ overload from each field's type, so a new field type needs
  // its own ToJ and FromJ, declared above the point of use.
  VisitTournament(t, [&](const char* name, const auto& field) { o[name] = ToJ(field); });
  return o;
}

// ---- reading: false when the value has another type ----
bool ReadInt32(const json& j, int32_t& out) {
  if (!j.is_number_integer()) return false;
  const int64_t v = j.get<int64_t>();
  // An unsigned value above the int64 range wraps when read as int64_t: 18446744073709551615 would
  // arrive as -1 and pass the range test below. Testing the unsigned form first rejects it.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
    return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}
bool FromJ(const json& j, int32_t& out) { return ReadInt32(j, out); }
bool FromJ(const json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
bool FromJ(const json& j, float& out) {
  // Integers are accepted here too, unlike in the integer reader, which refuses a floating-point
  // number even when it is whole.
  if (!j.is_number()) return false;
  out = j.get<float>();
  return true;
}
bool FromJ(const json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool FromJ(const json& j, DateTime& out) {
  if (!j.is_number_integer()) return false;
  // As in ReadInt32, the unsigned form is tested before a conversion that could wrap. Only ticks
  // from 0 to MaxTicks reach the DateTime constructor.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(DateTime::MaxTicks)) return false;
  const int64_t t = j.get<int64_t>();
  if (t < 0 || t > DateTime::MaxTicks) return false;
  out = DateTime(t);
  return true;
}
bool FromJ(const json& j, std::vector<int32_t>& out) {
  if (!j.is_array()) return false;
  out.clear();
  out.reserve(j.size());
  for (const json& e : j) {
    int32_t v;
    // A bad element leaves `out` partly filled. That is harmless only because the callers drop the
    // whole target when a read fails.
    if (!ReadInt32(e, v)) return false;
    out.push_back(v);
  }
  return true;
}
bool FromJ(const json& j, std::vector<bool>& out) {
  if (!j.is_array()) return false;
  out.clear();
  for (const json& e : j) {
    if (!e.is_boolean()) return false;
    out.push_back(e.get<bool>());
  }
  return true;
}
bool FromJ(const json& j, std::set<int32_t>& out) {
  if (!j.is_array()) return false;
  out.clear();
  for (const json& e : j) {
    int32_t v;
    if (!ReadInt32(e, v)) return false;
    out.insert(v);
  }
  return true;
}
// Maps are objects keyed by the decimal key: 32-bit keys and 64-bit ones are stored alike.
template <class Key>
bool FromJ(const json& j, std::map<Key, int32_t>& out) {
  if (!j.is_object()) return false;
  out.clear();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    Key k = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), k);
    // The entire key must be a number that fits Key: "12a", an empty key and, for 32-bit keys,
    // "3000000000" all fail the read instead of being cut short.
    if (ec != std::errc() || end != key.data() + key.size()) return false;
    int32_t v;
    if (!ReadInt32(it.value(), v)) return false;
    out[k] = v;
  }
  return true;
}

// Declared ahead of ReadObject because a template's ordinary name lookup sees only what is
// declared before it, and argument-dependent lookup does not search the unnamed namespace. The
// definition has to follow ReadObject, which it calls.
bool FromJ(const json& j, TournamentPlayerData& out);

// Reads the present fields of an object; the first field of a wrong type fails the read.
template <class Visit, class T>
engine::Result<bool> ReadObject(const json& j, T& target, Visit visit, const char* what) {
  if (!j.is_object()) return engine::Result<bool>::Fail(std::string(what) + " is not an object");
  std::string bad;
  visit(target, [&](const char* name, auto& field) {
    // The visitor cannot be stopped midway, so once a field has failed the remaining calls do
    // nothing and `bad` keeps the first name.
    if (!bad.empty()) return;
    auto it = j.find(name);
    // A null counts as absent too; in both cases the field keeps the default it was constructed
    // with.
    if (it == j.end() || it->is_null()) return;  // written before the field existed
    if (!FromJ(*it, field)) bad = name;
  });
  if (!bad.empty())
    return engine::Result<bool>::Fail(std::string(what) + " field " + bad + " has the wrong type");
  return engine::Result<bool>::Ok(true);
}

bool FromJ(const json& j, TournamentPlayerData& out) {
  TournamentPlayerData t;
  // The lambda is needed because a function template cannot be passed by name alone. The inner
  // error text is dropped here, so a bad nested field is reported by the outer read as the field
  // tournamentPlayerData.
  auto r = ReadObject(j, t, [](auto& x, auto&& f) { VisitTournament(x, f); }, "tournamentPlayerData");
  if (!r) return false;
  out = t;
  return true;
}

}  // namespace

json PlayerDataToJson(const PlayerData& p) {
  json o = json::object();
  VisitPlayer(p, [&](const char* name, const auto& field) { o[name] = ToJ(field); });
  return o;
}

engine::Result<PlayerData> PlayerDataFromJson(const json& j) {
  PlayerData p;
  auto r = ReadObject(j, p, [](auto& x, auto&& f) { VisitPlayer(x, f); }, "record");
  if (!r) return engine::Result<PlayerData>::FailFrom(r);
  return engine::Result<PlayerData>::Ok(std::move(p));
}

namespace {
// The checksum field: the MD5 of the CBOR of every other field. It tells a damaged record
// from a whole one even where the damage leaves valid CBOR (a garbled field name would
// otherwise read as an absent field, silently emptied).
constexpr const char* kChecksumField = "_md5";

std::string ChecksumOf(const json& fields) {
  // The sum can be recomputed after loading because nlohmann-json's default object keeps its keys
  // sorted: the same fields encode to the same bytes whatever order they were inserted in.
  const std::vector<uint8_t> bytes = json::to_cbor(fields);
  return engine::Md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
}  // namespace

std::vector<uint8_t> SerializePlayerData(const PlayerData& p) {
  json j = PlayerDataToJson(p);
  // Since C++17 the right side of an assignment is evaluated first, so the sum is taken before
  // j[kChecksumField] creates the entry. Were the entry already there, the sum would cover it and
  // not match on loading.
  j[kChecksumField] = ChecksumOf(j);
  return json::to_cbor(j);
}

engine::Result<PlayerData> DeserializePlayerData(const std::vector<uint8_t>& bytes) {
  // Strict mode also rejects bytes left over after the value. With exceptions off, a parse error
  // comes back as a discarded value, which the next line turns into a failure.
  json j = json::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false);
  if (j.is_discarded()) return engine::Result<PlayerData>::Fail("record is not valid CBOR");
  if (j.is_object()) {
    // Records written before the checksum existed have none and are taken as they are.
    auto it = j.find(kChecksumField);
    if (it != j.end()) {
      // The text is copied out because erasing the entry invalidates `it`. A checksum that is not
      // a string becomes an empty one and ends as a mismatch instead of throwing.
      const std::string stored = it->is_string() ? it->get<std::string>() : std::string();
      // Removed before recomputing, since the stored sum was taken without this entry.
      j.erase(it);
      if (stored != ChecksumOf(j)) return engine::Result<PlayerData>::Fail("record checksum does not match");
    }
  }
  // A value that is not an object skips the checksum test and is refused here by ReadObject.
  return PlayerDataFromJson(j);
}

std::string EncodePlayerData(const PlayerData& p, std::string_view password) {
  const std::vector<uint8_t> bytes = SerializePlayerData(p);
  // The record is saved after every shot: under one salt per process its key is derived once.
  return engine::PasswordEncryptProcessSaltToBase64(password, bytes);
}

engine::Result<PlayerData> DecodePlayerData(std::string_view base64, std::string_view password) {
  auto plain = engine::PasswordDecryptFromBase64(password, base64);
  if (!plain) return engine::Result<PlayerData>::FailFrom(plain, "cannot decipher the record: ");
  auto p = DeserializePlayerData(*plain);
  if (!p) return engine::Result<PlayerData>::FailFrom(p, "cannot read the record: ");
  return p;
}

}  // namespace kelvo
