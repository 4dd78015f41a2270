// The level-100 message's review button gives its 30 tickets once, ever.
#include <gtest/gtest.h>

#include "../../data/TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/data/DataManager.h"
#include "game/play/ClearScreen.h"

namespace kelvo {
namespace {

TEST(ReviewGift, GrantedOnceAcrossPressesAndScreens) {
  test::TestFolder dir{"review"};
  DataFolders::Set({dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
  {
    engine::Engine e;
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    DataManager* dm = DataManager::Instance;
    dm->playerData.ticketsfree = dm->playerData.ticketsbuy = 0;
    auto* screen = engine::GameObject::Create("Screen")->AddComponent<ClearScreen>();
    screen->OnClickReviewButton();
    screen->OnClickReviewButton();
    EXPECT_EQ(dm->GetNumOfTickets(), 30);
    EXPECT_TRUE(dm->IsReviewGiftEarned());
    EXPECT_EQ(screen->cntWriteReviewButtonClick, 2);
    auto* later = engine::GameObject::Create("Later")->AddComponent<ClearScreen>();  // another visit
    later->OnClickReviewButton();
    EXPECT_EQ(dm->GetNumOfTickets(), 30);
  }
  DataFolders::Set(DataFolders::Defaults());
}

}  // namespace
}  // namespace kelvo
