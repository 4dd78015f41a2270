// The ball select: the owned share, locks with the way to earn a ball, the tournament's allowed
// balls, and choosing a ball (kept in the saved record).
#include "DialogsFixture.h"

namespace kelvo::test {
namespace {

// The rate is the owned share of 40 balls: 21 / 40 gives 52.5, and a full set drops the decimal.
// The list parser trims spaces and skips empty or non-numeric entries.
TEST(BallSelectTexts, RateAndAllowedList) {
  EXPECT_EQ(BallSelectDialogController::RateText(21), "52.5 %");
  EXPECT_EQ(BallSelectDialogController::RateText(1), "2.5 %");
  EXPECT_EQ(BallSelectDialogController::RateText(40), "100 %");
  EXPECT_EQ(BallSelectDialogController::ThumbName(7), "ball_th_07");
  EXPECT_EQ(BallSelectDialogController::ParseUsableBalls("1,5,12"), (std::set<int32_t>{1, 5, 12}));
  EXPECT_EQ(BallSelectDialogController::ParseUsableBalls(" 3 , x,,40"), (std::set<int32_t>{3, 40}));
  EXPECT_TRUE(BallSelectDialogController::ParseUsableBalls("").empty());
}

TEST_F(DialogsFixture, OwnedBallIsChosenAndSavedALockedOneCannotBe) {
  for (int32_t b = 2; b <= 21; ++b) dm->AddNewBall(b);  // with ball 1: 21 of 40
  dm->SetBallNumber(2);
  OpenTitle();
  auto* d = OpenBallSelect();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->cells().size(), 40u);
  EXPECT_EQ(Text(d->textCorrectionRate), "52.5 %");
  // Cells are in ball order from index 0, so ball n is at cells()[n - 1] and index 1 is ball 2.
  EXPECT_EQ(d->cellbtnSelected, d->cells()[1]);
  EXPECT_TRUE(Shown(d->cells()[1]->objSelectFrame));
  EXPECT_FALSE(Shown(d->cells()[0]->objSelectFrame));
  EXPECT_NE(d->cells()[0]->imgBall->sprite, nullptr);
  EXPECT_NE(d->cells()[0]->imgBall->sprite->name.find("ball_th_01"), std::string::npos) << "its thumbnail";

  BallSelectCellButton* locked = d->cells()[29];  // ball 30
  EXPECT_TRUE(locked->isLocked);
  EXPECT_TRUE(Shown(locked->objLockOverlay));
  EXPECT_TRUE(Shown(locked->objLockMark));
  EXPECT_EQ(Text(locked->textNote), DataManager::GetBallGetNote(30));
  EXPECT_FALSE(locked->textNote->text.empty());
  // Press() is stopped by the button itself. The direct OnClick() that follows checks that the
  // cell also refuses on its own, and the half second gives a wrongly started close time to show.
  EXPECT_FALSE(locked->button->Press());
  locked->OnClick();
  Seconds(0.5f);
  EXPECT_EQ(d->state(), DialogBaseController::State::Open);
  EXPECT_EQ(dm->GetSelectedBallNumber(), 2);
  EXPECT_FALSE(Shown(locked->objSelectFrame));

  BallSelectCellButton* owned = d->cells()[13];  // ball 14
  EXPECT_FALSE(Shown(owned->objLockOverlay));
  EXPECT_EQ(Text(owned->textNote), "");
  ASSERT_TRUE(owned->button->Press());
  EXPECT_EQ(dm->GetSelectedBallNumber(), 14);
  EXPECT_FALSE(Shown(d->cells()[1]->objSelectFrame)) << "the previous ball is unmarked";
  // The fixture sets hidden in a callback it gives to ShowDialog, so this wait proves that
  // choosing a ball also closes the dialog.
  ASSERT_TRUE(e.RunUntil([this] { return hidden; }, 2.0f));
  // Puts a different ball in memory first, so the 14 read after the load can only come from the
  // saved record.
  dm->SetBallNumber(1);
  dm->LoadPlayerData();
  EXPECT_EQ(dm->GetSelectedBallNumber(), 14) << "saved";
}

// Ball 1 is owned from the start, so the owned balls are 1, 5 and 7 while the tournament allows 1,
// 5 and 12.
TEST_F(DialogsFixture, InATournamentOnlyTheAllowedOwnedBallsCanBePicked) {
  for (int32_t b : {5, 7}) dm->AddNewBall(b);
  dm->sTmUsableBall = "1,5,12";
  OpenTitle();
  auto* d = OpenBallSelect();
  ASSERT_NE(d, nullptr);
  struct Row {
    int32_t ball;
    bool clickable, lockMark, restrictedLabel;
  };
  // Covers the combinations: 1 and 5 are owned and allowed, 7 is owned but not allowed, 12 is
  // allowed but not owned, 20 is neither. A missing ball shows the lock mark and never the
  // restricted label, even when it is also not allowed.
  for (const Row& r : {Row{1, true, false, false}, Row{5, true, false, false}, Row{7, false, false, true},
                       Row{12, false, true, false}, Row{20, false, true, false}}) {
    BallSelectCellButton* c = d->cells()[static_cast<size_t>(r.ball - 1)];
    EXPECT_EQ(c->clickable(), r.clickable) << r.ball;
    EXPECT_EQ(c->button->interactable, r.clickable) << r.ball;
    EXPECT_EQ(Shown(c->objLockOverlay), !r.clickable) << r.ball;
    EXPECT_EQ(Shown(c->objLockMark), r.lockMark) << r.ball;
    EXPECT_EQ(Shown(c->objRestrictedLabel), r.restrictedLabel) << r.ball;
  }
  // Calls the handler directly, past the disabled button, so the cell's own check has to keep ball
  // 1 selected.
  d->cells()[6]->OnClick();  // owned but not allowed
  Seconds(0.2f);
  EXPECT_EQ(dm->GetSelectedBallNumber(), 1);
  ASSERT_TRUE(d->cells()[4]->button->Press());
  EXPECT_EQ(dm->GetSelectedBallNumber(), 5);
}

}  // namespace
}  // namespace kelvo::test
