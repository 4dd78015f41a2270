// WebConfig: the document's language pairs, tables and lists, the base URL update, the download
// with its failure and overlap rules, and the retry schedule.
#include <fstream>

#include "engine/platform/Device.h"
#include "engine/platform/Folders.h"
#include "engine/store/PreferenceStore.h"
#include "game/base/AppFrame.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"
#include "tests/game/net/NetFixture.h"

using kelvo::DataManager;
using kelvo::WebConfig;
using kelvo::WebConfigData;

namespace {

class WebConfigTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    engine::SetTestSystemLanguageTag("en");
    std::filesystem::create_directories(dir_ / "player");
    store_ = engine::PreferenceStore::InMemory();
    dm_ = std::make_unique<DataManager>();
    dm_->Configure({{(dir_ / "player").string(), std::string(KELVO_SOURCE_DIR) + "/content/db"}, store_.get(),
                    server_->ApiURL()});
    dm_->LoadData();
    DataManager::Instance = dm_.get();
    // The request layer sees the data service through the frame.
    kelvo::AppFrame& frame = kelvo::AppFrame::Get();
    frame.appServerURL = [this] { return dm_->AppSVURL; };
    frame.SetAppServerURL = [this](const std::string& url) { dm_->SetAppSVURL(url); };
    frame.flagLanguage = [this] { return static_cast<int>(dm_->FlagLanguage); };
    savedData_ = engine::Folders::Get().persistentData;
    engine::Folders::Get().persistentData = dir_ / "player";
    config_ = engine::GameObject::Find("AppManager")->AddComponent<WebConfig>();
    config_->configURL = server_->ConfigURL() + "9011.txt";
  }
  void TearDown() override {
    engine::Folders::Get().persistentData = savedData_;
    DataManager::Instance = nullptr;
    kelvo::AppFrame::Get() = {};
    dm_.reset();
    engine::SetTestSystemLanguageTag(std::nullopt);
    NetFixture::TearDown();
  }

  void Apply(const std::string& json) {
    auto doc = WebConfigData::FromJson(json);
    ASSERT_TRUE(doc) << json;
    config_->ApplyDocument(*doc, dm_->FlagLanguage == kelvo::kLanguageJapanese);
  }
  // Starts a download and runs frames until its callback ran; returns how often it ran.
  int Download(const std::string& url) {
    config_->configURL = url;
    auto calls = std::make_shared<int>(0);
    config_->ConnectConfigFile([calls] { ++*calls; });
    Frames([&] { return !config_->Loading; });
    return *calls;
  }

  std::unique_ptr<engine::PreferenceStore> store_;
  std::unique_ptr<DataManager> dm_;
  WebConfig* config_ = nullptr;
  std::filesystem::path savedData_;
};

TEST_F(WebConfigTest, FallbacksWithoutADocument) {
  EXPECT_EQ(config_->configURL.substr(config_->configURL.size() - 8), "9011.txt");
  EXPECT_EQ(config_->GetRewardShotSupportWaitMinute(), 30);
  EXPECT_EQ(config_->GetRewardShotSupportHitRate(), 1);
  EXPECT_EQ(config_->GetRewardUnlimited1SRWaitMinute(), 30);
  EXPECT_EQ(config_->GetRewardUnlimited1SRHitRate(), 1);
  EXPECT_EQ(config_->GetYoyakuValue(), 0);
  EXPECT_EQ(config_->GetTitleTopMsg(), "");
  EXPECT_EQ(config_->GetMyAdURL(), "");
  EXPECT_EQ(config_->GetIntervalSecInste(5), 0);
  EXPECT_EQ(config_->BannerReloadSec, 600);
  EXPECT_TRUE(config_->AdBannerNetworkIDs.empty());
}

