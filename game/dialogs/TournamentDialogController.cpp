/*
 * Runs the dialog of the current tournament: ranking, the player's own results, start, paid score
 * reset, previous ranking, gifts and season points. Open clears the widgets and requests the
 * information, and CallbackGetTournamentInfo stores what the other methods depend on, such as
 * keyno, holeDataStr and the countdown times. That load is repeated after a reset, after a late
 * score has been sent and when the start countdown ends. StartHole hands the hole to the
 * DataManager and hides the dialog. Server replies go through a Ref, since the dialog may be gone
 * by then.
 */
#include "game/dialogs/TournamentDialogController.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/core/Identity.h"
#include "game/data/DataManager.h"
#include "game/data/TournamentRequests.h"
#include "game/dialogs/DialogWidgetOps.h"
#include "game/dialogs/TournamentRows.h"
#include "game/i18n/LanguageManager.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebRequestData.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

using namespace dialog_util;

namespace {

// A disabled button is drawn at half opacity.
void Enable(UiButton* b, bool on) {
  if (!b) return;
  // This is more than a look: OnClickReset and OnClickConfirmYes test interactable themselves
  // before they act.
  b->interactable = on;
  if (auto* img = b->GetComponent<engine::Image>()) img->color.a = on ? 1.0f : 0.5f;
  for (auto* t : b->gameObject()->GetComponentsInChildren<engine::Text>(true)) t->color.a = on ? 1.0f : 0.5f;
}
// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again: a to aa turns aba into aabaa. The searched text must not be empty, because
// find would match it at each position and the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}
void DestroyAll(std::vector<engine::GameObject*>& objects) {
  for (engine::GameObject* g : objects) engine::GameObject::Destroy(g);
  // Cleared together with the destroy calls, so that no pointer to a destroyed object stays in the
  // list.
  objects.clear();
}
template <class T>
void DestroyRows(std::vector<T*>& rows) {
  for (T* r : rows) engine::GameObject::Destroy(r->gameObject());
  rows.clear();
}
// Stacks rows from the top of the content, each `height` tall; the content grows to fit.
template <class T>
void Stack(engine::RectTransform* content, const std::vector<T*>& rows, float height) {
  if (!content) return;
  // With 3 rows of height 100 the content is 308 tall: the rows plus 4 units of margin at the top
  // and at the bottom.
  content->SetSizeDelta({content->sizeDelta.x, std::max(1.0f, rows.size() * height + 8.0f)});
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* rt = rows[i]->gameObject()->template GetComponent<engine::RectTransform>();
    if (!rt) continue;
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1.0f});
    // For height 100 the rows start at -4, -104 and -204 and are 94 tall, which leaves a gap of 6.
    // The anchors span the content's width, so a width of -12 leaves 6 free on each side.
    rt->SetAnchoredPosition({0, -4.0f - i * height});
    rt->SetSizeDelta({-12, height - 6});
  }
}

}  // namespace

// The application is too old for the service: close, or go to the store.
DataManager* TournamentDialogController::DM() const { return services.data.Get(); }

std::string TournamentDialogController::Loc(const std::string& key) const {
  return services.app ? services.app->GetLocalizedStr(key) : key;
}

std::string TournamentDialogController::Number(const std::string& s) const {
  // The numeric result is needed by the call but dropped here; StartHole is the place that uses
  // it.
  int n = 0;
  return services.app ? services.app->GetTournamentNumber(s, n) : s;
}

// ---- opening --------------------------------------------------------------------------------

void TournamentDialogController::DoStartDialog() {
  if (buttonTry) buttonTry->onClick = [this] { OnClickTry(); };
  if (buttonReset) buttonReset->onClick = [this] { OnClickReset(); };
  if (buttonConfirmYes) buttonConfirmYes->onClick = [this] { OnClickConfirmYes(); };
  if (buttonConfirmNo) buttonConfirmNo->onClick = [this] { OnClickConfirmNo(); };
  if (buttonPrev) buttonPrev->onClick = [this] { OnClickGetPrevRankList(); };
  if (buttonPrevClose) buttonPrevClose->onClick = [this] { OnClickClosePrevRankList(); };
  if (buttonAboutPt) buttonAboutPt->onClick = [this] { OnClickAboutPt(); };
  // The close button shares the handler of the open button, because OnClickAboutPt toggles the
  // panel.
  if (buttonAboutPtClose) buttonAboutPtClose->onClick = [this] { OnClickAboutPt(); };
  if (buttonInfo) buttonInfo->onClick = [this] { OnClickInfo(); };
  if (buttonInfoClose) buttonInfoClose->onClick = [this] { OnClickCloseInfo(); };
  if (buttonGift) buttonGift->onClick = [this] { OnClickGiftButton(); };
  if (buttonGiftAll) buttonGiftAll->onClick = [this] { OnClickGiftReceiveAll(); };
  if (buttonGiftClose) buttonGiftClose->onClick = [this] { OnClickCloseGiftList(); };
  if (buttonSeason) buttonSeason->onClick = [this] { OnClickSeasonResult(); };
  if (buttonPtsOrMedals) buttonPtsOrMedals->onClick = [this] { OnClickPtsOrMedals(); };
  if (buttonSeasonClose) buttonSeasonClose->onClick = [this] { OnClickCloseSeasonResult(); };
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  Open();
}

