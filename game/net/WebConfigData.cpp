// The configuration document's decoding and the parsers of its texts. Kept free of engine and
// game services so the fuzz targets can build it alone.
#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <climits>

#include "game/net/WebConfig.h"

namespace kelvo {

namespace {

using json = nlohmann::json;

// The result is a view into the caller's text and must not outlive it. The casts to unsigned char
// matter because isspace is undefined for negative values, which bytes above 127 can be where char
// is signed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Accepts a text only if the whole of it is one decimal number within 32 bits: " +12 " gives 12,
// while "12a", "" and "3000000000" return false. On false, out is left untouched.
bool ParseInt(std::string_view text, int32_t* out) {
  text = Trim(text);
  // from_chars takes a leading minus but not a plus, so the plus is removed by hand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops quietly at the first character it cannot use, so the end pointer has to be
  // checked as well as the error code.
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  *out = v;
  return true;
}

// Returns one piece more than there are separators, empty ones included: "" gives one empty piece
// and "2,,1" gives three. The pieces point into s, which must outlive them.
std::vector<std::string_view> SplitView(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = s.find(sep, start);
    out.push_back(s.substr(start, pos == std::string_view::npos ? s.npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return out;
}

void ReadText(const json& doc, const char* key, std::string* out, bool* present = nullptr) {
  auto it = doc.find(key);
  // A value of another type returns before present is set, so it looks just like a missing key; an
  // empty text does count as present.
  if (it == doc.end() || !it->is_string()) return;
  *out = it->get<std::string>();
  if (present) *present = true;
}

void ReadInt(const json& doc, const char* key, int32_t* out) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_number_integer()) return;
  const auto v = it->get<std::int64_t>();
  // A number outside 32 bits, such as 3000000000, is dropped and the field keeps its default
  // instead of wrapping round.
  if (v >= INT32_MIN && v <= INT32_MAX) *out = static_cast<int32_t>(v);
}

// Lists of texts; integer entries become their decimal text (language pairs may hold either).
void ReadTexts(const json& doc, const char* key, std::vector<std::string>* out) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return;
  std::vector<std::string> v;
  for (const auto& e : *it) {
    if (e.is_string()) {
      v.push_back(e.get<std::string>());
    } else if (e.is_number_integer()) {
      // [5, "3,1"] becomes {"5", "3,1"}, so a list of a single network can be written as a bare
      // number and still reach ParseNetworkList as text.
      v.push_back(e.dump());
    } else {
      // One unusable entry drops the whole list. Skipping it would shift positions: [null, "b"]
      // would shrink to one entry, and LanguageEntry would then serve "b" to Japanese too.
      return;
    }
  }
  *out = std::move(v);
}

void ReadInts(const json& doc, const char* key, std::vector<int32_t>* out) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return;
  std::vector<int32_t> v;
  for (const auto& e : *it) {
    if (!e.is_number_integer()) return;
    v.push_back(static_cast<int32_t>(e.get<std::int64_t>()));
  }
  *out = std::move(v);
}

}  // namespace

std::optional<WebConfigData> WebConfigData::FromJson(std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
  // next check covers broken text and valid JSON of another kind alike.
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  WebConfigData d;
  ReadText(doc, "appSvURL", &d.appSvURL, &d.hasAppSvURL);
  ReadText(doc, "shopGuideURL", &d.shopGuideURL);
  ReadTexts(doc, "shareFormat", &d.shareFormat);
  ReadTexts(doc, "shareURL", &d.shareURL);
  ReadTexts(doc, "myadURLJP", &d.myadURLJP);
  ReadTexts(doc, "myadURLEN", &d.myadURLEN);
  ReadTexts(doc, "adOrderBanner", &d.adOrderBanner);
  ReadTexts(doc, "adOrderRect", &d.adOrderRect);
  ReadTexts(doc, "adOrderInste", &d.adOrderInste);
  ReadTexts(doc, "rewardAdOrder", &d.rewardAdOrder);
  ReadInts(doc, "intervalMinInste", &d.intervalMinInste);
  ReadTexts(doc, "insteWaitMsgJP", &d.insteWaitMsgJP);
  ReadTexts(doc, "insteWaitMsgEN", &d.insteWaitMsgEN);
  ReadInt(doc, "rewardShotSupportWaitMinute", &d.rewardShotSupportWaitMinute);
  ReadInt(doc, "rewardShotSupportHitRate", &d.rewardShotSupportHitRate);
  ReadInt(doc, "rewardUnlimited1SRWaitMinute", &d.rewardUnlimited1SRWaitMinute);
  ReadInt(doc, "rewardUnlimited1SRHitRate", &d.rewardUnlimited1SRHitRate);
  ReadText(doc, "yoyakuCode", &d.yoyakuCode);
  ReadInt(doc, "yoyakuValue", &d.yoyakuValue);
  ReadInt(doc, "attDialog", &d.attDialog);
  ReadInt(doc, "flagOfferwall", &d.flagOfferwall);
  ReadTexts(doc, "titleTopMsg", &d.titleTopMsg);
  ReadText(doc, "nextVersion", &d.nextVersion);
  ReadTexts(doc, "intervalSecInste", &d.intervalSecInste);
  ReadInt(doc, "launchAdSleepJudgeMin", &d.launchAdSleepJudgeMin);
  ReadInt(doc, "launchAdIntervalMin", &d.launchAdIntervalMin);
  ReadTexts(doc, "adOrderBannerV45", &d.adOrderBannerV45);
  ReadTexts(doc, "adOrderRectV45", &d.adOrderRectV45);
  ReadTexts(doc, "adOrderInsteV45", &d.adOrderInsteV45);
  ReadTexts(doc, "adOrderRewardV45", &d.adOrderRewardV45);
  ReadInt(doc, "adBannerReloadSec", &d.adBannerReloadSec);
  ReadInt(doc, "adRectReloadSec", &d.adRectReloadSec);
  return d;
}

std::string WebConfig::LanguageEntry(const std::vector<std::string>& pair, bool japanese) {
  if (pair.empty()) return {};
  // The size test also protects pair[1] below; entries after the second are ignored.
  if (japanese || pair.size() == 1) return pair[0];
  return pair[1];
}

void WebConfig::ParseIntervalTable(const std::string& text, std::vector<int32_t>& keys,
                                   std::vector<int32_t>& values) {
  keys.clear();
  values.clear();
  for (std::string_view piece : SplitView(text, ',')) {
    const auto parts = SplitView(piece, ':');
    // A piece needs exactly one colon, so "10", "10:60:5" and the empty piece of an empty text are
    // skipped. The two lists then grow together, and GetIntervalSecInste relies on their equal
    // length.
    if (parts.size() != 2) continue;
    int32_t k = 0, v = 0;
    // An unreadable number counts as 0 and the row stays. A key of 0 is never above a hole number
    // of 0 or more, so such a row is passed over in the lookup.
    if (!ParseInt(parts[0], &k)) k = 0;
    if (!ParseInt(parts[1], &v)) v = 0;
    keys.push_back(k);
    values.push_back(v);
  }
}

std::vector<int32_t> WebConfig::ParseNetworkList(const std::string& text) {
  std::vector<int32_t> out;
  for (std::string_view piece : SplitView(text, ',')) {
    int32_t v = 0;
    // Unlike the interval table, an unreadable piece is left out instead of becoming 0. Order and
    // duplicates are kept.
    if (ParseInt(piece, &v)) out.push_back(v);
  }
  return out;
}

}  // namespace kelvo
