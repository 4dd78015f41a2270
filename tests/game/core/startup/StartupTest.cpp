#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "StartupHarness.h"
#include "engine/core/GameObject.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

std::string ShippedTemplates() { return std::string(KELVO_SOURCE_DIR) + "/content/db"; }

TEST(StartupPlainFolder, MissingFilesAreLeftToTheDatabaseLayerAndStartUpGoesOn) {
  test::StartupHarness h(ShippedTemplates());
  h.Launch();
  EXPECT_TRUE(StartupInitializer::IsInitialized);  // ended at wake-up
  EXPECT_FALSE(fs::exists(h.File("pdata")));      // nothing was copied
  EXPECT_FALSE(fs::exists(h.File("ldata")));
  ASSERT_TRUE(h.RunUntilBaseScene(1.0f));
  EXPECT_FALSE(h.FirstSceneLoaded());  // the base scene replaced the first one
  EXPECT_EQ(engine::GameObject::Find("StartupInitializer"), nullptr);
}

TEST(StartupPlainFolder, LaterLaunchMovesOnAtTheFirstPoll) {
  test::StartupHarness h("jar:file:///never/read");  // would need a copy if a file were missing
  std::ofstream(h.File("pdata")) << "";
  std::ofstream(h.File("ldata")) << "";
  h.Launch();
  EXPECT_TRUE(StartupInitializer::IsInitialized);
  h.engine.Step(1 / 60.f);  // the first scene starts
  h.engine.Step(1 / 60.f);  // the base scene's load runs
  EXPECT_TRUE(h.RunUntilBaseScene(0.1f));
}

TEST(StartupPlainFolder, FirstSceneWaitsForTheInitializer) {
  test::StartupHarness h(ShippedTemplates());
  engine::SceneManager::LoadSceneNow("StartupTestFirst", engine::LoadSceneMode::Additive);
  EXPECT_FALSE(h.RunUntilBaseScene(0.5f));  // polls every 0.05 s, nothing to find
  StartupInitializer::IsInitialized = true;
  EXPECT_TRUE(h.RunUntilBaseScene(0.2f));
}

}  // namespace
}  // namespace kelvo
