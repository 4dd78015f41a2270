/*
 * Holds the fixed tables that say which ball a level or a star total grants, each built on its
 * first call and shared by reference afterwards. Ball numbers 2 to 40 each occur once across the
 * three tables.
 */
#include "game/data/ProgressTables.h"

namespace kelvo {

const std::map<int32_t, int32_t>& BallNumberTreTable() {
  static const std::map<int32_t, int32_t> t = {
      {7, 10},  {20, 11}, {31, 12}, {35, 13},  {45, 14},  {48, 15},  {55, 16},  {75, 17},
      {80, 18}, {91, 19}, {109, 31}, {131, 32}, {151, 33}, {227, 37}, {274, 39}};
  return t;
}

const std::map<int32_t, int32_t>& BallNumberHoleInOneTable() {
  static const std::map<int32_t, int32_t> t = {
      {8, 20},  {10, 21}, {14, 22},  {16, 23}, {22, 24},  {38, 25},  {50, 26},  {61, 27}, {68, 28},
      {90, 29}, {102, 8}, {113, 9}, {122, 30}, {146, 34}, {156, 35}, {174, 36}, {298, 40}};
  return t;
}

const std::map<int32_t, int32_t>& BallNumberStarsTable() {
  // Keys are star totals; Progress::GetBallNumberStars relies on their ascending order.
  static const std::map<int32_t, int32_t> t = {{10, 2},  {50, 3},  {100, 4}, {200, 5},
                                               {300, 6}, {500, 7}, {777, 38}};
  return t;
}

}  // namespace kelvo
