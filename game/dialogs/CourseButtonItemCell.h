#pragma once
// CourseButtonItemCell: one course card of the course select dialog: the course number, its
// name, its difficulty marks, the number of holes, the stars text and the strokes. A press
// hands the card to the dialog.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kelvo {

class UiButton;
class UiText;

class CourseButtonItemCell : public engine::Component {
 public:
  int32_t courseNumber = 0;
  std::string sCourseName;
  int32_t difficulty = 0;
  int32_t numOfHoles = 0;
  std::string sStarsText;
  int32_t strokes = 0;
  std::function<void(CourseButtonItemCell*)> callbackOnClick;
  bool isStarted = false;

  UiText* textNumber = nullptr;
  UiText* textName = nullptr;
  UiText* textHoles = nullptr;
  UiText* textStars = nullptr;
  UiText* textStrokes = nullptr;
  engine::GameObject* objDifficulty = nullptr;  // the marks are its children
  UiButton* button = nullptr;

  void SetValues(int32_t courseNumber, std::string sCourseName, int32_t difficulty, int32_t numOfHoles,
                 std::string sStarsText, int32_t strokes, std::function<void(CourseButtonItemCell*)> callbackOnClick);
  void SetInteractable(bool isOn);
  void Draw();
  void OnClick();

  void Start() override;

 private:
  bool hasValues_ = false;
};

}  // namespace kelvo
