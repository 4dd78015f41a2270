/*
 * Fetches a ranking list, shows it as rows and lets the player edit the name displayed on it.
 * Showing the screen or pressing one of the two list buttons clears the old rows and sends a
 * request; the reply becomes RankRowData entries, gets its ranks from NumberRanks and is then
 * turned into row objects. Start fixes whether the course or the level board is meant, so it has
 * to run before Draw or a request. Update scrolls to the player's row a little after the rows are
 * built. An edited name is sent off and shown at once, without fetching the list again.
 */
#include "game/dialogs/RankingtDialogController.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/data/DataManager.h"
#include "game/net/MyWebRequest.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

namespace {
void SetColor(UiText* t, glm::vec4 c) {
  if (!t) return;
  if (auto* text = t->GetComponent<engine::Text>()) text->color = c;
}
// Length in bytes of the UTF-8 sequence starting with `b` (1 for a stray byte).
size_t SeqLength(unsigned char b) {
  // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE3 >> 4 is 0xE, so
  // 3; 0xF0 >> 3 is 0x1E, so 4. A continuation byte such as 0x80 matches none of these and counts
  // as 1, which keeps callers moving forward.
  if (b < 0x80) return 1;
  if ((b >> 5) == 0x6) return 2;
  if ((b >> 4) == 0xE) return 3;
  if ((b >> 3) == 0x1E) return 4;
  return 1;
}
}  // namespace

// ---- rules ---------------------------------------------------------------------------------------

// Competition ranking anchored at the player: the rows with the player's score S all get the
// player's rank R; from there each new (lower) score gets the previous rank plus the size of
// the group before it. The rows above the player's group are numbered the same way from
// R - d, d being the index of the first row with S, so the list reads on without a gap when
// the server's list is complete. Without the player in the list (or R <= 0) the whole list is
// numbered from R + 1: a top-100 reply (R = 0) reads 1, 2, 3...
void RankingtDialogController::NumberRanks(std::vector<RankRowData>& rows, int32_t R, const std::string& me) {
  // Example: scores 90, 80, 80, 70 with the player on the second 80 and R = 5. The first row with
  // 80 has index 1, so d = 1; the rows from there get 5, 5, 7 and the row above gets 5 - 1 = 4.
  int d = -1;
  if (R > 0) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].userID == me) {
        const int32_t s = rows[i].score;
        // The search restarts at the top because tied rows may stand before the player's own, and
        // the whole group has to begin with rank R.
        for (size_t j = 0; j < rows.size(); ++j)
          if (rows[j].score == s) {
            d = static_cast<int>(j);
            break;
          }
        break;
      }
  }
  auto number = [&rows](size_t from, size_t to, int32_t first) {
    int32_t rank = first, groupSize = 0;
    for (size_t i = from; i < to; ++i) {
      // The `i > from` test makes the first row of a range start its own group; it also keeps
      // rows[i - 1] from being read at index 0.
      if (i > from && rows[i].score != rows[i - 1].score) {
        rank += groupSize;
        groupSize = 0;
      }
      rows[i].rank = rank;
      ++groupSize;
    }
  };
  if (d < 0) {
    number(0, rows.size(), R + 1);
    return;
  }
  // The two ranges meet at d, where the score changes, so no tied group is split between the
  // calls. With d = 0 the second call has nothing to do.
  number(static_cast<size_t>(d), rows.size(), R);
  number(0, static_cast<size_t>(d), R - d);
}

std::string RankingtDialogController::ScoreText(int32_t score, bool isCourse) {
  const int32_t divisor = isCourse ? 1000 : 10000;
  // Zero is handled apart because the general format would give "0.0" instead of the full number
  // of decimals.
  if (score == 0) return isCourse ? "0.000" : "0.0000";
  // In C++ the remainder takes the sign of the score, so abs keeps a second minus out of the text:
  // -12345 on the level board gives -1 and -2345, shown as "-1.2345".
  return fmt::format("{}.{}", score / divisor, std::abs(score % divisor));
}

std::string RankingtDialogController::CutToUtf16Units(const std::string& s, size_t units) {
  size_t used = 0, at = 0;
  while (at < s.size()) {
    // A sequence cut off at the end of the string is limited to the bytes that are left, so `at`
    // never passes s.size().
    const size_t len = std::min(SeqLength(static_cast<unsigned char>(s[at])), s.size() - at);
    const size_t need = len == 4 ? 2 : 1;  // outside the basic plane: a surrogate pair
    // A character that doesn't fit whole is dropped: with a limit of 16, fifteen letters followed
    // by an emoji need 17 units, so the result is just the fifteen letters.
    if (used + need > units) break;
    used += need;
    at += len;
  }
  return s.substr(0, at);
}

