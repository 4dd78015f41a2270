// The share picture of the game-over screen drawn in a hidden window under Xvfb: captured
// from the top 80 % of a real frame, shown in the share area, written as a JPEG that reads
// back as the same picture.
#include "../GameOverFixture.h"

#include "engine/render/Input.h"
#include "engine/render/Jpeg.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/play/ShareArea.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace kelvo::test {
namespace {

class ShareRender : public GameOverHole {
 protected:
  void SetUp() override {
    GameOverHole::SetUp();
    std::string why;
    if (!engine::Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    engine::Input::Reset();
    Open(Options(5, StrokeThresholds{1, 1, 2, 2}));
    engine::WindowOptions o;
    o.hidden = true;
    if (std::getenv("KELVO_SCREENSHOT_DIR")) {  // pictures to look at: the reference size
      o.width = 1080;
      o.height = 1920;
    }
    renderer_ = sim_->engine().AddSubsystem<engine::Renderer>(o);
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    sim_->engine().AddSubsystem<engine::EventSystem>();
  }
  void Keep(const std::string& name) {
    const char* dir = std::getenv("KELVO_SCREENSHOT_DIR");
    engine::Bitmap img;
    if (dir && renderer_->ReadScreen(img)) engine::WritePng(std::string(dir) + "/" + name, img);
  }
  engine::Renderer* renderer_ = nullptr;
};

TEST_F(ShareRender, GameOverPictureIsShownAndSharedAsAReadableJpeg) {
  Tap();
  Tap();
  ASSERT_TRUE(gc()->result.IsGameOverShown());
  Run(1.6f);
  ShareArea* share = gc()->result.rectShareAreaGameOver.Get();
  ASSERT_TRUE(share);
  ASSERT_TRUE(share->gameObject()->activeInHierarchy()) << "a drawn frame gives a picture";
  ASSERT_TRUE(share->HasPicture());
  const engine::Bitmap& pic = share->picture()->image();
  EXPECT_EQ(pic.width, engine::Screen::width());
  EXPECT_EQ(pic.height, static_cast<int>(std::floor(0.8f * static_cast<float>(engine::Screen::height()))));
  EXPECT_GT(pic.CountColours(), 200) << "the hole and the screen, not a blank";
  const float width = share->GetComponent<engine::RectTransform>()->sizeDelta.x - ShareArea::kPictureInset;
  EXPECT_FLOAT_EQ(share->shownPictureSize().x, width);
  EXPECT_NEAR(share->shownPictureSize().y, width * float(pic.height) / float(pic.width), 1e-3f);
  Keep("gameover_share.png");

  ASSERT_TRUE(share->OnClickShare());
  const std::string path = AppManager::GetPathForSaveShareImage();
  EXPECT_EQ(share->lastSharedPath, path);
  engine::Bitmap back;
  ASSERT_TRUE(engine::ReadJpeg(path, back));
  ASSERT_EQ(back.width, pic.width);
  ASSERT_EQ(back.height, pic.height);
  double diff = 0.0;
  for (size_t i = 0; i < pic.pixels.size(); ++i)
    if (i % 4 != 3) diff += std::abs(int(pic.pixels[i]) - int(back.pixels[i]));
  EXPECT_LT(diff / (double(pic.width) * pic.height * 3), 6.0) << "the JPEG is the captured picture";
  EXPECT_TRUE(share->objShareSheet->activeInHierarchy());
  Run(0.2f);
  Keep("gameover_share_sheet.png");
}

// The pause screen with the skip-level offer drawn over the hole: the button is on screen in
// its own colour, above the dimmed screen.
TEST_F(ShareRender, PauseScreenShowsTheSkipLevelOffer) {
  UseAds(true);
  OpenLevelsUpTo(5);
  dm()->dicCountRetryLevel[5] = 5;
  gc()->OnClickPause();
  RealSeconds(1.5f);
  ASSERT_TRUE(gc()->result.IsSkipLevelShown());
  sim_->StepFrame();
  engine::Bitmap img;
  ASSERT_TRUE(renderer_->ReadScreen(img));
  auto* rt = gc()->result.rectRwdButtonSkipLevel->GetComponent<engine::RectTransform>();
  const engine::UIRect r = rt->screenRect();
  const int x = int(r.x + r.width * 0.1f), y = img.height - 1 - int(r.y + r.height * 0.5f);
  const uint8_t* p = img.at(x, y);
  EXPECT_GT(p[0], 180);
  EXPECT_GT(p[0], p[1]);
  EXPECT_GT(p[1], p[2]) << "the orange of the offer, not the dimmed screen";
  Keep("pause_skip.png");
}

}  // namespace
}  // namespace kelvo::test
