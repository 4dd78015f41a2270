// The tournament screen over the real title, with the server's replies handed in: an
// information row it cannot use, and gifts collected one by one and all at once.
#include "TitleFixture.h"

#include "engine/core/Scene.h"
#include "game/dialogs/TournamentDialogController.h"
#include "game/dialogs/TournamentRows.h"
#include "game/net/WebRequestData.h"
#include "game/ui/DialogBaseController.h"

namespace kelvo::test {
namespace {

class TournamentScreen : public TitleFixture {
 protected:
  TournamentDialogController* Open() {
    OpenTitle();
    dm->UserID = "5";
    title->OnClickTournament();
    TournamentDialogController* d = nullptr;
    EXPECT_TRUE(e.RunUntil(
        [&] {
          engine::Scene* s = engine::SceneManager::GetSceneByName("Tournament");
          d = s ? static_cast<TournamentDialogController*>(DialogBaseController::FindIn(s)) : nullptr;
          return d && d->state() == DialogBaseController::State::Open;
        },
        4.0f));
    Seconds(0.5f);  // the requests to the refusing port have failed
    return d;
  }
  static WebRequestData Reply(int32_t errcd, int32_t val = 0) {
    WebRequestData r;
    r.errcd = errcd;
    r.val = val;
    return r;
  }
};

TEST_F(TournamentScreen, AnInformationRowOfAnotherShapeShowsTheErrorAndEntersNothing) {
  TournamentDialogController* d = Open();
  ASSERT_NE(d, nullptr);
  for (const char* row : {"12,12,LINE,3,10,3,2", "12,12,LINE,3,10,3,2,60,9", ""}) {
    SCOPED_TRACE(row);
    WebRequestData info;
    info.resultcsv = {row};
    d->CallbackGetTournamentInfo(&info);
    EXPECT_TRUE(d->textError->gameObject()->activeInHierarchy());
    EXPECT_FALSE(d->infoLoaded);
  }
  d->OnClickTry();
  Seconds(0.5f);
  EXPECT_EQ(dm->GetTournamentPlayerData(), TournamentPlayerData()) << "nothing entered";
  EXPECT_FALSE(GameLoaded());
}

TEST_F(TournamentScreen, AGiftIsCollectedOnlyWhenTheServerNamesItAndAllAtOnceAddTheirSum) {
  TournamentDialogController* d = Open();
  ASSERT_NE(d, nullptr);
  d->listGift = {{11, "11", 1, 10}, {10, "10", 23, 3}};
  d->OnClickGiftButton();
  Seconds(0.5f);
  ASSERT_EQ(d->listCellGift.size(), 2u);
  const int32_t before = dm->GetNumOfTickets();

  // One gift asked for; the server confirms another key number: nothing is added or removed.
  d->OnClickGiftCell(d->listCellGift[1]);
  Seconds(0.3f);
  const WebRequestData other = Reply(0, 99);
  d->CallbackGiftFinOne(&other);
  EXPECT_EQ(dm->GetNumOfTickets(), before);
  EXPECT_EQ(d->listCellGift.size(), 2u);
  // A failed reply shows the list's error and leaves the list.
  d->CallbackGiftFinOne(nullptr);
  EXPECT_TRUE(d->objGiftError->activeSelf());
  EXPECT_EQ(d->listGift.size(), 2u);
  // The confirmed one: its tickets, and it leaves the list.
  const WebRequestData ten = Reply(0, 10);
  d->CallbackGiftFinOne(&ten);
  EXPECT_EQ(dm->GetNumOfTickets(), before + 3);
  ASSERT_EQ(d->listCellGift.size(), 1u);
  EXPECT_EQ(d->listCellGift[0]->keyno, 11);
  ASSERT_EQ(d->listGift.size(), 1u);
  EXPECT_EQ(d->listGift[0].keyno, 11);

  // All at once: a refusal leaves everything; success adds the sum and closes the list.
  const WebRequestData refused = Reply(1);
  d->CallbackGiftFinAll(&refused, 10);
  EXPECT_EQ(dm->GetNumOfTickets(), before + 3);
  EXPECT_EQ(d->listGift.size(), 1u);
  const WebRequestData ok = Reply(0);
  d->CallbackGiftFinAll(&ok, 10);
  EXPECT_EQ(dm->GetNumOfTickets(), before + 13);
  EXPECT_TRUE(d->listGift.empty());
  EXPECT_TRUE(d->listCellGift.empty());
  EXPECT_FALSE(d->objGiftList->activeSelf());
}

}  // namespace
}  // namespace kelvo::test