// Brings the dialog back to its loading state and asks the server again. As it also runs on a
// dialog already filled, whatever an earlier load has shown must be reset here. infoLoaded stays
// false until the reply has been worked through, which keeps OnClickTry from starting with old
// data.
void TournamentDialogController::Open() {
  if (DataManager* dm = DM()) dm->flagGoGame = false;
  AppPorts::Get().SetFlagGoGame(false);
  infoLoaded = false;
  // A countdown from the load before would go on writing textDate next to the new one.
  StopCountdowns();
  DestroyRows(rankRows_);
  Show(textListLimit, false);
  SetActive(objLoadingCover, false);
  ShowError(false);
  SetActive(objInfoPanel, false);
  SetActive(objConfirm, false);
  Show(textConnecting, true);
  SetText(textEntries, "");
  SetActive(objEntriesArea, true);
  SetActive(objPrevPanel, false);
  SetActive(objSeasonPanel, false);
  SetActive(objAboutPtPanel, false);
  SetText(textSeasonNumber, "-");
  SetText(textSeasonRange, "[ - ]");
  SetActive(objTicketArea, false);
  Show(buttonGift, false);
  SetActive(objGiftList, false);
  Show(buttonPrev, false);
  Enable(buttonTry, false);
  Enable(buttonReset, false);
  SetText(textReset, "");
  for (UiText* t : {textMyBest, textMyBestTotal, textMyTotal}) SetText(t, "---");
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    Show(textConnecting, false);
    ShowError(true);
    return;
  }
  engine::Ref<TournamentDialogController> self(this);
  web->GetTournamentInfo([self](const WebRequestData* reply) {
    if (TournamentDialogController* d = self.Get()) d->CallbackGetTournamentInfo(reply);
  });
}

void TournamentDialogController::DoDialogShown() {
  // Set before the gift check, whose reply brings back the banner only if the dialog is shown.
  isShown = true;
  CheckGiftExist();
}

void TournamentDialogController::ShowError(bool on) {
  Show(textError, on);
  if (on) SetActive(objLoadingCover, false);
}

// Works in a fixed order: parse the row, send a score that is still unsent, then store and show
// the rest. A missing or unreadable row ends in the error text, even if the server reported no
// error.
void TournamentDialogController::CallbackGetTournamentInfo(const WebRequestData* reply) {
  Show(textConnecting, false);
  std::optional<tournament::InfoRow> row;
  if (reply && reply->errcd == 0 && !reply->resultcsv.empty()) row = tournament::ParseInfoRow(reply->resultcsv.front());
  if (!row) {
    if (reply && reply->errcd == 0)
      KLOG_WARN("tournament", "information row '{}' is not 8 columns", reply->resultcsv.empty() ? "" : reply->resultcsv.front());
    ShowError(true);
    ShowUpdateAppMessageFor(reply, *this, services);
    return;
  }
  SetActive(objLoadingCover, true);
  keyno = row->keyno;
  tmNumber = row->number;
  holeDataStr = row->holeData;
  worldIndex = row->worldIndex;
  gameOverStrk = row->gameOverStrk;
  resetTicketNum = row->resetTicketNum;
  resetLimitTimes = row->resetLimitTimes;
  dateDiff = row->dateDiff;
  SetText(textTmNumber, Number(tmNumber));

  DataManager* dm = DM();
  if (dm) {
    TournamentPlayerData& r = dm->GetTournamentPlayerData();
    if (r.keyTournamentNumber == keyno && !r.flagSendOK) {
      // The last best never reached the server: send it first, then load again.
      SetActive(objLoadingCover, false);
      Show(textConnecting, true);
      engine::Ref<TournamentDialogController> self(this);
      // After a successful send Open loads everything anew, so the ranking in the present reply is
      // left undrawn. If SendScore returns false, the error is shown at once instead of waiting
      // for its callback.
      const bool sent = tournament::SendScore(*dm, [self](const WebRequestData* rep) {
        TournamentDialogController* d = self.Get();
        if (!d) return;
        if (rep && rep->errcd == 0) {
          d->Open();
        } else {
          Show(d->textConnecting, false);
          d->ShowError(true);
        }
      });
      if (!sent) {
        Show(textConnecting, false);
        ShowError(true);
      }
      return;
    }
  }

  const engine::DateTime now = engine::Clock::Now();
  // Empty hole data means that the tournament has not begun, and dateDiff then counts the seconds
  // to its start. With hole data present it counts the seconds to the end, and 0 or less shows no
  // date at all.
  if (holeDataStr.empty()) {
    msgTournamentInfo.clear();
    Show(textDate, true);
    // Kept as a point in time, not as a counter: 3600 seconds at 12:00 become 13:00. Each
    // countdown pass subtracts the clock from it, so a late pass still gives the right rest.
    dateTimeTournamentStart = now.AddSeconds(static_cast<double>(dateDiff));
    startTask_ = StartCoroutine(StartCountdown());
    SetActive(objEntriesArea, false);
    Enable(buttonTry, false);
  } else {
    if (dateDiff <= 0) {
      Show(textDate, false);
    } else {
      Show(textDate, true);
      dateTimeTournamentEnd = now.AddSeconds(static_cast<double>(dateDiff));
      endTask_ = StartCoroutine(EndCountdown());
    }
    // The server text marks its line breaks with a diamond character.
    msgTournamentInfo = Replace(reply->msg, "\u25C6", "\n");
    SetText(textEntries, tournament::Thousands(reply->num));
    Enable(buttonTry, true);
    SetRankList(*reply, false);
  }
  // The entries are the season's number followed by the two ends of its range. With one or two
  // entries the number alone is shown and the range keeps the placeholder set by Open. s_nb also
  // decides how many season buttons OnClickSeasonResult makes.
  if (reply->list_season_info.size() >= 3) {
    s_nb = reply->list_season_info[0];
    SetText(textSeasonNumber, std::to_string(s_nb));
    SetText(textSeasonRange, fmt::format("[{0} - {1}]", reply->list_season_info[1], reply->list_season_info[2]));
  } else if (!reply->list_season_info.empty()) {
    s_nb = reply->list_season_info[0];
    SetText(textSeasonNumber, std::to_string(s_nb));
  }
  sTmUsableBall = reply->usable_ball;
  ballNumbers = tournament::ParseIntList(sTmUsableBall);
  SetBalls();
  // This and SetResetButton compare the player's record with keyno, gameOverStrk and
  // resetLimitTimes, so they have to come after those are stored.
  SetMyData();
  SetResetButton();
  Show(buttonInfo, !msgTournamentInfo.empty());
  infoLoaded = true;
  SetActive(objLoadingCover, false);
  // The result is not needed here; the call is made for its effect, as it may close the dialog
  // through the callback given in Blocked.
  Blocked();
}

