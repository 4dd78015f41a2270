/*
 * Loads a tab-separated text table and a set of font descriptions into two maps, then answers
 * lookups against them by language number. A text lookup goes straight to the row of its key. A
 * font lookup takes two steps: the language picks a position in a pattern, and the name at that
 * position is looked up among the registered fonts, so the names in the constructor and in
 * ReadFont must match exactly. ReadFile fills both maps and has to run before lookups can find
 * anything; until then they fall back to the key or null.
 */
#include "game/i18n/LanguageManager.h"

#include "engine/base/Log.h"
#include "engine/platform/Folders.h"

#include <fstream>
#include <sstream>

namespace kelvo {

namespace {

// Noto Sans CJK collections hold one face per region: 0 JP, 1 KR, 2 SC, 3 TC.
constexpr int kFaceJP = 0, kFaceKR = 1, kFaceSC = 2, kFaceTC = 3;

}  // namespace

// Returns a reference to a function-local static, so assigning through it redirects later ReadFont
// calls. Fonts already registered keep their old paths until ReadFont runs again.
std::filesystem::path& LanguageManager::FontFolderTrueType() {
  static std::filesystem::path p = "/usr/share/fonts/truetype/noto";
  return p;
}
std::filesystem::path& LanguageManager::FontFolderOpenType() {
  static std::filesystem::path p = "/usr/share/fonts/opentype/noto";
  return p;
}

LanguageManager::LanguageManager() {
  // Each pattern lists its names in the order that PatternPositionForLanguage numbers them, with
  // Korean last. That differs from the face order inside the CJK collections, where Korean comes
  // second, so the two sets of indices must not be mixed.
  ptnNotoSansBold = {"NotoSans-Bold_Selected", "NotoSansJP-Bold_Selected", "NotoSansSC-Bold_Selected",
                     "NotoSansTC-Bold_Selected", "NotoSansKR-Bold_Selected"};
  ptnNotoSansRegular = {"NotoSans-Regular_Selected", "NotoSansJP-Regular_Selected",
                        "NotoSansSC-Regular_Selected", "NotoSansTC-Regular_Selected",
                        "NotoSansKR-Regular_Selected"};
  ptnCorporateLogoBold = {"Corporate-Logo-Bold_Selected", "Corporate-Logo-Bold_Selected",
                          "NotoSansSC-Bold_Selected", "NotoSansTC-Bold_Selected", "NotoSansKR-Bold_Selected"};
  ptnBoldStrkShadow = {"L_CorporateLogoBoldStrkShadow/L_CorporateLogoBoldStrkShadow",
                       "L_CorporateLogoBoldStrkShadow/L_CorporateLogoBoldStrkShadow",
                       "L_NotoSansBlackSCStrkShadow/L_NotoSansBlackSCStrkShadow",
                       "L_NotoSansBlackTCStrkShadow/L_NotoSansBlackTCStrkShadow",
                       "L_NotoSansBlackKRStrkShadow/L_NotoSansBlackKRStrkShadow"};
  // All five positions hold the same name, so every valid language number gets the same font from
  // this pattern.
  ptnLargeCorporateLogoBold.assign(5, "L_LargeCLogoBoldStrk/L_LargeCLogoBoldStrk");
}

std::filesystem::path LanguageManager::DefaultTablePath() {
  return engine::Folders::Get().content / "Language_tsv";
}

bool LanguageManager::ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    KLOG_ERROR("i18n", "cannot read the string table {}", path.string());
    // Texts from an earlier read are dropped so that lookups answer keys instead of stale text.
    // The fonts do not depend on the table and are registered even on this path.
    dicLangData.clear();
    ReadFont();
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  ReadTable(ss.str());
  ReadFont();
  read_ = true;
  KLOG_INFO("i18n", "{} texts read from {}", dicLangData.size(), path.string());
  return true;
}

