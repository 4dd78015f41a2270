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
    // The engine lives only in this block, so it is gone before the folders return to their
    // defaults below, and the temporary folder, declared first, outlives it.
    engine::Engine e;
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    DataManager* dm = DataManager::Instance;
    // Both ticket counts start at zero, so the 30 read back can only come from the gift.
    dm->playerData.ticketsfree = dm->playerData.ticketsbuy = 0;
    auto* screen = engine::GameObject::Create("Screen")->AddComponent<ClearScreen>();
    screen->OnClickReviewButton();
    screen->OnClickReviewButton();
    EXPECT_EQ(dm->GetNumOfTickets(), 30);
    EXPECT_TRUE(dm->IsReviewGiftEarned());
    EXPECT_EQ(screen->cntWriteReviewButtonClick, 2);
    // A new screen starts without the first one's click count, so this press stays unpaid only if
    // the grant is remembered outside the screen.
    auto* later = engine::GameObject::Create("Later")->AddComponent<ClearScreen>();  // another visit
    later->OnClickReviewButton();
    EXPECT_EQ(dm->GetNumOfTickets(), 30);
  }
  DataFolders::Set(DataFolders::Defaults());
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

TEST(BallReward, HoleInOneBallWhileLockedThenTheStarBallWhenDue) {
  test::TestFolder dir{"ballreward"};
  DataFolders::Set({dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
  {
    engine::Engine e;
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    DataManager* dm = DataManager::Instance;
    dm->currentHoleNumber = 8;
    int ball = 0, border = 0;
    // The result names the kind of reward: 0 none, 1 the hole-in-one ball, 2 a star-total ball.
    // The ball number comes back through the reference.
    EXPECT_EQ(ClearScreen::BallRewardDue(*dm, 1, 8, false, ball, border), 1);  // level 8's hole-in-one ball
    EXPECT_EQ(ball, 20);
    EXPECT_EQ(ClearScreen::BallRewardDue(*dm, 1, 8, true, ball, border), 0);  // not in course mode
    EXPECT_EQ(ClearScreen::BallRewardDue(*dm, 2, 8, false, ball, border), 0);
    auto* screen = engine::GameObject::Create("Screen")->AddComponent<ClearScreen>();
    screen->ShowGetBallDialog(1, 20, 0);
    EXPECT_FALSE(dm->IsLockedBallNumber(20));
    EXPECT_EQ(ClearScreen::BallRewardDue(*dm, 1, 8, false, ball, border), 0);  // owned now
    for (int i = 0; i < 4; ++i) dm->ClearLevel(i, 3, 1);  // 12 stars: the 10-star ball is due
    // Same hole in one as before, but ball 20 is owned, so the star total decides: 4 levels of 3
    // stars make 12, past the border of 10 that is returned with ball 2.
    EXPECT_EQ(ClearScreen::BallRewardDue(*dm, 1, 8, false, ball, border), 2);
    EXPECT_EQ(ball, 2);
    EXPECT_EQ(border, 10);
  }
  DataFolders::Set(DataFolders::Defaults());
}

}  // namespace
}  // namespace kelvo