// Fills either the current or the previous ranking; the flag picks the rows, content and scroll
// view, so the two lists do not touch each other.
void TournamentDialogController::SetRankList(const WebRequestData& reply, bool previous) {
  auto& rows = previous ? prevRows_ : rankRows_;
  engine::RectTransform* content = previous ? contentPrev : contentRank;
  DestroyRows(rows);
  DataManager* dm = DM();
  const int64_t own = dm ? std::atoll(dm->UserID.c_str()) : 0;
  std::vector<tournament::RankRow> list = tournament::BuildRankRows(
      reply.list_userid, reply.list_score, reply.list_username, reply.list_rank, reply.list_point, previous, own);
  int ownIndex = -1;
  for (tournament::RankRow& r : list) {
    // Separators have no name by design and keep it empty; other rows without a name get one made
    // from the user id.
    if (!r.separator && r.name.empty()) r.name = DataManager::DummyUserName(r.userId);
    if (!makeRankRow || !content) break;
    TournamentRankRow* row = makeRankRow(content);
    if (!row) break;
    row->gameObject()->name = r.separator ? "Separator" : fmt::format("Row{}", rows.size() + 1);
    row->SetValues(r);
    // Taken before the push, so the size is the index this row is about to get. If several rows
    // are the player's own, the last one is scrolled to.
    if (r.own) ownIndex = static_cast<int>(rows.size());
    rows.push_back(row);
  }
  Stack(content, rows, rowHeight);
  if (ownIndex >= 0) ScrollTo(previous ? scrollPrev : scrollRank, content, ownIndex, static_cast<int>(rows.size()));
  if (previous) {
    SetText(textPrevEntries, tournament::Thousands(reply.num));
  } else {
    // The server may send fewer rows than there are entries: with 300 rows for 1200 entries the
    // limit text appears and names 300.
    const bool limited = static_cast<int32_t>(reply.list_userid.size()) < reply.num;
    Show(textListLimit, limited);
    if (limited) SetText(textListLimit, FormatLocalized(Loc("DisplayedUptoXth"), {std::to_string(reply.list_userid.size())}));
  }
}

void TournamentDialogController::ScrollTo(engine::ScrollRect* view, engine::RectTransform* content, int index, int count) {
  if (!view || !content) return;
  auto* viewRect = view->gameObject()->GetComponent<engine::RectTransform>();
  const float visible = viewRect ? viewRect->rect().height : 0.0f;
  const float height = count * rowHeight + 8.0f;
  // Centres the row in the view, then keeps the result within the content. With rows of 100, a
  // view of 600 and 50 rows, index 10 gives 1000 - 300 + 50 = 750. Index 1 gives -150, raised to
  // 0, and index 49 gives 4650, cut to 5008 - 600 = 4408.
  float y = index * rowHeight - visible * 0.5f + rowHeight * 0.5f;
  y = std::max(0.0f, y);
  if (height - visible > 0) y = std::min(y, height - visible);
  else y = 0.0f;
  content->SetAnchoredPosition({content->anchoredPosition.x, y});
  // Without this, a scroll still in motion could carry the list away from the row just placed.
  view->StopMovement();
}

void TournamentDialogController::SetMyData() {
  DataManager* dm = DM();
  if (!dm) return;
  const TournamentPlayerData& r = dm->GetTournamentPlayerData();
  // The button's visibility has to be settled before LayOutButtonRow, which gives hidden buttons
  // no place.
  Show(buttonPrev, tournament::PreviousKey(r, keyno) != 0);
  LayOutButtonRow();
  // The stored record may belong to another tournament, and its strokes must not appear under this
  // one. In a matching record without a clear, only the running total is shown, with dashes if it
  // is 0.
  if (r.keyTournamentNumber == keyno) {
    if (!tournament::IsCleared(r, gameOverStrk)) {
      SetText(textMyBest, "---");
      SetText(textMyBestTotal, "---");
      SetText(textMyTotal, r.currentTotalStrokes == 0 ? "---" : std::to_string(r.currentTotalStrokes));
    } else {
      SetText(textMyBest, std::to_string(r.bestStrokes));
      SetText(textMyBestTotal, std::to_string(r.bestTotaltrokes));
      SetText(textMyTotal, std::to_string(r.currentTotalStrokes));
    }
  } else {
    for (UiText* t : {textMyBest, textMyBestTotal, textMyTotal}) SetText(t, "---");
  }
}

// The shown buttons of the row under the player's card, spread evenly across it.
void TournamentDialogController::LayOutButtonRow() {
  std::vector<engine::RectTransform*> shown;
  for (UiButton* b : {buttonPrev, buttonSeason, buttonAboutPt})
    if (b && b->gameObject()->activeSelf())
      if (auto* rt = b->gameObject()->GetComponent<engine::RectTransform>()) shown.push_back(rt);
  const float step = 310.0f;
  for (size_t i = 0; i < shown.size(); ++i) {
    const glm::vec2 p = shown[i]->anchoredPosition;
    shown[i]->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    shown[i]->SetPivot({0.5f, 0.0f});
    // Spreads the buttons around the middle: three stand at -310, 0 and 310, two at -155 and 155,
    // and a single one at 0. The height set in the layout is kept through p.y.
    shown[i]->SetAnchoredPosition({(static_cast<float>(i) - 0.5f * (shown.size() - 1)) * step, p.y});
  }
}

void TournamentDialogController::SetResetButton() {
  DataManager* dm = DM();
  if (!dm) return;
  const TournamentPlayerData& r = dm->GetTournamentPlayerData();
  // The count of resets is stored with the record, so it says something about this tournament only
  // if the keys match. After 1 of 3 resets the text reads 1/3.
  if (r.keyTournamentNumber == keyno) {
    SetText(textReset, fmt::format("{0}/{1}", r.cntReset, resetLimitTimes));
    Enable(buttonReset, tournament::ResetAllowed(r, keyno, gameOverStrk, resetLimitTimes));
  } else {
    SetText(textReset, "");
    Enable(buttonReset, false);
  }
}