// Skips one blank character per pass and stops at the first byte that starts something else. An
// empty string counts as blank.
bool RankingtDialogController::IsBlank(const std::string& s) {
  for (size_t at = 0; at < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[at]);
    if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f') {
      ++at;
      continue;
    }
    // The no-break space, the ideographic space and the other wide spaces count as blank too.
    if (s.compare(at, 2, "\xC2\xA0") == 0) {
      at += 2;
      continue;
    }
    // The last test covers U+2000 to U+200A, for example E2 80 83 for the em space. The size check
    // comes before the third byte is read, so a cut-off sequence isn't taken for blank, and the
    // cast is needed because a signed char above 0x7F would compare as negative.
    if (s.compare(at, 3, "\xE3\x80\x80") == 0 || (s.compare(at, 2, "\xE2\x80") == 0 && at + 2 < s.size() &&
                                                  static_cast<unsigned char>(s[at + 2]) <= 0x8A)) {
      at += 3;
      continue;
    }
    return false;
  }
  return true;
}

std::string RankingtDialogController::NameOrDefault(const std::string& name, const std::string& userID) {
  if (!name.empty()) return name;
  // strtoll gives 0 for an empty or non-numeric id, so the default name is then built from 0.
  return DataManager::DummyUserName(std::strtoll(userID.c_str(), nullptr, 10));
}

// ---- rows ----------------------------------------------------------------------------------------

void RankRow::SetValues(const RankRowData& row, const std::string& scoreText, glm::vec4 textColor, glm::vec4 baseColor) {
  SetText(textRank, std::to_string(row.rank));
  SetText(textName, row.playerName);
  SetText(textScore, scoreText);
  for (UiText* t : {textRank, textName, textScore}) SetColor(t, textColor);
  if (imgBase) imgBase->color = baseColor;
}

void RankRow::SetName(const std::string& name) { SetText(textName, name); }

// ---- the screen ----------------------------------------------------------------------------------

std::string RankingtDialogController::ShownName() const { return textName ? textName->text : std::string(); }

void RankingtDialogController::Start() {
  // Copied once, so the requests, the score format and the name entry agree on one board even if
  // the flag in the data manager changes later.
  isForCourse = services.data && services.data->isLBForCourse;
  ClearRows();
  SetActive(objConnecting, false);
  SetActive(objError, false);
  SetActive(objNameNote, false);
  SetActive(objCourseHeading, isForCourse);
  SetActive(objNoteCourse, isForCourse);
  SetActive(objNoteLevel, !isForCourse);
  SetText(textTotalScore, "---");
  DataManager* dm = services.data.Get();
  SetText(textName, dm ? NameOrDefault(dm->GetPlayerName(), dm->UserID) : std::string());
  if (inputName) {
    inputName->SetTextWithoutNotify(" ");
    // The handler goes through a Ref instead of `this`, so an edit that ends after the dialog is
    // gone does nothing.
    engine::Ref<RankingtDialogController> self(this);
    endEditConnection_ = inputName->onEndEdit.Connect([self](const std::string& s) {
      if (RankingtDialogController* d = self.Get()) d->OnEndEditName(s);
    });
  }
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  if (buttonTop100) buttonTop100->onClick = [this] { OnClickTop100(); };
  if (buttonMyRank) buttonMyRank->onClick = [this] { OnClickMyRank(); };
  if (buttonName) buttonName->onClick = [this] { OnClickName(); };
  DialogBaseController::Start();
}

void RankingtDialogController::DoStartDialog() {}

void RankingtDialogController::Draw() {
  DataManager* dm = services.data.Get();
  if (!dm) return;
  SetText(textTotalScore, ScoreText(isForCourse ? dm->GetTotalScoreCourseMode() : dm->GetTotalScore4(), isForCourse));
}

void RankingtDialogController::DoDialogShown() {
  isShown = true;
  // The first list is the one around the player; it is asked for here and not in Start, so the
  // screen is already showing when the connecting sign appears.
  RequestGetRankList(false);
}

void RankingtDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  if (inputName && inputName->isFocused()) inputName->DeactivateInputField();
  HideDialog();
}

void RankingtDialogController::OnClickTop100() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  RequestGetRankList(true);
}

void RankingtDialogController::OnClickMyRank() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  RequestGetRankList(false);
}

void RankingtDialogController::SetButtonHighlight(bool isTop100) {
  if (imgTop100) imgTop100->color = isTop100 ? colorButtonOn : colorButtonOff;
  if (imgMyRank) imgMyRank->color = isTop100 ? colorButtonOff : colorButtonOn;
}