TEST_F(WebConfigTest, LanguagePairs) {
  Apply(R"({"titleTopMsg":["A"],"shareFormat":["A","B"],"shareURL":[],"myadURLJP":["jp"],"myadURLEN":["en"]})");
  for (int lang : {kelvo::kLanguageJapanese, kelvo::kLanguageEnglish, kelvo::kLanguageKorean}) {
    dm_->FlagLanguage = lang;
    const bool jp = lang == kelvo::kLanguageJapanese;
    EXPECT_EQ(config_->GetTitleTopMsg(), "A") << lang;
    EXPECT_EQ(config_->GetShareFormat(), jp ? "A" : "B") << lang;
    EXPECT_EQ(config_->GetShareURL(), "") << lang;  // present but empty: no text
    EXPECT_EQ(config_->GetMyAdURL(), jp ? "jp" : "en") << lang;
  }
}

TEST_F(WebConfigTest, InterstitialIntervalTable) {
  std::vector<int32_t> keys, values;
  WebConfig::ParseIntervalTable("10:60,50:120,x:9,7,1:2:3", keys, values);
  EXPECT_EQ(keys, (std::vector<int32_t>{10, 50, 0}));
  EXPECT_EQ(values, (std::vector<int32_t>{60, 120, 9}));
  Apply(R"({"intervalSecInste":["10:60,50:120,x:9"]})");
  EXPECT_EQ(config_->GetIntervalSecInste(5), 60);
  EXPECT_EQ(config_->GetIntervalSecInste(30), 120);
  EXPECT_EQ(config_->GetIntervalSecInste(80), 0);
  // The language entry is the one of the language at the start of the download.
  Apply(R"({"intervalSecInste":["10:1","10:2"]})");
  EXPECT_EQ(config_->GetIntervalSecInste(0), 2);
  config_->ApplyDocument(*WebConfigData::FromJson(R"({"intervalSecInste":["10:1","10:2"]})"), true);
  EXPECT_EQ(config_->GetIntervalSecInste(0), 1);
}

