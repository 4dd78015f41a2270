#pragma once
// The rows and small buttons of the tournament screen: a ranking row (current ranking and the
// previous result), a season point-ranking row, a gift cell and a season number button. Each
// only shows what it is given; the screen decides what that is.
#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/data/TournamentRules.h"

namespace engine {
class Image;
}

namespace kelvo {

class UiButton;
class UiText;

class TournamentRankRow : public engine::Component {
 public:
  UiText* textRank = nullptr;
  UiText* textName = nullptr;
  UiText* textStrokes = nullptr;  // "{0} ({1})"
  UiText* textPoints = nullptr;
  engine::Image* imgBase = nullptr;
  glm::vec4 colorNormal{0.1f, 0.12f, 0.2f, 1};
  glm::vec4 colorOwn{0.86f, 0.3f, 0.1f, 1};
  glm::vec4 baseNormal{1, 1, 1, 1};
  glm::vec4 baseOwn{1.0f, 0.95f, 0.82f, 1};
  tournament::RankRow row;

  void SetValues(const tournament::RankRow& r);
};

class TournamentPointRankRow : public engine::Component {
 public:
  UiText* textRank = nullptr;
  UiText* textName = nullptr;
  UiText* textPoints = nullptr;
  UiText* textMedals[3] = {nullptr, nullptr, nullptr};
  engine::Image* imgBase = nullptr;
  glm::vec4 colorNormal{0.1f, 0.12f, 0.2f, 1};
  glm::vec4 colorOwn{0.86f, 0.3f, 0.1f, 1};
  glm::vec4 baseNormal{1, 1, 1, 1};
  glm::vec4 baseOwn{1.0f, 0.95f, 0.82f, 1};
  tournament::PointRankRow row;
  bool showMedals = false;

  void SetValues(const tournament::PointRankRow& r);
  void SetPointsOrMedals(bool medals);
};

class GiftCell : public engine::Component {
 public:
  int32_t keyno = 0;
  int32_t tickets = 0;
  UiText* textNumber = nullptr;
  UiText* textPlace = nullptr;
  UiText* textTickets = nullptr;
  UiButton* button = nullptr;
  std::function<void(GiftCell*)> onClick;

  void SetValues(int32_t keyno, const std::string& numberText, const std::string& placeText, int32_t tickets,
                 std::function<void(GiftCell*)> click);
};

class SeasonNumberButton : public engine::Component {
 public:
  int32_t season = 0;
  bool isSelected = false;
  bool isCurrent = false;
  UiText* textNumber = nullptr;
  engine::Image* imgBase = nullptr;
  UiButton* button = nullptr;
  std::function<void(int32_t)> onClick;

  void SetValues(int32_t season, bool current, std::function<void(int32_t)> click);
  void SetSelected(bool selected);
};

}  // namespace kelvo
