/*
 * Captures the upper part of the screen, shows it in a box and shares it as a JPEG with a
 * configured text. A coroutine reads the drawn frame and passes the cropped texture to a callback;
 * given to ShowPicture, that texture is kept and later used by the share button for both the file
 * and the preview sheet. While recording is on, the share button hands over the video instead. The
 * builders at the end create the widgets and connect them, and the sheet needs an existing area to
 * attach to.
 */
#include "game/play/ShareArea.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Jpeg.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/time/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

namespace kelvo {

namespace {

// Calls `done` once on either path, with null when there is nothing to show, so the caller can
// treat a failed capture like a missing picture.
engine::Task CaptureTask(std::function<void(std::shared_ptr<engine::Texture>)> done) {
  auto* renderer = engine::Engine::Current().GetSubsystem<engine::RendererBase>();
  // The request has to come before the wait, while the frame to be read is still to be drawn.
  if (renderer) renderer->RequestReadableFrame();
  co_await engine::EndOfFrame();  // the frame is drawn by now
  engine::Bitmap screen, top;
  // The order matters: the renderer is tested before it is used, and cropping runs only on a
  // screen that was read.
  if (!renderer || !renderer->ReadScreen(screen) || !ShareArea::CropTop(screen, top)) {
    KLOG_INFO("share", "no drawn frame to capture: the share area stays hidden");
    done(nullptr);
    co_return;
  }
  auto texture = std::make_shared<engine::Texture>(std::move(top));
  texture->name = "ShareScreenShot";
  done(std::move(texture));
}

bool RecordingOn(const GameServices& services) {
  DataManager* dm = services.data.Get();
  return dm && dm->flagRec && AppManager::IsRecordingAPIAvailable();
}

}  // namespace

bool ShareArea::CropTop(const engine::Bitmap& screen, engine::Bitmap& out) {
  if (screen.empty()) return false;
  // A height of 1334 gives 1067.2 and so 1067 rows. A height of 1 gives 0 rows, which counts as a
  // failure below.
  const int h = static_cast<int>(std::floor(kTopFraction * static_cast<float>(screen.height)));
  if (h <= 0) return false;
  out.Resize(screen.width, h);
  // Four bytes per pixel: a row 1080 wide is 4320 bytes.
  const size_t rowBytes = size_t(screen.width) * 4;
  for (int y = 0; y < h; ++y) std::copy_n(screen.at(0, y), rowBytes, out.at(0, y));
  // Starts at the fourth byte and steps by four, so only the alpha values change.
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // an opaque RGB picture
  return true;
}

void ShareArea::CaptureTopOfScreen(engine::Component& owner,
                                   std::function<void(std::shared_ptr<engine::Texture>)> done) {
  owner.StartCoroutine(CaptureTask(std::move(done)));
}

// Replaces the picture held before, even when the new one is unusable; in that case the old one is
// not shown again.
bool ShareArea::ShowPicture(std::shared_ptr<engine::Texture> picture) {
  picture_ = std::move(picture);
  // The size test also protects the division by the width below, and the one by the height in
  // OnClickShare.
  if (!picture_ || picture_->width() <= 0 || picture_->height() <= 0) {
    picture_.reset();
    Hide();
    return false;
  }
  auto* rt = GetComponent<engine::RectTransform>();
  const float areaWidth = rt ? rt->sizeDelta.x : 0.0f;
  // With an area 600 wide, w is 584. A picture of 1080 by 1536 then gets h = 584 * 1536 / 1080,
  // about 830.6, and the area becomes 8 + 830.6 + 124, about 962.6 high.
  const float w = std::max(0.0f, areaWidth - kPictureInset);
  const float h = w * static_cast<float>(picture_->height()) / static_cast<float>(picture_->width());
  shownSize_ = {w, h};
  if (engine::Image* img = rawImageShare.Get()) {
    img->SetSprite(engine::Sprite::FromTexture(picture_));
    img->color = {1, 1, 1, 1};
    if (auto* irt = img->rectTransform()) {
      irt->SetSizeDelta({w, h});
      irt->SetAnchoredPosition({0.0f, -marginTop});
    }
  }
  // The width is written back unchanged, so repeated calls do not shrink the area; only the height
  // follows the picture.
  if (rt) rt->SetSizeDelta({areaWidth, marginTop + h + footerHeight});
  if (engine::GameObject* b = objButtonPreview.Get()) {
    DataManager* dm = services.data.Get();
    // Replay is offered while recording is on or when flagRecDisp is set, and in both cases only
    // if the recording API is available.
    b->SetActive(RecordingOn(services) || (dm && dm->flagRecDisp && AppManager::IsRecordingAPIAvailable()));
  }
  gameObject()->SetActive(true);
  return true;
}

// Only deactivates the object. The picture is kept, so HasPicture can still be true for a hidden
// area.
void ShareArea::Hide() {
  if (engine::GameObject* g = gameObject()) g->SetActive(false);
}

std::string ShareArea::ShareText() const {
  std::string format, url;
  if (AppManager* app = services.app.Get())
    if (WebConfig* web = app->webConfig) {
      format = web->GetShareFormat();
      url = web->GetShareURL();
    }
  // With one part missing the other is returned alone, without a stray space; with both missing
  // the result is empty.
  if (format.empty()) return url;
  if (url.empty()) return format;
  return format + " " + url;
}

// False means that no JPEG was written, which includes the case where the recorded video was
// shared instead.
bool ShareArea::OnClickShare() {
  hole_app::PlaySE("ButtonOn");
  if (RecordingOn(services)) {
    if (AppManager* app = services.app.Get()) app->ShareRecordingVideo();
    return false;
  }
  if (!picture_) {
    KLOG_WARN("share", "nothing to share: no picture was captured");
    return false;
  }
  const std::string path = AppManager::GetPathForSaveShareImage();
  std::error_code ec;
  // The error code version does not throw for a file system error. If the folder could not be
  // made, writing the JPEG fails next and the method returns false.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!engine::WriteJpeg(path, picture_->image(), 90)) return false;
  // Set only after a successful write, so a failed attempt leaves the path and text of the
  // previous share.
  lastSharedPath = path;
  lastShareText = ShareText();
  // The desktop has no share sheet: the stand-in shows what a share sheet would be handed.
  KLOG_INFO("share", "share sheet: file {} text \"{}\"", path, lastShareText);
  if (TextLabel* t = textShareSheet.Get())
    t->SetText(fmt::format("{}\n\n{}", lastShareText.empty() ? std::string("(no share text)") : lastShareText, path));
  if (engine::Image* img = imageShareSheet.Get()) {
    img->SetSprite(engine::Sprite::FromTexture(picture_));
    // The thumbnail keeps its height and adapts its width: at 340 high, a 1080 by 1536 picture
    // becomes about 239 wide.
    const float h = img->rectTransform()->sizeDelta.y;
    img->rectTransform()->SetSizeDelta({h * float(picture_->width()) / float(picture_->height()), h});
  }
  if (engine::GameObject* s = objShareSheet.Get()) s->SetActive(true);
  return true;
}

void ShareArea::OnClickReplay() {
  hole_app::PlaySE("ButtonOn");
  if (AppManager* app = services.app.Get()) app->PreviewRecordingVideo();
}

void ShareArea::OnClickCloseShareSheet() {
  hole_app::PlaySE("ButtonBack");
  if (engine::GameObject* s = objShareSheet.Get()) s->SetActive(false);
}

ShareArea* BuildShareArea(engine::Transform* parent, const std::string& name, glm::vec2 position, float width) {
  using engine::ui::Place;
  using engine::ui::PlaceAt;
  const glm::vec4 card{0.06f, 0.09f, 0.18f, 0.92f};
  engine::Image* bg = engine::ui::CreateImage(parent, name, card, "rounded");
  // Anchored by its top edge, so it grows downwards with the picture.
  Place(bg->rectTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.0f}, position, {width, 200});
  auto* area = bg->gameObject()->AddComponent<ShareArea>();