void TournamentDialogController::SetBalls() {
  DestroyAll(ballObjects_);
  ballThumbs_ = 0;
  if (ballNumbers.empty()) {
    SetActive(objBallsArea, false);
    return;
  }
  SetActive(objBallsArea, true);
  const int size = tournament::BallThumbCellSize(ballNumbers.size());
  if (size == 0 || !makeBallThumb || !contentBalls) return;
  DataManager* dm = DM();
  // The thumbs wrap inside a width of 132, so the cell size must not be larger, or perRow would be
  // 0 and the division below would fail. With a size of 44 there are 3 to a row, and the fifth
  // ball (i = 4) goes to row 1, column 1, at (44, -44).
  const int perRow = 132 / size;
  for (size_t i = 0; i < ballNumbers.size(); ++i) {
    engine::Image* img = makeBallThumb(contentBalls, ballNumbers[i], static_cast<float>(size));
    if (!img) continue;
    // Balls the player has not unlocked stay in the list but are drawn dark and half transparent.
    if (dm && dm->IsLockedBallNumber(ballNumbers[i])) img->color = {0.1f, 0.1f, 0.1f, 0.5f};
    const int row = static_cast<int>(i) / perRow, col = static_cast<int>(i) % perRow;
    auto* rt = img->rectTransform();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({col * static_cast<float>(size), -row * static_cast<float>(size)});
    rt->SetSizeDelta({static_cast<float>(size), static_cast<float>(size)});
    ballObjects_.push_back(img->gameObject());
    ++ballThumbs_;
  }
}

// Returns the answer of the identity check and gives it OnClickClose as callback, so a caller that
// gets true has to stop. Without an Identity nothing is blocked.
bool TournamentDialogController::Blocked() {
  Identity* id = Identity::Get();
  if (!id) return false;
  engine::Ref<TournamentDialogController> self(this);
  return id->CheckBlackAndHideDialog([self] {
    if (TournamentDialogController* d = self.Get()) d->OnClickClose();
  });
}

// ---- countdowns ----------------------------------------------------------------------------------

namespace {
std::string CountdownString(const tournament::CountdownText& c, const std::function<std::string(const std::string&)>& loc) {
  // Negative numbers mark parts that are not used: hours of 0 or more fill in hours and minutes,
  // otherwise minutes of 0 or more fill in minutes alone, and with both negative the text stands
  // without numbers. An empty key gives a blank text.
  if (c.key.empty()) return {};
  const std::string f = loc(c.key);
  if (c.hours >= 0) return FormatLocalized(f, {std::to_string(c.hours), std::to_string(c.minutes)});
  if (c.minutes >= 0) return FormatLocalized(f, {std::to_string(c.minutes)});
  return f;
}
}  // namespace

// Refreshes the text every 5 real seconds until the end is reached, then disables the try button.
// The task uses the dialog's members directly, so OnDestroy has to stop it.
engine::Task TournamentDialogController::EndCountdown() {
  auto loc = [this](const std::string& k) { return Loc(k); };
  while (true) {
    const double left = (dateTimeTournamentEnd - engine::Clock::Now()).TotalSeconds();
    const tournament::CountdownText c = tournament::EndCountdown(left);
    SetText(textDate, CountdownString(c, loc));
    if (c.ended) {
      Enable(buttonTry, false);
      co_return;
    }
    co_await engine::RealSeconds(5.0f);
  }
}

engine::Task TournamentDialogController::StartCountdown() {
  auto loc = [this](const std::string& k) { return Loc(k); };
  while (true) {
    const double until = (dateTimeTournamentStart - engine::Clock::Now()).TotalSeconds();
    const tournament::CountdownText c = tournament::StartCountdown(until, engine::Random::Range(-30, 0));
    if (c.reload) {
      SetText(textDate, "");
      // Open calls StopCountdowns, which would otherwise stop the very task that is running this
      // code. Giving up the handle first lets the call finish.
      startTask_ = {};
      Open();
      co_return;
    }
    SetText(textDate, CountdownString(c, loc));
    co_await engine::RealSeconds(5.0f);
  }
}

void TournamentDialogController::StopCountdowns() {
  endTask_.Stop();
  startTask_.Stop();
  endTask_ = {};
  startTask_ = {};
}

// ---- start --------------------------------------------------------------------------------------

void TournamentDialogController::OnClickTry() {
  // infoLoaded alone is not enough: before the start of a tournament the information is loaded
  // too, but there is no hole to play.
  if (!IsInputOn() || !infoLoaded || holeDataStr.empty()) return;
  if (Blocked()) return;
  const engine::DateTime now = engine::Clock::Now();
  // Without an end time one day is assumed, which passes both limits below. Otherwise 0.5 seconds
  // left disables the button, and 45 seconds left asks the player first, with StartHole run from
  // the OK callback.
  const engine::DateTime end = dateDiff <= 0 ? now.AddDays(1) : dateTimeTournamentEnd;
  const double left = (end - now).TotalSeconds();
  if (left < 1.0) {
    Enable(buttonTry, false);
    return;
  }
  if (left < 60.0 && services.app.Get()) {
    engine::Ref<TournamentDialogController> self(this);
    services.app.Get()->ShowCommonMessageDialog(
        Replace(Loc("Msg_TournamentEndWarn"), "\u25C6", "\n"), Loc("Cancel"), false, [] {}, "", Loc("OK_Default"), true,
        [self] {
          if (TournamentDialogController* d = self.Get()) d->StartHole();
        });
    return;
  }
  services.PlaySE(SEID::ButtonOn);
  StartHole();
}

