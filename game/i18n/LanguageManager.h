#pragma once
// LanguageManager: the string table "Language_tsv" (one line per key, a tab-separated column
// per language) and the fonts of the five font patterns, read once. Answers text, font size,
// horizontal scale and font lookups for a language number:
//   0 English, 1 Japanese, 2 French, 3 German, 4 Spanish, 5 Portuguese,
//   6 Simplified Chinese, 7 Traditional Chinese, 8 Korean.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// A font registered under its name: the file the UI layer loads and how it is drawn.
struct FontAsset {
  std::string name;
  std::string file;    // TrueType / OpenType (collection) file
  int faceIndex = 0;   // face inside a collection
  bool outlined = false;  // drawn with an outline and drop shadow
  int weight = 400;
};

constexpr int kLanguageCount = 9;

class LanguageManager {
 public:
  std::map<std::string, std::vector<std::string>, std::less<>> dicLangData;
  std::map<std::string, FontAsset, std::less<>> dicFonts;
  std::vector<std::string> ptnNotoSansBold;
  std::vector<std::string> ptnNotoSansRegular;
  std::vector<std::string> ptnCorporateLogoBold;
  std::vector<std::string> ptnBoldStrkShadow;
  std::vector<std::string> ptnLargeCorporateLogoBold;

  LanguageManager();

  // The table file the game ships: <content>/Language_tsv.
  static std::filesystem::path DefaultTablePath();
  // Reads the table (replacing what was read before), then ReadFont(). False when the file
  // cannot be read; lookups then answer the keys.
  bool ReadFile(const std::filesystem::path& path = DefaultTablePath());
  // Parses table text (lines of tab-separated fields; CR LF accepted).
  void ReadTable(std::string_view text);
  // Registers the sixteen fonts from the Noto files on this machine.
  void ReadFont();

  std::string LocalizedString(std::string_view key, int language) const;
  static int GetLocalizedFontSize(const std::vector<int>& sizes, int defaultSize, int language);
  static float GetLocalizedScaleX(const std::vector<float>& scales, float defaultScale, int language);
  const FontAsset* GetFontByPtnKey(std::string_view ptnKey, int language) const;

  // Which of a pattern's five positions (Latin, Japanese, Simplified Chinese, Traditional
  // Chinese, Korean) a language draws with.
  static int PatternPositionForLanguage(int language);

  // The folder the Noto fonts are read from (tests may point it elsewhere).
  static std::filesystem::path& FontFolderTrueType();
  static std::filesystem::path& FontFolderOpenType();

  bool isRead() const { return read_; }

 private:
  const std::vector<std::string>* Pattern(std::string_view key) const;
  bool read_ = false;
};

// Fills "{0}", "{1}", ... in a localised format with the arguments (missing ones stay as they are).
std::string FormatLocalized(std::string_view format, const std::vector<std::string>& args);
// Replaces every "◆" by a line break.
std::string ReplaceLineBreakMarks(std::string text);

}  // namespace kelvo
