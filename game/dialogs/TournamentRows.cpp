/*
 * Fills ranking rows, gift cells and season buttons with the values they are given. SetValues
 * keeps those values in the object, then writes them to the widgets, passing over null ones, so a
 * template may leave some out. Presses on a gift cell or season button go through the stored
 * onClick, which hands back the cell itself or the season number.
 */
#include "game/dialogs/TournamentRows.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {
// Text that is already shown is not set again, so refilling a row with equal values costs only
// comparisons.
void SetText(UiText* t, const std::string& s) {
  if (t && t->text != s) t->SetText(s);
}
void SetColor(UiText* t, glm::vec4 c) {
  if (!t) return;
  if (auto* text = t->GetComponent<engine::Text>()) text->color = c;
}
}  // namespace

void TournamentRankRow::SetValues(const tournament::RankRow& r) {
  row = r;
  if (r.separator) {
    SetText(textRank, "...");
    SetText(textName, "");
    SetText(textStrokes, "");
    SetText(textPoints, "");
  } else {
    // Ranks of zero or below show as dashes: 0 gives "---", 7 gives "7".
    SetText(textRank, r.rank <= 0 ? "---" : std::to_string(r.rank));
    SetText(textName, r.name);
    SetText(textStrokes, tournament::ScoreText(r.strokes, r.total));
    SetText(textPoints, r.points > 0 ? fmt::format("{} pt", r.points) : std::string());
  }
  const glm::vec4 c = r.own ? colorOwn : colorNormal;
  for (UiText* t : {textRank, textName, textStrokes, textPoints}) SetColor(t, c);
  if (imgBase) imgBase->color = r.own ? baseOwn : baseNormal;
}

void TournamentPointRankRow::SetValues(const tournament::PointRankRow& r) {
  row = r;
  if (r.separator) {
    SetText(textRank, "...");
    SetText(textName, "");
    SetText(textPoints, "");
  } else {
    SetText(textRank, r.rank <= 0 ? "---" : std::to_string(r.rank));
    SetText(textName, r.name);
    SetText(textPoints, std::to_string(r.points));
  }
  // This also runs for separator rows, so their medal texts come from MedalText, not from a blank
  // set here.
  for (int k = 0; k < 3; ++k) SetText(textMedals[k], tournament::MedalText(r, k));
  const glm::vec4 c = r.own ? colorOwn : colorNormal;
  for (UiText* t : {textRank, textName, textPoints}) SetColor(t, c);
  if (imgBase) imgBase->color = r.own ? baseOwn : baseNormal;
  // Applies the stored mode again, so a refilled row keeps showing the column chosen earlier.
  SetPointsOrMedals(showMedals);
}

void TournamentPointRankRow::SetPointsOrMedals(bool medals) {
  showMedals = medals;
  if (textPoints) textPoints->gameObject()->SetActive(!medals);
  for (UiText* t : textMedals)
    if (t) t->gameObject()->SetActive(medals);
}

void GiftCell::SetValues(int32_t k, const std::string& numberText, const std::string& placeText, int32_t n,
                         std::function<void(GiftCell*)> click) {
  keyno = k;
  tickets = n;
  onClick = std::move(click);
  SetText(textNumber, numberText);
  SetText(textPlace, placeText);
  SetText(textTickets, fmt::format("x {0}", n));
  // The lambda holds a bare this, so the cell must outlive any press of its button.
  if (button) button->onClick = [this] {
    if (onClick) onClick(this);
  };
}

void SeasonNumberButton::SetValues(int32_t s, bool current, std::function<void(int32_t)> click) {
  season = s;
  isCurrent = current;
  onClick = std::move(click);
  // The current season gets a star: 12 becomes "12 ★".
  SetText(textNumber, current ? fmt::format("{0} \u2605", s) : std::to_string(s));
  if (button) button->onClick = [this] {
    if (onClick) onClick(season);
  };
  // Refilling clears the selection, so call SetSelected(true) after SetValues, not before.
  SetSelected(false);
}

void SeasonNumberButton::SetSelected(bool selected) {
  isSelected = selected;
  if (imgBase) imgBase->color = selected ? glm::vec4(0.13f, 0.42f, 0.86f, 1) : glm::vec4(0.82f, 0.86f, 0.93f, 1);
  if (textNumber)
    if (auto* t = textNumber->GetComponent<engine::Text>())
      t->color = selected ? glm::vec4(1, 1, 1, 1) : glm::vec4(0.1f, 0.12f, 0.2f, 1);
}

}  // namespace kelvo