// Copies the tournament's data into the DataManager, picks a permitted ball, enters the tournament
// in the player's record and saves, all before the dialog hides.
void TournamentDialogController::StartHole() {
  DataManager* dm = DM();
  if (!dm) return;
  dm->currentHoleNumber = 0;
  dm->isTournament = true;
  dm->isPastTM = false;
  dm->sTournamentHoleData = holeDataStr;
  dm->worldIndexTournamentHole = worldIndex;
  dm->tournamnetGameOverStrks = gameOverStrk;
  dm->flagGoGame = true;
  dm->sTmUsableBall = sTmUsableBall;
  AppPorts::Get().SetFlagGoGame(true);
  // An empty list means no restriction, and the player's ball stays as it is. Otherwise the choice
  // depends on the list, the ball now selected and whether the first listed ball is unlocked.
  if (!ballNumbers.empty()) {
    const int32_t first = ballNumbers.front();
    const int32_t ball = tournament::BallForTournament(ballNumbers, dm->GetSelectedBallNumber(), !dm->IsLockedBallNumber(first));
    dm->SetBallNumber(ball);
  }
  // The record needs the tournament's number as an integer, while the server sends it as text.
  // Without the app object the text is converted directly, and text that does not begin with a
  // number gives 0.
  int number = 0;
  if (services.app.Get()) services.app.Get()->GetTournamentNumber(tmNumber, number);
  else number = std::atoi(tmNumber.c_str());
  tournament::Enter(dm->GetTournamentPlayerData(), keyno, number, gameOverStrk, engine::Clock::Now());
  dm->SavePlayerData();
  StopCountdowns();
  KLOG_INFO("tournament", "tournament {} (key {}) started", tmNumber, keyno);
  HideDialog();
}

// ---- reset --------------------------------------------------------------------------------------

void TournamentDialogController::ShowTickets(int delta, bool pulse) {
  DataManager* dm = DM();
  // The delta changes only the number displayed, not the tickets the player has.
  SetText(textTickets, fmt::format("x {0}", (dm ? dm->GetNumOfTickets() : 0) + delta));
  if (!pulse || !textTickets) return;
  // An earlier pulse that is still running would fight with the new one over the same scale.
  ticketTween_.Cancel();
  engine::Transform* t = textTickets->transform();
  t->SetLocalScale(glm::vec3(1.35f));
  ticketTween_ = engine::Tweens::Scale(t, glm::vec3(1.0f), 0.4f).SetEase(engine::Ease::OutBack).SetRealtime(true);
}

void TournamentDialogController::OnClickReset() {
  // Opens the confirmation; no tickets are taken here. They are taken in ApplyReset, after the
  // server has agreed.
  if (!IsInputOn() || !buttonReset || !buttonReset->interactable) return;
  services.PlaySE(SEID::ButtonOn);
  SetActive(objTicketArea, true);
  ShowTickets();
  services.HideBanner();
  DataManager* dm = DM();
  const int32_t have = dm ? dm->GetNumOfTickets() : 0;
  SetText(textConfirmMsg, FormatLocalized(Loc("Msg_Reset"), {std::to_string(resetTicketNum)}));
  // With 5 tickets and a price of 2 this reads 5 → 3. With too few the second number is negative,
  // and the yes button is disabled below.
  SetText(textConfirmTickets, fmt::format("{0} \u2192 {1}", have, have - resetTicketNum));
  const bool enough = have >= resetTicketNum;
  Enable(buttonConfirmYes, enough);
  for (engine::GameObject* g : hideObjNoTickets) SetActive(g, enough);
  ShowConfirm(true);
}

void TournamentDialogController::ShowConfirm(bool show) {
  // Showing and hiding share one tween. A hide still under way would otherwise switch off the
  // panel that has just been shown again.
  confirmTween_.Cancel();
  if (!objConfirm || !objConfirmDialog) return;
  engine::Transform* t = objConfirmDialog->transform();
  engine::Ref<TournamentDialogController> self(this);
  if (show) {
    SetActive(objConfirm, true);
    // Both confirm buttons ignore clicks until the opening animation has ended, and again from the
    // moment the panel begins to close. A second tap on yes therefore cannot send the reset twice.
    confirmInput_ = false;
    t->SetLocalScale(glm::vec3(0.0f));
    confirmTween_ = engine::Tweens::Scale(t, glm::vec3(1.0f), 0.35f)
                        .SetDelay(0.1f)
                        .SetEase(engine::Ease::OutBack)
                        .SetRealtime(true)
                        .OnComplete([self] {
                          if (TournamentDialogController* d = self.Get()) d->confirmInput_ = true;
                        });
  } else {
    confirmInput_ = false;
    engine::Ref<engine::GameObject> panel(objConfirm);
    confirmTween_ = engine::Tweens::Scale(t, glm::vec3(0.0f), 0.35f).SetRealtime(true).OnComplete([panel] {
      if (engine::GameObject* p = panel.Get()) p->SetActive(false);
    });
  }
}

void TournamentDialogController::OnClickConfirmNo() {
  if (!confirmInput_) return;
  ShowConfirm(false);
  SetActive(objTicketArea, false);
  services.PlaySE(SEID::ButtonBack);
}

void TournamentDialogController::OnClickConfirmYes() {
  if (!confirmInput_ || !buttonConfirmYes || !buttonConfirmYes->interactable) return;
  ShowConfirm(false);
  services.PlaySE(SEID::ButtonOn);
  engine::Ref<TournamentDialogController> self(this);
  Invoke(0.3f, [self] {
    TournamentDialogController* d = self.Get();
    DataManager* dm = d ? d->DM() : nullptr;
    MyWebRequest* web = MyWebRequest::Get();
    if (!d || !dm) return;
    // The tickets are counted again, because the player's data may have changed in the 0.3 seconds
    // since the click.
    if (dm->GetNumOfTickets() < d->resetTicketNum || !web) return;
    // The ranking and the countdowns belong to the state before the reset; after a success Open
    // builds both again.
    d->StopCountdowns();
    DestroyRows(d->rankRows_);
    Show(d->textConnecting, true);
    d->ShowError(false);
    dm->SavePlayerData();
    const int32_t key = d->keyno;
    web->ResetScoreTournament(dm->UserID, key, [self](const WebRequestData* reply) {
      if (TournamentDialogController* dd = self.Get()) dd->ApplyReset(reply);
    });
  });
}