  engine::Image* pic = engine::ui::CreateImage(bg->transform(), "RawImageShare", {1, 1, 1, 1});
  // The height of 100 is provisional; ShowPicture replaces it with one that fits the picture.
  Place(pic->rectTransform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -area->marginTop},
        {width - ShareArea::kPictureInset, 100});
  // The picture takes no touches, so it cannot block anything under it.
  pic->raycastTarget = false;
  area->rawImageShare = pic;

  engine::Ref<ShareArea> ref(area);
  engine::Button* share = engine::ui::CreateButton(bg->transform(), "ShareButton", "SHARE", {0.16f, 0.7f, 0.35f, 1}, 40);
  // Fixed to the bottom edge, so it moves down as the area grows. Its offset of 14 plus its height
  // of 96 makes 110, which fits into the footerHeight of 124.
  Place(share->GetComponent<engine::RectTransform>(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 14}, {width - 60, 96});
  share->onClick.Connect([ref] {
    if (ShareArea* a = ref.Get()) a->OnClickShare();
  });
  engine::Button* replay = engine::ui::CreateButton(bg->transform(), "PreviewButton", "REPLAY", {0.95f, 0.55f, 0.15f, 1}, 36);
  Place(replay->GetComponent<engine::RectTransform>(), {1, 0}, {1, 0}, {1, 0}, {-14, 14}, {170, 96});
  replay->onClick.Connect([ref] {
    if (ShareArea* a = ref.Get()) a->OnClickReplay();
  });
  // Stays hidden until ShowPicture has checked the recording flags.
  replay->gameObject()->SetActive(false);
  area->objButtonPreview = replay->gameObject();

  bg->gameObject()->SetActive(false);
  return area;
}

