/*
 * Checks the path from a table of translated texts to the labels on screen. The first tests feed
 * small tables and lists to the lookup, size, scale, font and format functions; the next ones read
 * the shipped table and look for gaps. The last group builds labels inside an engine, where a step
 * fills in the text for the language held by AppPorts. One language number runs through it all:
 * language n reads field n + 1 of a table line, entry n of a size or scale list, and its own font
 * of a pattern.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/base/AppManagerPorts.h"
#include "game/i18n/LanguageManager.h"
#include "game/ui/TextLocalizerMulti.h"
#include "game/ui/UiGroup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using kelvo::LanguageManager;

namespace {

// An absolute path built from the source folder, so the tests read the shipped table whatever the
// working directory is.
const std::string kTable = std::string(KELVO_SOURCE_DIR) + "/content/Language_tsv";

TEST(LanguageManager, LookupsFallBackToTheKey) {
  LanguageManager m;
  // The input mixes both line endings and has a blank line. The carriage return must not end up in
  // the Japanese text, and the later of two lines with the same key wins.
  m.ReadTable("Hello\tHello\tこんにちは\r\nShort\tOnly English\nEmpty\tE\t\tF\n\nDup\tfirst\nDup\tsecond\n");
  EXPECT_EQ(m.LocalizedString("Hello", 1), "こんにちは");
  EXPECT_EQ(m.LocalizedString("Hello", 0), "Hello");
  EXPECT_EQ(m.LocalizedString("Missing_Key", 0), "Missing_Key");
  EXPECT_EQ(m.LocalizedString("Short", 3), "Short");  // the line has no German field
  EXPECT_EQ(m.LocalizedString("Empty", 1), "");       // an empty field is an empty text
  EXPECT_EQ(m.LocalizedString("Empty", 2), "F");
  EXPECT_EQ(m.LocalizedString("Dup", 0), "second");
  EXPECT_EQ(m.LocalizedString("Hello", -1), "Hello");
}

// A list entry replaces the current value only when it exists and is usable. Otherwise the second
// argument comes back: a size of -3 leaves 50, and a scale of 0 leaves 1.
TEST(LanguageManager, SizesAndScalesByLanguage) {
  const std::vector<int> sizes = {40, 32};
  EXPECT_EQ(LanguageManager::GetLocalizedFontSize(sizes, 50, 0), 40);
  EXPECT_EQ(LanguageManager::GetLocalizedFontSize(sizes, 50, 1), 32);
  EXPECT_EQ(LanguageManager::GetLocalizedFontSize(sizes, 50, 2), 50);  // list too short
  EXPECT_EQ(LanguageManager::GetLocalizedFontSize({0, -3}, 50, 1), 50);  // below 1 keeps
  EXPECT_FLOAT_EQ(LanguageManager::GetLocalizedScaleX({0.8f, 0.0f}, 1.0f, 0), 0.8f);
  EXPECT_FLOAT_EQ(LanguageManager::GetLocalizedScaleX({0.8f, 0.0f}, 1.0f, 1), 1.0f);
  EXPECT_FLOAT_EQ(LanguageManager::GetLocalizedScaleX({0.8f}, 0.9f, 6), 0.9f);
}

TEST(LanguageManager, FontPatternsGiveEachLanguageItsScript) {
  LanguageManager m;
  m.ReadFont();
  // Without enough fonts the test is skipped rather than failed. The face index checks further
  // down use the returned pointers without a null check, so they rely on this.
  if (m.dicFonts.size() < 16) GTEST_SKIP() << "Noto fonts are not installed";
  struct Case {
    int language;
    const char* bold;
  } cases[] = {{0, "NotoSans-Bold_Selected"},   {1, "NotoSansJP-Bold_Selected"}, {2, "NotoSans-Bold_Selected"},
               {3, "NotoSans-Bold_Selected"},   {4, "NotoSans-Bold_Selected"},   {5, "NotoSans-Bold_Selected"},
               {6, "NotoSansSC-Bold_Selected"}, {7, "NotoSansTC-Bold_Selected"}, {8, "NotoSansKR-Bold_Selected"}};
  // The languages in Latin script share one font, while 1, 6, 7 and 8 each have their own.
  for (const Case& c : cases) {
    const kelvo::FontAsset* f = m.GetFontByPtnKey("NotoSansBold", c.language);
    ASSERT_NE(f, nullptr) << c.language;
    EXPECT_EQ(f->name, c.bold) << c.language;
  }
  // Collections: the face index picks the region's glyph forms.
  EXPECT_EQ(m.GetFontByPtnKey("NotoSansRegular", 1)->faceIndex, 0);
  // The regular weight of these languages comes from one collection, whose faces are not in the
  // order of the language numbers: language 8 is face 1, while 6 and 7 are faces 2 and 3.
  EXPECT_EQ(m.GetFontByPtnKey("NotoSansRegular", 8)->faceIndex, 1);
  EXPECT_EQ(m.GetFontByPtnKey("NotoSansRegular", 6)->faceIndex, 2);
  EXPECT_EQ(m.GetFontByPtnKey("NotoSansRegular", 7)->faceIndex, 3);
  EXPECT_TRUE(m.GetFontByPtnKey("BoldStrkShadow", 0)->outlined);
  EXPECT_EQ(m.GetFontByPtnKey("NoSuchPattern", 0), nullptr);
  // Languages run from 0 to 8, so 9 finds no font even under a known pattern.
  EXPECT_EQ(m.GetFontByPtnKey("NotoSansBold", 9), nullptr);
}

// A placeholder may repeat, and one without a value stays as written, so a missing argument shows
// in the text instead of failing.
TEST(LanguageManager, FormatsAndLineBreakMarks) {
  EXPECT_EQ(kelvo::FormatLocalized("Ends in {0}h {1}m", {"3", "05"}), "Ends in 3h 05m");
  EXPECT_EQ(kelvo::FormatLocalized("{0}{0}{1}", {"a"}), "aa{1}");
  EXPECT_EQ(kelvo::ReplaceLineBreakMarks("Hello◆World◆"), "Hello\nWorld\n");
}

// Every language column of the shipped table is filled and is a translation, not a copy.
TEST(ShippedStringTable, EveryKeyHasNineRealTranslations) {
  LanguageManager m;
  ASSERT_TRUE(m.ReadFile(kTable));
  // Without this, a table that read as nearly empty would pass the loops below with nothing to
  // check.
  ASSERT_GT(m.dicLangData.size(), 100u);
  // Texts that are the same in a language by nature (brand names, OK, level numbers).
  const std::set<std::string> sameByNature = {"Kelvoshot", "OK", "Lv.{0}", "Shop", "Error"};
  for (int lang = 1; lang < kelvo::kLanguageCount; ++lang) {
    int copies = 0;
    for (auto& [key, fields] : m.dicLangData) {
      // The key and nine texts make ten fields. The check stops the test before a shorter line
      // could be indexed past its end.
      ASSERT_EQ(fields.size(), 10u) << key;
      EXPECT_FALSE(fields[static_cast<size_t>(lang) + 1].empty()) << key << " in language " << lang;
      // Field 1 is the English text, which is why the outer loop starts at language 1.
      if (fields[static_cast<size_t>(lang) + 1] == fields[1] && !sameByNature.count(fields[1])) ++copies;
    }
    // Up to two further matches per language are accepted, since a short word can be the same in
    // both.
    EXPECT_LE(copies, 2) << "language " << lang << " copies English";
  }
}

// A key that is missing from the table would appear on screen as the key itself, because lookups
// fall back to it.
TEST(ShippedStringTable, HoldsTheKeysTheGameNames) {
  LanguageManager m;
  ASSERT_TRUE(m.ReadFile(kTable));
  const char* keys[] = {
      "OK_Default", "Cancel", "Close", "Error", "Open", "OpeningSoon", "EndingSoon", "Ended", "EndsSoon",
      "EndsInHM", "EndsInM", "StartsSoon", "StartsInHM", "StartsInM", "Lv_X", "TM_Number_Fmt", "RankFmt",
      "PlaceFmt", "RankUnit", "DisplayedUptoXth", "StarX_Bonus", "Hole-in-oneBonus", "TreasureChestOpen",
      "ServerError", "MSG_NetworkError", "Msg_InputValueError", "MSG_NoAdsVideo", "Msg_UpdateApp", "GoStore",
      "Msg_TicketObtained", "Msg_ObtainedTickets", "Msg_TicketForfeited", "Msg_PleaseWaitUntil_Datetime",
      "Msg_Obtained30minTrial", "kelvo.non.shotsupport", "kelvo.non.unlimited1sr", "Msg_Reset",
      "Msg_ResultErased", "Msg_CurrentlyAggregating", "Msg_TournamentEndWarn", "ShowPts", "ShowMedals",
      "Score", "LevelsCleared", "RankingAchievement", "BallAcquisition", "MissionsCompletion",
      "TournamentsJoined", "TotalTournamentPoints", "TotalTournamentMedals", "LoginDays", "TicketsUsed",
      "RecordingSettings", "Msg_CurrentPlayNotRecorded", "DoNotRecord", "Record_ON", "MiniatureFarm1",
      "MiniatureFarm2", "TropicalIsle1", "TropicalIsle2", "Suburbs", "Title_GameName", "Title_Subtitle",
      "Title_Play", "Msg_CannotStartLevel", "Shop_Title", "Shop_Tickets",
      "Msg_DataRestored", "Msg_DataLostNewPlayer", "Msg_DataSettingsReset", "Msg_DataLogsReset",
      "Msg_DataCopyKeptAside", "Msg_CourseDataDamaged"};
  for (const char* k : keys) EXPECT_TRUE(m.dicLangData.count(k)) << k;
  for (int ball = 2; ball <= 40; ++ball) EXPECT_TRUE(m.dicLangData.count("BallGetNote_" + std::to_string(ball))) << ball;
}

// The ports are reset before each test, so a language set by one test does not carry over into the
// next.
struct Labels : ::testing::Test {
  engine::Engine e;
  void SetUp() override { kelvo::AppPorts::ResetToDefaults(); }
  // The text "before" shows whether a label has been filled yet. The active state is set before
  // the components are added, so an inactive label's components never see an active object.
  kelvo::TextLocalizerMulti* Label(const std::string& key, int size, bool active = true) {
    auto* g = engine::GameObject::Create("label");
    g->SetActive(active);
    auto* t = g->AddComponent<kelvo::UiText>();
    t->fontSize = size;
    t->text = "before";
    auto* loc = g->AddComponent<kelvo::TextLocalizerMulti>();
    loc->sKey = key;
    return loc;
  }
};

TEST_F(Labels, FontSizesFollowThePlayersLanguage) {
  kelvo::AppPorts::memory().language = 2;  // French: the list has no entry, the size stays
  auto* fr = Label("Close", 44);
  fr->fontSizes = {40, 32};
  fr->GetComponent<kelvo::UiText>()->resizeTextForBestFit = true;
  // The key and the lists are set after the component is added; it is this step that applies them.
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(fr->GetComponent<kelvo::UiText>()->fontSize, 44);
  EXPECT_EQ(fr->GetComponent<kelvo::UiText>()->text, "Fermer");

  kelvo::AppPorts::memory().language = 1;
  // -1 means the player's current language, here Japanese, whose size entry is 32.
  fr->ChangeText(-1);
  EXPECT_EQ(fr->GetComponent<kelvo::UiText>()->fontSize, 32);
  // With best fit on, the upper limit has to follow the size, or the text could still grow to the
  // old one.
  EXPECT_EQ(fr->GetComponent<kelvo::UiText>()->resizeTextMaxSize, 32);
  EXPECT_EQ(fr->GetComponent<kelvo::UiText>()->text, "閉じる");
}

TEST_F(Labels, TextsAreFilledWithLineBreaksAndMissingKeysShowTheKey) {
  auto* msg = Label("ServerError", 40);
  auto* missing = Label("No_Such_Key_123", 40);
  auto* noKey = Label("", 40);
  msg->useScalingX = true;
  msg->scaleXs = {0.9f};
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(msg->GetComponent<kelvo::UiText>()->text, "Could not reach the server.\nPlease try again later.");
  EXPECT_FLOAT_EQ(msg->transform()->localScale().x, 0.9f);
  EXPECT_EQ(missing->GetComponent<kelvo::UiText>()->text, "No_Such_Key_123");
  EXPECT_EQ(noKey->GetComponent<kelvo::UiText>()->text, "before");  // no key: the text stays
  msg->ChangeGerman();
  EXPECT_EQ(msg->GetComponent<kelvo::UiText>()->text, "Der Server ist nicht erreichbar.\nBitte versuche es später erneut.");
}

// ChangeAll must also reach labels on inactive objects, or a hidden panel would open in the old
// language. The second half changes only the stored language: switching the object off and on
// makes a label with isRunOnEnable read it again.
TEST_F(Labels, LanguageChangeReachesInactiveLabelsAndRunOnEnable) {
  auto* hidden = Label("Title_Play", 40, false);
  auto* shown = Label("Title_Play", 40);
  shown->isRunOnEnable = true;
  e.Step(1.0f / 60.0f);
  kelvo::TextLocalizerMulti::ChangeAll(8);
  EXPECT_EQ(hidden->GetComponent<kelvo::UiText>()->text, "플레이");
  EXPECT_EQ(shown->GetComponent<kelvo::UiText>()->text, "플레이");
  kelvo::AppPorts::memory().language = 4;
  shown->gameObject()->SetActive(false);
  shown->gameObject()->SetActive(true);
  EXPECT_EQ(shown->GetComponent<kelvo::UiText>()->text, "Jugar");
}

}  // namespace