void TournamentDialogController::ApplyReset(const WebRequestData* reply) {
  DataManager* dm = DM();
  Show(textConnecting, false);
  if (!reply || reply->errcd != 0 || !dm) {
    ShowError(true);
    SetActive(objTicketArea, false);
    return;
  }
  // Tickets are taken and the record is reset only once the server has accepted, so a failed
  // request costs nothing. Both changes are saved together, and Open then reads the reset record
  // when its reply comes.
  dm->UseTicket(resetTicketNum, DataManager::kTicketUseReset);
  tournament::ApplyReset(dm->GetTournamentPlayerData(), keyno, gameOverStrk);
  dm->SavePlayerData();
  ShowTickets(0, true);
  engine::Ref<TournamentDialogController> self(this);
  Invoke(1.0f, [self] {
    if (TournamentDialogController* d = self.Get()) SetActive(d->objTicketArea, false);
  });
  Open();
}

// ---- panels -------------------------------------------------------------------------------------

void TournamentDialogController::HideRemembering(const std::vector<engine::GameObject*>& objects,
                                                 std::map<engine::GameObject*, bool>& memory) {
  // Notes which objects were visible, so that Restore brings back those and leaves the others
  // hidden. Restore must run before the same memory is used again; a second hiding would note the
  // objects as hidden and they would not return.
  memory.clear();
  for (engine::GameObject* g : objects) {
    if (!g) continue;
    memory[g] = g->activeSelf();
    g->SetActive(false);
  }
}

void TournamentDialogController::Restore(std::map<engine::GameObject*, bool>& memory) {
  for (auto& [g, on] : memory)
    if (on) g->SetActive(true);
  memory.clear();
}

void TournamentDialogController::OnClickGetPrevRankList() {
  if (!IsInputOn() || Blocked()) return;
  DataManager* dm = DM();
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web) return;
  services.PlaySE(SEID::ButtonOn);
  ShowError(false);
  Show(textConnecting, true);
  SetText(textPrevEntries, "---");
  SetText(textPrevMessage, "");
  SetActive(objPrevPanel, true);
  SetActive(objAboutPtPanel, false);
  DestroyRows(prevRows_);
  HideRemembering(hideAtPrev, visibleAtPrev_);
  const TournamentPlayerData& r = dm->GetTournamentPlayerData();
  SetText(textPrevNumber, Number(tournament::PreviousNumber(r, keyno)));
  // Copied now because a reload may change keyno before the reply arrives, and the reply has to be
  // judged against the tournament it was asked for.
  const int32_t current = keyno;
  engine::Ref<TournamentDialogController> self(this);
  web->GetPrevRankTournament(dm->UserID, tournament::PreviousKey(r, keyno), [self, current](const WebRequestData* reply) {
    if (TournamentDialogController* d = self.Get()) d->CallbackGetPrevRank(reply, current);
  });
}

void TournamentDialogController::CallbackGetPrevRank(const WebRequestData* reply, int32_t currentKey) {
  Show(textConnecting, false);
  if (reply && reply->errcd == 0) {
    SetRankList(*reply, true);
  } else if (reply && reply->errcd == 81) {
    int32_t k = 0;
    if (reply->resultcsv.size() == 1) k = tournament::FirstColumnInt(reply->resultcsv.front()).value_or(0);
    SetText(textPrevMessage, Loc(tournament::PrevResultMissingKey(currentKey, k)));
  } else {
    ShowError(true);
  }
}

void TournamentDialogController::OnClickClosePrevRankList() {
  services.PlaySE(SEID::ButtonBack);
  SetActive(objPrevPanel, false);
  ShowError(false);
  Restore(visibleAtPrev_);
}

void TournamentDialogController::OnClickAboutPt() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::Ti);
  // Toggles the panel. The text is requested at each opening, and if the request fails the text
  // already there stays.
  const bool open = !(objAboutPtPanel && objAboutPtPanel->activeSelf());
  SetActive(objAboutPtPanel, open);
  if (!open) return;
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) return;
  engine::Ref<TournamentDialogController> self(this);
  web->GetAboutPt([self](const WebRequestData* reply) {
    TournamentDialogController* d = self.Get();
    if (d && reply && reply->errcd == 0) SetText(d->textAboutPt, Replace(reply->msg, "\u25C6", "\n"));
  });
}

void TournamentDialogController::OnClickInfo() {
  if (!IsInputOn() || msgTournamentInfo.empty()) return;
  if (objInfoPanel && objInfoPanel->activeSelf()) {
    OnClickCloseInfo();
    return;
  }
  services.PlaySE(SEID::ButtonOn);
  SetText(textInfo, msgTournamentInfo);
  SetActive(objInfoPanel, true);
}

void TournamentDialogController::OnClickCloseInfo() {
  services.PlaySE(SEID::ButtonBack);
  SetActive(objInfoPanel, false);
}

// ---- gifts --------------------------------------------------------------------------------------

void TournamentDialogController::CheckGiftExist() {
  // Asks for waiting gifts and settles two things with the answer: gifts bring up the gift button
  // and hide the banner, none brings the banner back. A failed reply leaves the button hidden and
  // the banner as it is. giftCheckDone_ becomes true even if the request cannot be made.
  listGift.clear();
  Show(buttonGift, false);
  giftCheckDone_ = false;
  DataManager* dm = DM();
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web || dm->UserID.empty()) {
    giftCheckDone_ = true;
    return;
  }
  engine::Ref<TournamentDialogController> self(this);
  web->GetGiftListTournament(dm->UserID, [self](const WebRequestData* reply) {
    TournamentDialogController* d = self.Get();
    if (!d) return;
    d->giftCheckDone_ = true;
    if (!reply || reply->errcd != 0) return;
    d->listGift = tournament::ParseGiftRows(reply->resultcsv);
    if (d->listGift.empty()) {
      if (d->isShown) d->services.ShowBanner();
      return;
    }
    d->services.HideBanner();
    if (!d->buttonGift) return;
    Show(d->buttonGift, true);
    engine::Transform* t = d->buttonGift->transform();
    t->SetLocalScale(glm::vec3(0.0f));
    d->giftTween_.Cancel();
    d->giftTween_ = engine::Tweens::Scale(t, glm::vec3(1.0f), 0.5f).SetEase(engine::Ease::OutBounce).SetRealtime(true);
  });
}