ShareArea* BuildShareArea(engine::Transform* parent, const std::string& name, glm::vec2 position, float width,
                          engine::Transform* sheetParent) {
  // The area must exist first, because the sheet takes its name from it and stores its widgets in
  // it.
  ShareArea* area = BuildShareArea(parent, name, position, width);
  BuildShareSheet(area, sheetParent);
  return area;
}

// An area without a sheet still writes the file, since OnClickShare skips the sheet widgets that
// are not set.
void BuildShareSheet(ShareArea* area, engine::Transform* parent) {
  using engine::ui::PlaceAt;
  const glm::vec4 white{1, 1, 1, 1}, card{0.06f, 0.09f, 0.18f, 1.0f};
  engine::Ref<ShareArea> ref(area);
  // The stand-in of the platform's share sheet: what would be shared, and a close button.
  engine::Image* sheet = engine::ui::CreateImage(parent, area->gameObject()->name + "Sheet", {0.0f, 0.0f, 0.0f, 0.6f});
  sheet->rectTransform()->Stretch();
  engine::Image* box = engine::ui::CreateImage(sheet->transform(), "Card", card, "rounded");
  PlaceAt(box->rectTransform(), {0.5f, 0.5f}, {0, 0}, {900, 1000});
  engine::Text* title = engine::ui::CreateText(box->transform(), "Title", "SHARE", 64, {1.0f, 0.84f, 0.25f, 1});
  PlaceAt(title->rectTransform(), {0.5f, 1.0f}, {0, -70}, {800, 90});
  // The picture handed over, small.
  engine::Image* thumb = engine::ui::CreateImage(box->transform(), "Picture", {1, 1, 1, 1});
  PlaceAt(thumb->rectTransform(), {0.5f, 1.0f}, {0, -175}, {240, 340});
  thumb->raycastTarget = false;
  area->imageShareSheet = thumb;
  title->fontStyle = engine::FontStyle::Bold;
  engine::GameObject* textObj = engine::ui::CreateRect("TextShare", box->transform())->gameObject();
  auto* text = textObj->AddComponent<TextLabel>();
  text->fontSize = 32;
  text->color = white;
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  PlaceAt(text->rectTransform(), {0.5f, 0.0f}, {0, 205}, {820, 270});
  // Lines wrap at the width of 820, but a long text or path may run past the 270 height instead of
  // being cut off.
  text->verticalOverflow = engine::VerticalWrapMode::Overflow;
  area->textShareSheet = text;
  engine::Button* close = engine::ui::CreateButton(box->transform(), "CloseButton", "CLOSE", {0.4f, 0.42f, 0.5f, 1}, 44);
  PlaceAt(close->GetComponent<engine::RectTransform>(), {0.5f, 0}, {0, 60}, {360, 120});
  close->onClick.Connect([ref] {
    if (ShareArea* a = ref.Get()) a->OnClickCloseShareSheet();
  });
  sheet->gameObject()->SetActive(false);
  area->objShareSheet = sheet->gameObject();
}

}  // namespace kelvo
