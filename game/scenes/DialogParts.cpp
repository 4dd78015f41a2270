/*
 * Small builders that the dialog scenes combine: text helpers, a padlock, a scrolling grid, page
 * buttons, a value card, the level cell and a cached picture loader. The larger pieces are made
 * from the smaller ones, and those with changing content return or store pointers to their labels,
 * which are created with an empty key and filled later. Nearly all of them only create objects;
 * the picture loader alone keeps state between calls.
 */
#include "game/scenes/DialogParts.h"

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "engine/platform/Folders.h"
#include "engine/render/Texture.h"

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIBuilder.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"

namespace kelvo::dialog_parts {
// Does nothing if the object has no engine::Text, so it can be called on any label without a
// check.
void Outline(UiText* t, float width, glm::vec4 color) {
  if (auto* text = t->GetComponent<engine::Text>()) {
    text->outlineWidth = width;
    text->outlineColor = color;
  }
}

// Creates and places a label in one call. Mind the order: colour comes before the placement and
// the font is last, unlike in MakeLabel.
UiText* Label(engine::GameObject* parent, const char* name, const std::string& key, int size, glm::vec4 color,
              glm::vec2 anchor, glm::vec2 pos, glm::vec2 box, const char* font) {
  UiText* t = MakeLabel(parent, name, key, size, font, color);
  PlaceAt(t->gameObject(), anchor, pos, box);
  return t;
}

void Align(UiText* t, engine::TextAnchor a) {
  if (auto* text = t->GetComponent<engine::Text>()) text->alignment = a;
}

// A drawn padlock: a ring for the shackle over a rounded body.
engine::GameObject* LockMark(engine::GameObject* parent, glm::vec2 pos, float size, glm::vec4 color) {
  // All parts are fractions of `size`, so the mark scales as a whole. At 72 the ring reaches from
  // -10.8 to 39.6 and the body from -33.84 to 10.8; the body is created later and so covers the
  // lower part of the ring, which makes it look like a shackle.
  engine::GameObject* lock = MakeChild(parent, "LockMark");
  PlaceAt(lock, {0.5f, 0.5f}, pos, {size, size});
  engine::GameObject* shackle = MakePanel(lock, "Shackle", color, "ring");
  PlaceAt(shackle, {0.5f, 0.5f}, {0, size * 0.2f}, {size * 0.62f, size * 0.7f});
  engine::GameObject* body = MakePanel(lock, "Body", color, "rounded");
  PlaceAt(body, {0.5f, 0.5f}, {0, -size * 0.16f}, {size * 0.86f, size * 0.62f});
  engine::GameObject* hole = MakePanel(body, "KeyHole", {1, 1, 1, 0.85f}, "circle");
  PlaceAt(hole, {0.5f, 0.5f}, {0, size * 0.04f}, {size * 0.16f, size * 0.16f});
  return lock;
}

// A vertical scroll view over `area` with its grid content anchored at the top.
engine::RectTransform* ScrollGrid(engine::GameObject* area, engine::ScrollRect** viewOut) {
  engine::GameObject* view = MakePanel(area, "ScrollView", {0.88f, 0.9f, 0.95f, 1}, "rounded");
  view->AddComponent<engine::RectMask2D>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  engine::RectTransform* content = engine::ui::CreateRect("Content", view->transform());
  // Stretched across the view's width and pinned to its top edge, so added height grows downwards.
  // The 1000 is a starting height; nothing here fits it to the cells.
  engine::ui::Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = engine::Ref<engine::RectTransform>(content);
  scroll->movementType = engine::MovementType::Elastic;
  *viewOut = scroll;
  return content;
}

UiButton* PagerButton(engine::GameObject* parent, const char* name, const char* arrow, glm::vec2 anchor,
                      glm::vec2 pos, UiText** rangeOut) {
  UiButton* b = MakeButton(parent, name, "", 40, kOrange);
  PlaceAt(b->gameObject(), anchor, pos, {300, 110});
  // The side is taken from the anchor: x 0 puts the arrow 40 in from the left and shifts the range
  // 24 to the right, away from it, and x 1 mirrors both. An anchor of exactly 0.5 counts as right.
  const bool left = anchor.x < 0.5f;
  UiText* a = Label(b->gameObject(), "Arrow", "", 44, kWhite, {anchor.x, 0.5f}, {left ? 40.f : -40.f, 2}, {60, 80});
  a->SetText(arrow);
  *rangeOut = Label(b->gameObject(), "Range", "", 34, kWhite, {0.5f, 0.5f}, {left ? 24.f : -24.f, 0}, {220, 80});
  Outline(*rangeOut, 2.0f);
  return b;
}

UiText* CaptionValueCard(engine::GameObject* panel, const char* name, const char* captionKey, int captionSize,
                         glm::vec2 cardSize, CardValue value, engine::GameObject** cardOut) {
  engine::GameObject* card = MakePanel(panel, name, kWhite, "rounded");
  PlaceAt(card, {0.5f, 1.0f}, {0, -164}, cardSize);
  UiText* cap = Label(card, "Caption", captionKey, captionSize, kMuted, {0.0f, 0.5f}, {40, 0}, {500, 70},
                      "NotoSansRegular");
  Align(cap, engine::TextAnchor::MiddleLeft);
  UiText* v = Label(card, value.name, "", value.size, kHeader, {1.0f, 0.5f}, {-40, 0}, {value.width, 80});
  Align(v, engine::TextAnchor::MiddleRight);
  // The card itself is handed out only on request; callers that just set the value pass nothing.
  if (cardOut) *cardOut = card;
  return v;
}

LevelSelectCellButton* MakeLevelCell(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "LevelCell", kOpenCell, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0, 1}, {0, 0}, {176, 196});
  base->type = engine::ImageType::Sliced;
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  auto* ub = g->AddComponent<UiButton>();
  auto* cell = g->AddComponent<LevelSelectCellButton>();
  cell->button = ub;
  cell->imgBase = base;
  // Sprites and colours are parallel lists, open state first and locked second. Both states use
  // the same sprite, so only the colour tells them apart.
  cell->spriteBases = {engine::Sprite::BuiltIn("rounded"), engine::Sprite::BuiltIn("rounded")};
  cell->colorBases = {kOpenCell, kLockedCell};
  // The number hangs on the cell itself and not under "OpenParts", so hiding those parts leaves it
  // visible.
  cell->textNumber = Label(g, "Number", "", 54, kInk, {0.5f, 1.0f}, {0, -10}, {170, 66});
  engine::GameObject* open = MakeChild(g, "OpenParts");
  engine::GameObject* stars = MakeChild(open, "Stars");
  PlaceAt(stars, {0.5f, 0.5f}, {0, -6}, {160, 48});
  for (int i = 0; i < LevelSelectDialogController::MaxStarsOneLevel; ++i) {
    // Gives x of -48, 0 and 48 for three stars, with the middle one 6 higher. The row is centred
    // only for a count of three.
    const glm::vec2 pos{-48.0f + 48.0f * i, i == 1 ? 5.0f : -1.0f};
    // A grey star lies under each gold one at the same place. Only the gold ones go into imgStars,
    // so switching one off uncovers the grey slot.
    UiText* slot = Label(stars, "Slot", "", 44, kStarEmpty, {0.5f, 0.5f}, pos, {50, 50});
    slot->SetText("\u2605");
    UiText* star = Label(stars, fmt::format("Star{}", i + 1).c_str(), "", 44, kGold, {0.5f, 0.5f}, pos, {50, 50});
    star->SetText("\u2605");
    Outline(star, 1.5f, {0.6f, 0.4f, 0.0f, 0.7f});
    cell->imgStars.push_back(star->gameObject());
  }
  engine::GameObject* best = MakePanel(open, "BestBand", {0.9f, 0.93f, 0.98f, 1}, "rounded");
  PlaceAt(best, {0.5f, 0.0f}, {0, 12}, {152, 44});
  cell->textBestCaption = Label(best, "BestCaption", "LevelSelect_Best", 22, kMuted, {0.0f, 0.5f}, {12, 0}, {80, 40},
                                "NotoSansRegular");
  Align(cell->textBestCaption, engine::TextAnchor::MiddleLeft);
  cell->textBestValue = Label(best, "BestValue", "", 28, kInk, {1.0f, 0.5f}, {-12, 0}, {60, 40});
  Align(cell->textBestValue, engine::TextAnchor::MiddleRight);
  // Stars and best score share one parent, so a single entry here covers them all; the padlock
  // goes into the opposite list.
  cell->hideObjectsAtLocked.push_back(open);
  engine::GameObject* lock = LockMark(g, {0, -34}, 72, {0.45f, 0.49f, 0.58f, 1});
  cell->showObjectsAtLocked.push_back(lock);
  return cell;
}


// The ball pictures, read once from the content folder's ball thumbnails.
std::shared_ptr<engine::Sprite> BallThumb(const std::string& name) {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> cache;
  // A name without a picture is cached as null too, so a file added while the game runs is not
  // noticed. The map has no lock and must be used from one thread.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::filesystem::path file = engine::Folders::Get().content / "Balls" / "thumbs" / (name + ".png");
  std::shared_ptr<engine::Sprite> s;
  std::error_code ec;
  // The error_code form of exists reports a file system error as false instead of throwing, which
  // ends in a null sprite.
  if (std::filesystem::exists(file, ec)) s = engine::Sprite::Load(file.string());
  // The cache holds its own reference, so a loaded picture stays in memory until the program ends.
  cache[name] = s;
  return s;
}

}  // namespace kelvo::dialog_parts