void TournamentDialogController::OnClickGiftButton() {
  if (!IsInputOn() || Blocked()) return;
  services.PlaySE(SEID::ButtonOn);
  Show(buttonGift, false);
  SetActive(objGiftList, true);
  SetActive(objTicketArea, true);
  ShowTickets();
  SetActive(objGiftLock, false);
  SetActive(objGiftError, false);
  HideRemembering(hideAtGift, visibleAtGift_);
  // Cells left from an earlier opening are used again. This works because the callbacks remove a
  // cell as soon as its gift is collected.
  if (listCellGift.empty() && makeGiftCell && contentGift) {
    for (const tournament::GiftRow& g : listGift) {
      GiftCell* cell = makeGiftCell(contentGift);
      if (!cell) break;
      cell->gameObject()->name = fmt::format("Gift{}", g.keyno);
      cell->SetValues(g.keyno, Number(g.number), FormatLocalized(Loc("PlaceFmt"), {std::to_string(g.place)}), g.tickets,
                      [this](GiftCell* c) { OnClickGiftCell(c); });
      listCellGift.push_back(cell);
    }
  }
  LayOutGiftCells();
}

void TournamentDialogController::LayOutGiftCells() {
  Stack(contentGift, listCellGift, giftCellHeight);
  // Added up from the remaining cells each time, so the total is right again after a single gift
  // has been removed.
  int32_t total = 0;
  for (GiftCell* c : listCellGift) total += c->tickets;
  SetText(textGiftTotal, fmt::format("x {0}", total));
}

void TournamentDialogController::CollectedGifts(int32_t tickets) {
  DataManager* dm = DM();
  if (!dm) return;
  // With 0 tickets nothing is added, but the data is still saved and the count redrawn.
  if (tickets > 0) dm->AddTicketFree(tickets);
  dm->SavePlayerData();
  ShowTickets(0, true);
}

void TournamentDialogController::OnClickGiftReceiveAll() {
  DataManager* dm = DM();
  MyWebRequest* web = MyWebRequest::Get();
  if (!IsInputOn() || giftBusy_ || !dm || !web || listCellGift.empty()) return;
  services.PlaySE(SEID::ButtonOn);
  // Allows one collecting request at a time. The flag also keeps the list from being closed until
  // the reply has been handled.
  giftBusy_ = true;
  SetActive(objGiftLock, true);
  SetActive(objGiftError, false);
  // Keys and total are gathered in one pass, and the total travels with the request. For gifts of
  // 3 and 2 tickets the reply therefore credits 5, the sum of what was sent.
  std::vector<int32_t> keys;
  int32_t total = 0;
  for (GiftCell* c : listCellGift) {
    keys.push_back(c->keyno);
    total += c->tickets;
  }
  engine::Ref<TournamentDialogController> self(this);
  web->UpdateTournamentGiftFin(dm->UserID, keys, [self, total](const WebRequestData* reply) {
    if (TournamentDialogController* d = self.Get()) d->CallbackGiftFinAll(reply, total);
  });
}

void TournamentDialogController::CallbackGiftFinAll(const WebRequestData* reply, int32_t total) {
  giftBusy_ = false;
  SetActive(objGiftLock, false);
  // On a failure no tickets are credited and the cells stay, so the player can try again.
  if (!reply || reply->errcd != 0) {
    SetActive(objGiftError, true);
    return;
  }
  CollectedGifts(total);
  DestroyRows(listCellGift);
  listGift.clear();
  SetActive(objGiftError, false);
  CloseGiftList();
}

void TournamentDialogController::OnClickGiftCell(GiftCell* cell) {
  DataManager* dm = DM();
  MyWebRequest* web = MyWebRequest::Get();
  if (!IsInputOn() || giftBusy_ || !dm || !web || !cell) return;
  services.PlaySE(SEID::ButtonOn);
  giftBusy_ = true;
  SetActive(objGiftLock, true);
  SetActive(objGiftError, false);
  engine::Ref<TournamentDialogController> self(this);
  web->UpdateTournamentGiftFin(dm->UserID, {cell->keyno}, [self](const WebRequestData* reply) {
    if (TournamentDialogController* d = self.Get()) d->CallbackGiftFinOne(reply);
  });
}

void TournamentDialogController::CallbackGiftFinOne(const WebRequestData* reply) {
  giftBusy_ = false;
  SetActive(objGiftLock, false);
  if (!reply || reply->errcd != 0) {
    SetActive(objGiftError, true);
    return;
  }
  // The reply names the collected gift by its key. The cell is looked up by that key, and if none
  // matches, no tickets are credited.
  auto it = std::find_if(listCellGift.begin(), listCellGift.end(), [&](GiftCell* c) { return c->keyno == reply->val; });
  if (it == listCellGift.end()) {
    KLOG_WARN("tournament", "gift {} collected by the server is not in the list", reply->val);
    CollectedGifts(0);
    return;
  }
  // The tickets have to be read before the cell is destroyed and its iterator erased.
  CollectedGifts((*it)->tickets);
  engine::GameObject::Destroy((*it)->gameObject());
  listCellGift.erase(it);
  std::erase_if(listGift, [&](const tournament::GiftRow& g) { return g.keyno == reply->val; });
  // Collecting the last gift closes the list; otherwise the remaining cells move up and the total
  // is renewed.
  if (listCellGift.empty()) {
    listGift.clear();
    CloseGiftList();
  } else {
    LayOutGiftCells();
  }
}

void TournamentDialogController::OnClickCloseGiftList() {
  if (giftBusy_) return;
  services.PlaySE(SEID::ButtonBack);
  CloseGiftList();
}

void TournamentDialogController::CloseGiftList() {
  Restore(visibleAtGift_);
  SetActive(objGiftList, false);
  SetActive(objTicketArea, false);
  ShowError(false);
  // Asks the server again, so the gift button comes back if gifts are still waiting, and otherwise
  // the banner does.
  CheckGiftExist();
}

// ---- season results -----------------------------------------------------------------------------