TEST_F(WebConfigTest, AdNetworkOrderLists) {
  EXPECT_EQ(WebConfig::ParseNetworkList("2,x,1"), (std::vector<int32_t>{2, 1}));
  Apply(R"({"adOrderBannerV45":["2,x,1"],"adOrderRectV45":["3","4,5"],"adBannerReloadSec":120})");
  EXPECT_EQ(config_->AdBannerNetworkIDs, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(config_->AdRectNetworkIDs, (std::vector<int32_t>{4, 5}));  // system language not Japanese
  EXPECT_EQ(config_->BannerReloadSec, 120);
  EXPECT_EQ(config_->RectReloadSec, 120);
  // A missing or empty key keeps the list as it was.
  Apply(R"({"adOrderBannerV45":[]})");
  EXPECT_EQ(config_->AdBannerNetworkIDs, (std::vector<int32_t>{2, 1}));
  engine::SetTestSystemLanguageTag("ja");
  Apply(R"({"adOrderRectV45":["3","4,5"]})");
  EXPECT_EQ(config_->AdRectNetworkIDs, (std::vector<int32_t>{3}));
}

TEST_F(WebConfigTest, AppSvURLReplacesTheBaseUrlOnlyWhenNewAndNonEmpty) {
  const std::string current = dm_->AppSVURL;
  ASSERT_FALSE(current.empty());
  Apply(R"({"appSvURL":")" + current + R"("})");
  EXPECT_FALSE(store_->HasKey("KeyAppSVURL"));  // equal: nothing saved
  Apply(R"({"appSvURL":""})");
  Apply(R"({"shopGuideURL":"x"})");
  EXPECT_FALSE(store_->HasKey("KeyAppSVURL"));
  EXPECT_EQ(dm_->AppSVURL, current);
  Apply(R"({"appSvURL":"http://127.0.0.1:9/kelvo/api/"})");
  EXPECT_EQ(dm_->AppSVURL, "http://127.0.0.1:9/kelvo/api/");
  EXPECT_EQ(store_->GetString("KeyAppSVURL"), "http://127.0.0.1:9/kelvo/api/");
  // The request layer builds its next request on it.
  EXPECT_EQ(web_->CurrentAppSVURL(), "http://127.0.0.1:9/kelvo/api/");
}

TEST_F(WebConfigTest, DownloadsAndAppliesTheServedDocument) {
  std::ofstream(dir_ / "config" / "9011.txt")
      << R"({"titleTopMsg":["お知らせ","Notice"],"intervalSecInste":["10:60,50:120,x:9"],"yoyakuCode":"PRE1","yoyakuValue":5})";
  EXPECT_EQ(Download(server_->ConfigURL() + "9011.txt"), 1);
  EXPECT_TRUE(config_->Loaded);
  EXPECT_FALSE(config_->Error);
  EXPECT_EQ(config_->GetTitleTopMsg(), "Notice");
  EXPECT_EQ(config_->GetYoyakuCode(), "PRE1");
  EXPECT_EQ(config_->GetIntervalSecInste(30), 120);

  // A later failure keeps the applied document in force.
  EXPECT_EQ(Download(server_->ConfigURL() + "missing.txt"), 1);
  EXPECT_TRUE(config_->Error);
  EXPECT_FALSE(config_->Loaded);
  EXPECT_EQ(config_->GetYoyakuValue(), 5);

  // A body that is no JSON object is a failed download.
  std::ofstream(dir_ / "config" / "broken.txt") << "<html>oops</html>";
  EXPECT_EQ(Download(server_->ConfigURL() + "broken.txt"), 1);
  EXPECT_TRUE(config_->Error);
}

TEST_F(WebConfigTest, TheLastDownloadedDocumentIsInForceAtTheNextStartWhileItRefreshes) {
  std::ofstream(dir_ / "config" / "9011.txt") << R"({"titleTopMsg":["お知らせ","Notice"],"yoyakuValue":5})";
  EXPECT_EQ(Download(server_->ConfigURL() + "9011.txt"), 1);
  ASSERT_TRUE(std::filesystem::exists(WebConfig::StoredDocumentPath()));

  // The next start, with no configuration host: the kept document is in force at once.
  auto* next = engine::GameObject::Find("AppManager")->AddComponent<WebConfig>();
  next->configURL = "http://127.0.0.1:1/ap/adorder/9011.txt";
  int calls = 0;
  next->ConnectConfigFile([&] { ++calls; });
  EXPECT_TRUE(next->Loaded);
  EXPECT_TRUE(next->usingStoredDocument);
  EXPECT_EQ(next->GetTitleTopMsg(), "Notice");
  ASSERT_TRUE(Frames([&] { return !next->Loading; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(next->Error);   // the refresh failed and is retried as before
  EXPECT_TRUE(next->Loaded);  // while the kept document stays in force
  EXPECT_EQ(next->GetYoyakuValue(), 5);

  // A kept document that no longer parses is ignored: the first start behaves as before.
  std::ofstream(WebConfig::StoredDocumentPath(), std::ios::trunc) << "{not json";
  auto* third = engine::GameObject::Find("AppManager")->AddComponent<WebConfig>();
  third->configURL = "http://127.0.0.1:1/ap/adorder/9011.txt";
  third->ConnectConfigFile([] {});
  EXPECT_FALSE(third->Loaded);
  ASSERT_TRUE(Frames([&] { return !third->Loading; }));
}

TEST_F(WebConfigTest, ASecondRequestWhileLoadingStartsNothingAndCallsBackOnce) {
  // Two calls before a frame passes: the second only replaces the stored callback.
  config_->configURL = server_->ConfigURL() + "9011.txt";
  int first = 0, second = 0;
  config_->ConnectConfigFile([&] { ++first; });
  EXPECT_TRUE(config_->Loading);
  config_->ConnectConfigFile([&] { ++second; });
  ASSERT_TRUE(Frames([&] { return !config_->Loading; }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(config_->Loaded);
}

TEST_F(WebConfigTest, FailedDownloadsAreRetriedAfterDoublingDelays) {
  // The application manager's schedule: wait retryWebConfigDelaySec, then double it (at most 300).
  float retry = 3.0f;
  std::vector<float> waits;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Download("http://127.0.0.1:1/ap/adorder/9011.txt"), 1);
    ASSERT_TRUE(config_->Error);
    waits.push_back(WebConfig::NextRetryDelay(retry));
  }
  EXPECT_EQ(waits, (std::vector<float>{3, 6, 12}));
  for (int i = 0; i < 6; ++i) WebConfig::NextRetryDelay(retry);
  EXPECT_EQ(WebConfig::NextRetryDelay(retry), 300.0f);
}

}  // namespace