void RankingtDialogController::ClearRows() {
  for (RankRow* r : rows_) engine::GameObject::Destroy(r->gameObject());
  rows_.clear();
  // rowPlayer points at one of the rows just destroyed, so it must be dropped with them. Setting
  // scrollWait_ to -1 also cancels a scroll that was still waiting for that row.
  rowPlayer = nullptr;
  listRankRowData.clear();
  scrollWait_ = inertiaWait_ = -1;
}

void RankingtDialogController::RequestGetRankList(bool isTop100) {
  SetButtonHighlight(isTop100);
  SetActive(objError, false);
  SetActive(objConnecting, true);
  ClearRows();
  DataManager* dm = services.data.Get();
  MyWebRequest* web = MyWebRequest::Get();
  // Example: the opening request has serial 1 and a press on the top 100 button makes it 2. If
  // reply 1 comes in late, 1 != 2 and it is ignored, so it can't overwrite the newer list.
  const int serial = ++requestSerial_;
  if (!web) {
    // Without a web object the null reply takes the normal error path, which replaces the
    // connecting sign with the error sign.
    CallbackGetRankList(nullptr);
    return;
  }
  engine::Ref<RankingtDialogController> self(this);
  auto callback = [self, serial](const WebRequestData* reply) {
    RankingtDialogController* d = self.Get();
    // Only the reply to the latest press counts.
    if (d && serial == d->requestSerial_) d->CallbackGetRankList(reply);
  };
  const std::string uid = dm ? dm->UserID : std::string();
  if (isForCourse) web->CSGetRankList(uid, PageLimit, isTop100, callback);
  else web->GetRankList(uid, PageLimit, isTop100, callback);
}

void RankingtDialogController::CallbackGetRankList(const WebRequestData* reply) {
  // The three lists are read with one index below, so lists of unequal length are treated as a
  // failed request.
  if (!reply || reply->errcd != 0 || reply->list_userid.size() != reply->list_score.size() ||
      reply->list_userid.size() != reply->list_username.size()) {
    SetActive(objError, true);
    SetActive(objConnecting, false);
    return;
  }
  DataManager* dm = services.data.Get();
  const std::string me = dm ? dm->UserID : std::string();
  listRankRowData.clear();
  for (size_t i = 0; i < reply->list_userid.size(); ++i) {
    RankRowData r;
    r.userID = std::to_string(reply->list_userid[i]);
    r.score = reply->list_score[i];
    r.playerName = NameOrDefault(reply->list_username[i], r.userID);
    listRankRowData.push_back(std::move(r));
  }
  // Ranks must be final before the rows are made, since SetValues turns them into text. An empty
  // `me` matches no entry, because the ids here are printed numbers.
  NumberRanks(listRankRowData, reply->userrank, me);
  AllocateRankRow();
  SetActive(objConnecting, false);
  SetActive(objError, false);
}

void RankingtDialogController::AllocateRankRow() {
  for (RankRow* r : rows_) engine::GameObject::Destroy(r->gameObject());
  rows_.clear();
  rowPlayer = nullptr;
  if (!makeRow || !contentRows) return;
  DataManager* dm = services.data.Get();
  const std::string me = dm ? dm->UserID : std::string();
  float y = 0.0f;
  for (const RankRowData& data : listRankRowData) {
    RankRow* row = makeRow(contentRows);
    // If makeRow gives no row, the list ends there; y then covers just the rows that exist, so the
    // content height still fits them.
    if (!row) break;
    const bool mine = !me.empty() && data.userID == me;
    row->gameObject()->name = mine ? "MyRow" : fmt::format("Row{}", rows_.size() + 1);
    row->SetValues(data, ScoreText(data.score, isForCourse), mine ? colorMe : colorNormal,
                   mine ? colorRowMe : colorRowNormal);
    if (auto* rt = row->gameObject()->GetComponent<engine::RectTransform>()) {
      // Both anchors lie on the content's top edge, from left to right, so a width delta of 0
      // makes the row as wide as the content. With the pivot on the top edge, -y is directly the
      // distance from the top.
      rt->SetAnchors({0, 1}, {1, 1});
      rt->SetPivot({0.5f, 1});
      rt->SetAnchoredPosition({0, -y});
      // The row is 6 units lower than its step, which leaves a gap: at rowHeight 100, rows start
      // at 0, 100, 200 and are 94 high.
      rt->SetSizeDelta({0, rowHeight - 6});
    }
    y += rowHeight;
    if (mine) rowPlayer = row;
    rows_.push_back(row);
  }
  contentRows->SetSizeDelta({contentRows->sizeDelta.x, y});
  contentRows->SetAnchoredPosition({contentRows->anchoredPosition.x, 0});
  // Without a row for the player no scroll is planned and the list stays at the top, where the
  // line above has put it.
  if (rowPlayer) scrollWait_ = 1;
}

