// The level select (page 1 with some cleared levels, page 10) and the ball select drawn at the
// reference size (1080 x 1920, run under Xvfb) over the title. The pictures are written to
// screenshots/dialogs in the build folder for a person to look at.
#include "DialogsFixture.h"
#include "TitleRenderFixture.h"

namespace kelvo::test {
namespace {

class DialogRender : public ReferenceSizeRender<DialogsFixture> {
 protected:
  DialogRender() : ReferenceSizeRender("dialogs") {}
};

TEST_F(DialogRender, LevelSelectFirstAndLastPageAndBallSelect) {
  OpenLevels(23);
  const int32_t stars[] = {3, 3, 2, 3, 1, 3, 2, 2, 3, 3, 1, 3, 3, 2, 3, 3, 2, 1, 3, 3, 2};
  for (int32_t i = 0; i < 21; ++i) dm->ClearLevel(i, stars[i], 2 + i % 4);
  for (int32_t b : {2, 3, 5, 8, 10, 11, 14, 20, 21}) dm->AddNewBall(b);
  dm->SetBallNumber(5);
  OpenTitle();
  auto* d = OpenLevelSelect();
  ASSERT_NE(d, nullptr);
  Seconds(0.3f);
  ExpectTextOn(Shot("levelselect-page1.png"), d->textLevelRange->gameObject(), "the level range of page 1");
  for (int i = 0; i < 9; ++i) d->OnClickNextButton();
  Seconds(0.3f);
  ExpectTextOn(Shot("levelselect-page10.png"), d->textLevelRange->gameObject(), "the level range of page 10");
  d->OnClickClose();
  Seconds(1.0f);
  auto* balls = OpenBallSelect();
  ASSERT_NE(balls, nullptr);
  Seconds(0.3f);
  ExpectTextOn(Shot("ballselect.png"), balls->textCorrectionRate->gameObject(), "the selected ball's correction rate");
}

}  // namespace
}  // namespace kelvo::test