void LanguageManager::ReadTable(std::string_view text) {
  dicLangData.clear();
  size_t pos = 0;
  // A UTF-8 byte-order mark is not part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline is still parsed: end becomes the text size, pos then becomes
    // one more than that, and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::vector<std::string> fields;
    size_t p = 0;
    // Empty fields are kept, because a column's index is what ties it to a language. A key
    // followed by two tabs and "Oui" gives three fields, the middle one empty.
    while (true) {
      size_t tab = line.find('\t', p);
      fields.emplace_back(line.substr(p, tab == std::string_view::npos ? std::string_view::npos : tab - p));
      if (tab == std::string_view::npos) break;
      p = tab + 1;
    }
    const std::string key = fields[0];
    if (dicLangData.count(key)) KLOG_WARN("i18n", "the string table repeats the key {}; the later line wins", key);
    // The key stays in the stored row as field 0, so the text for language n sits at index n + 1.
    // LocalizedString counts on this offset.
    dicLangData[key] = std::move(fields);
  }
}

void LanguageManager::ReadFont() {
  // Clearing the map invalidates every FontAsset pointer that GetFontByPtnKey has handed out, so
  // callers must look their fonts up again after a new read.
  dicFonts.clear();
  const auto tt = FontFolderTrueType(), ot = FontFolderOpenType();
  const std::string latinBold = (tt / "NotoSans-Bold.ttf").string();
  const std::string latinRegular = (tt / "NotoSans-Regular.ttf").string();
  const std::string cjkBold = (ot / "NotoSansCJK-Bold.ttc").string();
  const std::string cjkRegular = (ot / "NotoSansCJK-Regular.ttc").string();
  // A name whose file is missing is left out of dicFonts, and GetFontByPtnKey later answers null
  // for it. The error_code overload makes a filesystem error count as missing instead of throwing.
  auto add = [this](const std::string& name, const std::string& file, int face, bool outlined, int weight) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      KLOG_WARN("i18n", "font file {} for {} is missing", file, name);
      return;
    }
    dicFonts[name] = FontAsset{name, file, face, outlined, weight};
  };
  add("NotoSans-Bold_Selected", latinBold, 0, false, 700);
  add("NotoSansJP-Bold_Selected", cjkBold, kFaceJP, false, 700);
  add("NotoSansSC-Bold_Selected", cjkBold, kFaceSC, false, 700);
  add("NotoSansTC-Bold_Selected", cjkBold, kFaceTC, false, 700);
  add("NotoSansKR-Bold_Selected", cjkBold, kFaceKR, false, 700);
  add("NotoSans-Regular_Selected", latinRegular, 0, false, 400);
  add("NotoSansJP-Regular_Selected", cjkRegular, kFaceJP, false, 400);
  add("NotoSansSC-Regular_Selected", cjkRegular, kFaceSC, false, 400);
  add("NotoSansTC-Regular_Selected", cjkRegular, kFaceTC, false, 400);
  add("NotoSansKR-Regular_Selected", cjkRegular, kFaceKR, false, 400);
  // The rounded logo face has no Debian counterpart; Noto Sans CJK JP Bold stands in. The
  // outlined ("Strk") faces are the same files drawn with an outline and shadow.
  add("Corporate-Logo-Bold_Selected", cjkBold, kFaceJP, false, 700);
  add("L_CorporateLogoBoldStrkShadow/L_CorporateLogoBoldStrkShadow", cjkBold, kFaceJP, true, 700);
  add("L_NotoSansBlackKRStrkShadow/L_NotoSansBlackKRStrkShadow", cjkBold, kFaceKR, true, 900);
  add("L_NotoSansBlackSCStrkShadow/L_NotoSansBlackSCStrkShadow", cjkBold, kFaceSC, true, 900);
  add("L_NotoSansBlackTCStrkShadow/L_NotoSansBlackTCStrkShadow", cjkBold, kFaceTC, true, 900);
  add("L_LargeCLogoBoldStrk/L_LargeCLogoBoldStrk", cjkBold, kFaceJP, true, 700);
}