void TournamentDialogController::OnClickSeasonResult() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  HideRemembering(hideAtSeason, visibleAtSeason_);
  for (SeasonNumberButton* b : seasonButtons_) engine::GameObject::Destroy(b->gameObject());
  seasonButtons_.clear();
  if (makeSeasonButton && contentSeasonButtons) {
    // Newest season first: s_nb = 4 gives the buttons 4, 3, 2, 1, and s_nb = 0 gives none.
    for (int32_t s = s_nb; s >= 1; --s) {
      SeasonNumberButton* b = makeSeasonButton(contentSeasonButtons);
      if (!b) break;
      b->gameObject()->name = fmt::format("Season{}", s);
      b->SetValues(s, s == s_nb, [this](int32_t n) { OnClickSeasonNumber(n); });
      b->SetSelected(s == s_nb);
      auto* rt = b->gameObject()->GetComponent<engine::RectTransform>();
      if (rt) {
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        rt->SetPivot({0, 0.5f});
        // The size is read before the push and is thus this button's index. With a width of 150
        // the buttons start at 8, 158 and 308, and three of them make the strip 466 wide.
        rt->SetAnchoredPosition({8.0f + seasonButtons_.size() * seasonButtonWidth, 0});
        rt->SetSizeDelta({seasonButtonWidth - 12, 84});
      }
      seasonButtons_.push_back(b);
    }
    contentSeasonButtons->SetSizeDelta({seasonButtons_.size() * seasonButtonWidth + 16, contentSeasonButtons->sizeDelta.y});
  }
  engine::Ref<TournamentDialogController> self(this);
  Invoke(0.05f, [self] {
    TournamentDialogController* d = self.Get();
    // Returns the strip to its left end, where the newest season stands, and keeps its height.
    if (d && d->contentSeasonButtons) d->contentSeasonButtons->SetAnchoredPosition({0, d->contentSeasonButtons->anchoredPosition.y});
  });
  RequestSeason(s_nb);
}

void TournamentDialogController::OnClickSeasonNumber(int32_t season) {
  services.PlaySE(SEID::Ti);
  for (SeasonNumberButton* b : seasonButtons_) b->SetSelected(b->season == season);
  RequestSeason(season);
}

void TournamentDialogController::RequestSeason(int32_t season) {
  ShowError(false);
  Show(textConnecting, true);
  SetActive(objMedalHeader, false);
  SetActive(objSeasonPanel, true);
  DestroyRows(pointRows_);
  DataManager* dm = DM();
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || !web) return;
  // Remembers the season asked for last. If the player taps 4 and then 3, a late reply for 4 no
  // longer matches and is dropped, so it cannot fill the list under the wrong button.
  seasonShown_ = season;
  engine::Ref<TournamentDialogController> self(this);
  web->GetPointRankingTournament(dm->UserID, season, [self, season](const WebRequestData* reply) {
    TournamentDialogController* d = self.Get();
    if (d && d->seasonShown_ == season) d->OnSeasonReply(reply);
  });
}

void TournamentDialogController::OnSeasonReply(const WebRequestData* reply) {
  Show(textConnecting, false);
  if (!reply || reply->errcd != 0) {
    ShowError(true);
    return;
  }
  DataManager* dm = DM();
  const int64_t own = dm ? std::atoll(dm->UserID.c_str()) : 0;
  const auto list = tournament::BuildPointRankRows(reply->list_userid, reply->list_rank, reply->list_point,
                                                   reply->list_username, reply->list_csv, reply->resultcsv, own,
                                                   &DataManager::DummyUserName);
  int target = -1;
  for (const tournament::PointRankRow& r : list) {
    if (!makePointRow || !contentSeasonRows) break;
    TournamentPointRankRow* row = makePointRow(contentSeasonRows);
    if (!row) break;
    row->gameObject()->name = r.separator ? "Separator" : fmt::format("Row{}", pointRows_.size() + 1);
    row->SetValues(r);
    if (r.own) target = static_cast<int>(pointRows_.size());  // the appended own row wins
    pointRows_.push_back(row);
  }
  Stack(contentSeasonRows, pointRows_, rowHeight);
  if (target >= 0) ScrollTo(scrollSeasonRows, contentSeasonRows, target, static_cast<int>(pointRows_.size()));
  // The rows are newly made, so the view chosen before, points or medals, has to be applied to
  // them again.
  ApplyPointsOrMedals();
}

void TournamentDialogController::ApplyPointsOrMedals() {
  const bool medals = isDispPointRankingMedalsSeason;
  SetActive(objMedalHeader, medals);
  SetActive(objPointsHeader, !medals);
  // The button names the view it leads to, not the one on display: while medals are shown it
  // offers the points.
  SetText(textPtsOrMedals, Loc(medals ? "ShowPts" : "ShowMedals"));
  for (TournamentPointRankRow* r : pointRows_) r->SetPointsOrMedals(medals);
}

void TournamentDialogController::OnClickPtsOrMedals() {
  services.PlaySE(SEID::Ti);
  isDispPointRankingMedalsSeason = !isDispPointRankingMedalsSeason;
  ApplyPointsOrMedals();
}

void TournamentDialogController::OnClickCloseSeasonResult() {
  services.PlaySE(SEID::ButtonBack);
  SetActive(objSeasonPanel, false);
  ShowError(false);
  Restore(visibleAtSeason_);
}

// ---- close ---------------------------------------------------------------------------------------

void TournamentDialogController::OnClickClose() {
  // Also reached through the callback in Blocked, so the state is tested here; outside State::Open
  // the call does nothing.
  if (state() != State::Open) return;
  if (DataManager* dm = DM()) {
    // Leaving without a start must not keep tournament mode or its ball restriction for the next
    // hole.
    dm->isTournament = false;
    dm->sTmUsableBall.clear();
  }
  services.PlaySE(SEID::ButtonBack);
  StopCountdowns();
  HideDialog();
}

void TournamentDialogController::Update() {}

void TournamentDialogController::OnDestroy() {
  // The countdown tasks and the tweens work on this dialog and its widgets, so they are ended
  // before the base class finishes the teardown.
  StopCountdowns();
  giftTween_.Cancel();
  confirmTween_.Cancel();
  ticketTween_.Cancel();
  DialogBaseController::OnDestroy();
}

}  // namespace kelvo
