// The title drawn at the reference size (1080 x 1920, run under Xvfb): the hub with its
// circling level, the trial panel, and the gift's wait message. The pictures are written to
// screenshots/title in the build folder for a person to look at.
#include "TitleFixture.h"
#include "TitleRenderFixture.h"

namespace kelvo::test {
namespace {

class TitleRender : public ReferenceSizeRender<TitleFixture> {
 protected:
  TitleRender() : ReferenceSizeRender("title") {}
};

TEST_F(TitleRender, HubTrialPanelAndGiftMessage) {
  OpenLevels(45);
  dm->ClearLevel(5, 3, 2);
  dm->playerData.DtRwdWaitShotSupportTime = dm->playerData.DtRwdWaitUnlimited1SRTime = engine::DateTime();
  dm->RwdPanelShotSupportYMD = engine::Clock::Now().AddDays(1).Key8Hour();  // the offer waits on its button
  dm->playerData.ticketsfree = 12;
  dm->SetNoTicketMin(60);  // the shot-support trial is the one offered
  OpenTitle();
  ASSERT_TRUE(e.RunUntil([this] { return Active(title->buttonTrialShotSupport); }, 3.0f));
  Seconds(1.2f);
  ExpectTextOn(Shot("title-hub.png"), title->buttonPlay->gameObject()->transform()->Find("Text")->gameObject(),
               "the Play caption");
  ASSERT_TRUE(title->buttonTrialShotSupport->Press());
  ASSERT_TRUE(e.RunUntil([this] { return title->trialPanelButtonsReady(); }, 3.0f));
  Seconds(0.9f);
  Shot("title-trial-panel.png");
  title->buttonTrialNoThanks->Press();
  Seconds(1.5f);
  dm->SetGiftTime();
  engine::Clock::AdvanceTest(engine::TimeSpan::FromMinutes(15));
  Seconds(0.2f);
  Shot("title-gift-wait.png");
  title->buttonTicketGift->Press();
  Seconds(0.6f);
  Shot("title-gift-message.png");
}

}  // namespace
}  // namespace kelvo::test