// Falls back to the key for an unknown key, a negative language or a row that is too short. With a
// row of three fields, language 1 reads field 2, while language 2 would need field 3 and gets the
// key. A column that is present but empty is returned as an empty string, not as the key.
std::string LanguageManager::LocalizedString(std::string_view key, int language) const {
  auto it = dicLangData.find(key);
  if (it == dicLangData.end() || language < 0) return std::string(key);
  const auto field = static_cast<size_t>(language) + 1;
  if (field >= it->second.size()) return std::string(key);
  return it->second[field];
}

// An entry below 1 means "use the default", as does a list that is too short. With sizes {30, 0}
// and default 24, language 0 gets 30, while languages 1 and 2 both get 24.
int LanguageManager::GetLocalizedFontSize(const std::vector<int>& sizes, int defaultSize, int language) {
  if (language < 0 || static_cast<size_t>(language) >= sizes.size()) return defaultSize;
  const int v = sizes[static_cast<size_t>(language)];
  return v < 1 ? defaultSize : v;
}

float LanguageManager::GetLocalizedScaleX(const std::vector<float>& scales, float defaultScale, int language) {
  if (language < 0 || static_cast<size_t>(language) >= scales.size()) return defaultScale;
  const float v = scales[static_cast<size_t>(language)];
  return v <= 0 ? defaultScale : v;
}

// Languages without a case of their own share position 0 while they are in range: French (2) gives
// 0, but 9 gives -1, which GetFontByPtnKey turns into null.
int LanguageManager::PatternPositionForLanguage(int language) {
  switch (language) {
    case 1: return 1;  // Japanese
    case 6: return 2;  // Simplified Chinese
    case 7: return 3;  // Traditional Chinese
    case 8: return 4;  // Korean
    default: return language >= 0 && language < kLanguageCount ? 0 : -1;  // Latin script
  }
}

const std::vector<std::string>* LanguageManager::Pattern(std::string_view key) const {
  if (key == "NotoSansBold") return &ptnNotoSansBold;
  if (key == "NotoSansRegular") return &ptnNotoSansRegular;
  if (key == "CorporateLogoBold") return &ptnCorporateLogoBold;
  if (key == "BoldStrkShadow") return &ptnBoldStrkShadow;
  if (key == "LeargeCorporate") return &ptnLargeCorporateLogoBold;
  return nullptr;
}

// The result points into dicFonts and is owned by it. Null covers an unknown pattern key, a
// language out of range and a font whose file was not found.
const FontAsset* LanguageManager::GetFontByPtnKey(std::string_view ptnKey, int language) const {
  const auto* ptn = Pattern(ptnKey);
  const int pos = PatternPositionForLanguage(language);
  if (!ptn || pos < 0 || static_cast<size_t>(pos) >= ptn->size()) return nullptr;
  auto it = dicFonts.find((*ptn)[static_cast<size_t>(pos)]);
  return it == dicFonts.end() ? nullptr : &it->second;
}

std::string FormatLocalized(std::string_view format, const std::vector<std::string>& args) {
  std::string out(format);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    // The search resumes after the inserted text, so an argument that contains its own mark is not
    // expanded again and cannot loop forever. An empty argument simply removes the mark.
    for (size_t p = out.find(mark); p != std::string::npos; p = out.find(mark, p + args[i].size()))
      out.replace(p, mark.size(), args[i]);
  }
  return out;
}

std::string ReplaceLineBreakMarks(std::string text) {
  static const std::string mark = "\xE2\x97\x86";  // ◆
  // The mark is three bytes long and its replacement one, so p + 1 is the first byte after the
  // inserted newline.
  for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + 1))
    text.replace(p, mark.size(), "\n");
  return text;
}

}  // namespace kelvo