// The scroll to the player's row waits one frame (the list has its size then) and puts the
// row five rows above the bottom of the view; inertia is off for that frame.
void RankingtDialogController::Update() {
  // Both counters run 1, 0, -1, with -1 meaning idle. The else-if chain handles one step per call,
  // so the inertia countdown can't start before the call after the scroll.
  if (scrollWait_ > 0) {
    --scrollWait_;
  } else if (scrollWait_ == 0) {
    scrollWait_ = -1;
    auto* viewRect = rectScrollView ? rectScrollView->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    auto* rowRect = rowPlayer ? rowPlayer->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (viewRect && rowRect && contentRows) {
      const float viewHeight = viewRect->rect().height;
      const float contentHeight = contentRows->rect().height;
      // Example: the 50th row at height 100 lies at -4900. In a view 1000 high, y = 4900 - 1000 +
      // 500 = 4400, so the view ends at 5400, 500 below the row's top.
      float y = -rowRect->anchoredPosition.y - viewHeight + 5 * rowHeight;
      y = std::max(y, 0.0f);
      y = std::min(y, contentHeight - viewHeight);
      rectScrollView->inertia = false;
      // The second lower bound is for lists shorter than the view: 300 - 1000 makes the upper
      // limit -700, and without it the content would be pushed off the top.
      contentRows->SetAnchoredPosition({contentRows->anchoredPosition.x, std::max(0.0f, y)});
      inertiaWait_ = 1;
    }
  } else if (inertiaWait_ > 0) {
    --inertiaWait_;
  } else if (inertiaWait_ == 0) {
    inertiaWait_ = -1;
    if (isShown && rectScrollView) {
      // Movement is stopped before inertia returns, so speed left from the jump can't carry the
      // list on.
      rectScrollView->StopMovement();
      rectScrollView->inertia = true;
    }
  }
}

void RankingtDialogController::OnClickName() {
  if (!IsInputOn() || !inputName) return;
  // The field takes the button's place while the name is edited.
  if (buttonName) {
    buttonName->interactable = false;
    buttonName->gameObject()->SetActive(false);
  }
  // Kept for OnEndEditName, which compares the finished text with it and sends nothing when they
  // are equal.
  tmpPrevEditName = ShownName();
  inputName->gameObject()->SetActive(true);
  inputName->SetTextWithoutNotify(tmpPrevEditName);
  inputName->ActivateInputField();
  SetActive(textName ? textName->gameObject() : nullptr, false);
  SetActive(objNameNote, true);
}

// Ends an edit whether or not the name changed: a changed name is shown and sent, then the field
// gives its place back to the button and the label.
void RankingtDialogController::OnEndEditName(const std::string& s) {
  DataManager* dm = services.data.Get();
  if (s != tmpPrevEditName && dm) {
    std::string lbname;
    // For blank input lbname stays empty and is sent that way, while the label shows the default
    // name. NameOrDefault does the same when an empty name comes back in a list.
    if (IsBlank(s)) {
      SetText(textName, DataManager::DummyUserName(std::strtoll(dm->UserID.c_str(), nullptr, 10)));
    } else {
      lbname = CutToUtf16Units(s, NameLimitUnits);
      SetText(textName, lbname);
    }
    if (MyWebRequest* web = MyWebRequest::Get(); web && !dm->UserID.empty()) {
      // The callback holds the data manager and not the dialog, so the reply still gets there
      // after this screen has closed.
      auto callback = [data = services.data](const WebRequestData* reply) {
        if (DataManager* d = data.Get()) d->CallbackUpdateLBName(reply);
      };
      if (isForCourse) web->CSEntryLBName(dm->UserID, lbname, callback);
      else web->EntryLBName(dm->UserID, lbname, callback);
    }
  }
  if (inputName) {
    inputName->SetTextWithoutNotify(" ");
    inputName->gameObject()->SetActive(false);
  }
  if (buttonName) {
    buttonName->gameObject()->SetActive(true);
    buttonName->interactable = true;
  }
  SetActive(textName ? textName->gameObject() : nullptr, true);
  SetActive(objNameNote, false);
  // Updates the row on display directly; the entry in listRankRowData keeps the name from the
  // reply.
  if (rowPlayer) rowPlayer->SetName(ShownName());
}

void RankingtDialogController::OnDestroy() {
  // The connection number is 0 until Start connects the handler, so a dialog destroyed before that
  // has nothing to disconnect.
  if (inputName && endEditConnection_) inputName->onEndEdit.Disconnect(endEditConnection_);
  DialogBaseController::OnDestroy();
}

}  // namespace kelvo
