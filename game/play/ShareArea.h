#pragma once
// ShareArea: the share box of the clear and game-over screens. When a screen has settled the
// top 80 % of the screen (full width, height rounded down) is captured at the end of a frame
// into an opaque picture, shown here at the area's width minus 16 with the picture's aspect
// ratio. The share button writes the picture as JPEG to the share-image path and opens the
// desktop share stand-in: a small panel with the file and the text "format URL" from the
// remote configuration. Without a drawn frame (headless) there is no picture and the area
// stays hidden.
#include "game/core/GameServices.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>

namespace engine {
struct Bitmap;
class Image;
class Texture;
class Transform;
}  // namespace engine

namespace kelvo {

class TextLabel;

class ShareArea : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  static constexpr float kTopFraction = 0.8f;
  static constexpr float kPictureInset = 16.0f;  // the picture is this much narrower than the area

  engine::Ref<engine::Image> rawImageShare;
  engine::Ref<engine::GameObject> objButtonPreview;
  engine::Ref<engine::GameObject> objShareSheet;  // the share stand-in panel
  engine::Ref<TextLabel> textShareSheet;
  engine::Ref<engine::Image> imageShareSheet;
  // Heights around the picture inside the area: above it, and below it for the buttons.
  float marginTop = 8.0f;
  float footerHeight = 124.0f;

  // The top `kTopFraction` of a screen picture (rows from the top), made opaque. False for an
  // empty screen.
  static bool CropTop(const engine::Bitmap& screen, engine::Bitmap& out);
  // Captures the screen at the end of the current frame on `owner`'s tasks; `done` gets the
  // cropped picture, or nullptr when nothing was drawn (headless runs).
  static void CaptureTopOfScreen(engine::Component& owner,
                                 std::function<void(std::shared_ptr<engine::Texture>)> done);

  // Shows the area with `picture` (kept as the screen shot); false and hidden without one.
  bool ShowPicture(std::shared_ptr<engine::Texture> picture);
  void Hide();
  bool HasPicture() const { return picture_ != nullptr; }
  const std::shared_ptr<engine::Texture>& picture() const { return picture_; }
  // The picture's size on screen (canvas units) after the last ShowPicture.
  glm::vec2 shownPictureSize() const { return shownSize_; }

  // "share format" + " " + "share URL" of the remote configuration ("" parts left out).
  std::string ShareText() const;
  // The share button: writes the JPEG and opens the stand-in; false when nothing was written.
  bool OnClickShare();
  void OnClickReplay();
  void OnClickCloseShareSheet();
  std::string lastSharedPath;
  std::string lastShareText;

 private:
  std::shared_ptr<engine::Texture> picture_;
  glm::vec2 shownSize_{0.0f};
};

// Builds a share area (hidden) under `parent`: the picture, the share button and the replay
// button, its top edge at `position` from the parent's centre, `width` wide.
ShareArea* BuildShareArea(engine::Transform* parent, const std::string& name, glm::vec2 position, float width);
// Builds the area's share stand-in panel (hidden) under `parent`; build it after the rest of
// the screen so that it covers everything.
void BuildShareSheet(ShareArea* area, engine::Transform* parent);
// Both at once, the panel under `sheetParent`.
ShareArea* BuildShareArea(engine::Transform* parent, const std::string& name, glm::vec2 position, float width,
                          engine::Transform* sheetParent);

}  // namespace kelvo
