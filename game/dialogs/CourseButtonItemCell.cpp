/*
 * Fills one course card with the values handed to it and passes a press back to whoever gave them.
 * SetValues stores the values and redraws; until it has run, Draw leaves the card blank with "---"
 * for the holes and a press does nothing. Start hooks up the button and redraws too, so it may
 * come before or after SetValues.
 */
#include "game/dialogs/CourseButtonItemCell.h"

#include "game/ui/UiGroup.h"

namespace kelvo {

void CourseButtonItemCell::SetValues(int32_t course, std::string name, int32_t diff, int32_t holes, std::string stars,
                                     int32_t strk, std::function<void(CourseButtonItemCell*)> onClick) {
  courseNumber = course;
  sCourseName = std::move(name);
  difficulty = diff;
  numOfHoles = holes;
  sStarsText = std::move(stars);
  strokes = strk;
  callbackOnClick = std::move(onClick);
  hasValues_ = true;
  Draw();
}

void CourseButtonItemCell::SetInteractable(bool isOn) {
  if (button) button->interactable = isOn;
}

void CourseButtonItemCell::Start() {
  isStarted = true;
  if (button) button->onClick = [this] { OnClick(); };
  Draw();
}

void CourseButtonItemCell::Draw() {
  auto set = [](UiText* t, const std::string& s) {
    if (t) t->SetText(s);
  };
  if (!hasValues_) {
    for (UiText* t : {textNumber, textName, textStars, textStrokes}) set(t, "");
    set(textHoles, "---");
    if (objDifficulty) objDifficulty->SetActive(false);
    return;
  }
  set(textNumber, std::to_string(courseNumber));
  set(textName, sCourseName);
  set(textHoles, std::to_string(numOfHoles));
  set(textStars, sStarsText);
  set(textStrokes, std::to_string(strokes));
  if (objDifficulty) {
    objDifficulty->SetActive(true);
    int32_t i = 0;
    // With difficulty 3 the children 0, 1 and 2 show and the rest are hidden.
    for (engine::Transform* mark : objDifficulty->transform()->children()) mark->gameObject()->SetActive(i++ < difficulty);
  }
}

void CourseButtonItemCell::OnClick() {
  if (!hasValues_ || !callbackOnClick) return;
  // The copy keeps the function alive if the handler replaces callbackOnClick or destroys this
  // card.
  auto cb = callbackOnClick;
  cb(this);
}

}  // namespace kelvo
