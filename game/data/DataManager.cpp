// DataManager: the singleton, start-up, and the player record's load, save and reset.
#include "game/data/DataManager.h"

#include "game/base/AppFrame.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "engine/store/PreferenceStore.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/PlayerDataSerializer.h"
#include "game/data/SqliteDatabase.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebRequestData.h"

namespace kelvo {
namespace fs = std::filesystem;

DataManager* DataManager::Instance = nullptr;
std::function<std::string(std::string_view key)> DataManager::localize;

// A base class is constructed before the members, so playerData does not exist yet when Progress
// receives the reference; the Progress constructor must not read the record.
DataManager::DataManager() : Progress(playerData) {}

namespace {

// The server address and the display language, offered to the request layer below.
void OfferToFrame(DataManager* dm) {
  // The three functions capture the bare pointer, so they must be withdrawn before the object
  // dies; OnDestroy and the destructor both see to that.
  AppFrame& f = AppFrame::Get();
  f.appServerURL = [dm] { return dm->AppSVURL; };
  f.SetAppServerURL = [dm](const std::string& url) { dm->SetAppSVURL(url); };
  f.flagLanguage = [dm] { return static_cast<int>(dm->FlagLanguage); };
}

void WithdrawFromFrame() {
  AppFrame& f = AppFrame::Get();
  f.appServerURL = nullptr;
  f.SetAppServerURL = nullptr;
  f.flagLanguage = nullptr;
}

}  // namespace

DataManager::~DataManager() {
  // Only the registered instance withdraws the functions. A duplicate rejected in Awake must not
  // clear those of the live one, and after OnDestroy has run this test fails, so the work is not
  // done twice.
  if (Instance == this) {
    Instance = nullptr;
    WithdrawFromFrame();
  }
}

void DataManager::Configure(Options options) {
  folders_ = std::move(options.folders);
  store_ = options.store;
  // Drops a store this object opened itself under an earlier configuration. With a null
  // options.store, the next LoadData opens the default store in the new folders.
  ownedStore_.reset();
  DefaultAppSVURL = std::move(options.defaultAppSVURL);
  configured_ = true;
}

std::string DataManager::RecordBackupFolder(const std::string& persistentFolder) {
  return DataFolders::Join(persistentFolder, "record-backup");
}

void DataManager::Awake() {
  // A second data service, for example from loading the base scene again, removes itself and
  // returns before LoadData, so it never touches the files the first one is using.
  if (Instance != nullptr && Instance != this) {
    engine::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
  OfferToFrame(this);
  // Survives every scene change: the root of this object moves to the persistent scene.
  engine::Transform* root = transform();
  while (root->parent()) root = root->parent();
  engine::GameObject::DontDestroyOnLoad(root->gameObject());
  LoadData();
}

void DataManager::OnDestroy() {
  if (Instance == this) {
    Instance = nullptr;
    WithdrawFromFrame();
  }
}

// The order matters throughout: each file is checked before it is opened, the record is decoded
// only after its password is loaded, and an interrupted erase is finished last, when the record
// and the log tables are both there. Calling it again skips the preference file, because store_ is
// already set.
void DataManager::LoadData() {
  if (!configured_) Configure({DataFolders::Get(), nullptr, {}});
  // Damaged files are found, restored from their second copies or kept aside before anything
  // reads them (RecordRecovery).
  RecordRecovery recovery(folders_.persistent);
  // Only the object's own preference file goes through recovery; a store handed in by Configure is
  // used as it is. The check has to come before the opening, and the second copy is made from the
  // store once it is open.
  if (!store_) {
    recovery.PreparePreferences(recoveryReport);
    OpenDefaultStore();
    recovery.KeepPreferences(*store_);
  }
  LoadSettingsBeforeRecord();
  // LoadPlayerData decodes the row with PDataWP, so the password has to be in place first; with a
  // wrong one a healthy row would count as unreadable.
  LoadPasswordOfRecord();
  // Cleared so that a repeated load cannot salvage from a file that an earlier load moved aside.
  damagedPdataPath_.clear();
  // Runs before CreatePlayerTables, which opens the database. The result and the path are kept for
  // LoadPlayerData: the path lets it try the damaged file, the flag lets it report a lost record.
  pdataWasDamaged_ = recovery.PrepareDatabase(sql::kPlayerDb, recoveryReport, &damagedPdataPath_) == FileState::Damaged;
  CreatePlayerTables();
  LoadPlayerData();
  // Applied after every load, whichever way the record was obtained, so records that lack this
  // level get it too; NewPlayerData opens 500 by itself.
  UnlockLevel(500);
  LoadSettingsAfterRecord();
  if (recovery.PrepareDatabase(sql::kLogDb, recoveryReport) == FileState::Damaged) recoveryReport.logsReset = true;
  CreateLogTables();
  // InitializeData sets this marker before erasing and clears it afterwards, so a 1 found here
  // means the run ended in between. Repeating the whole local erase is harmless, since it resets
  // and deletes rather than counts.
  if (ReadInt(kKeyEraseInProgress, 0) == 1) {
    KLOG_WARN("data", "the last erase was interrupted; finishing it");
    EraseLocalData();
    WriteInt(kKeyEraseInProgress, 0);
  }
  if (!recoveryReport.empty()) KLOG_WARN("data", "data folder {}: {}", folders_.persistent, recoveryReport.Summary());
}

void DataManager::CreatePlayerTables() {
  try {
    SqliteDatabase db(sql::kPlayerDb, folders_);
    db.ExecuteNonQuery(sql::kCreatePlayerTable);
    db.ExecuteNonQuery(sql::kCreateTicketLogTable);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "creating the tables of {}: {}", sql::kPlayerDb, e.what());
  }
}

void DataManager::CreateLogTables() {
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    db.ExecuteNonQuery(sql::kCreateGameLogTable);
    db.ExecuteNonQuery(sql::kCreateShotLogTable);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "creating the tables of {}: {}", sql::kLogDb, e.what());
  }
}

// Tries four sources in turn and stops at the first that works: the row in the database, its
// second copy, a row salvaged from a damaged database file, and finally a new player. The row goes
// first because it is written first and so is never older than the copy.
void DataManager::LoadPlayerData() {
  std::optional<std::string> stored;
  try {
    SqliteDatabase db(sql::kPlayerDb, folders_);
    std::optional<DataTable> table = db.ExecuteQuery(sql::kSelectPlayer, {{":p_i", int32_t(0)}});
    if (table && !table->Rows.empty()) {
      // A row whose text is NULL or of another type is as unreadable as a damaged one.
      stored = table->Rows.front().GetString("ldata").value_or(std::string());
    }
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "reading the player record: {}", e.what());
  }

  // Stays empty when there was no row at all, as on a first start, and holds the text when a row
  // existed but did not decode. The steps below use the difference to decide whether there is
  // something to keep aside.
  std::optional<std::string> unreadable;
  if (stored) {
    engine::Result<PlayerData> record = DecodePlayerData(*stored, PDataWP);
    if (record) {
      UseLoadedRecord(std::move(*record));
      // The second copy follows the row (it lags only when a run ended between the two writes).
      RecordRecovery recovery(folders_.persistent);
      if (fs::exists(recovery.KeptRecordPath())) RepairFileAccess(recovery.KeptRecordPath());
      auto kept = recovery.ReadKeptRecord();
      if (!kept || *kept != *stored) {
        if (auto w = recovery.WriteKeptRecord(*stored); !w)
          KLOG_ERROR("data", "second copy of the player record not written: {}", w.error());
      }
      return;
    }
    KLOG_ERROR("data", "the stored player record cannot be read: {}", record.error());
    unreadable = stored;
  }
  if (RestoreKeptRecord(unreadable)) return;
  if (SalvageDamagedRecord()) return;
  // The new player below replaces the row: keep the old one where it can be recovered.
  if (unreadable) KeepUnreadableRecord(*unreadable, "the stored record cannot be read");
  // A first start has neither an unreadable row nor a damaged file, so it makes a new player
  // without reporting a loss.
  if (unreadable || pdataWasDamaged_) recoveryReport.recordLost = true;
  NewPlayerData();
}

// The last resort before a new player: a damaged pdata often still holds a whole record row
// (the damage lies in another page); it counts only when it deciphers and its checksum holds.
bool DataManager::SalvageDamagedRecord() {
  // The path is set only when this load moved a damaged database aside; without one there is
  // nothing to search.
  if (damagedPdataPath_.empty()) return false;
  std::optional<std::string> text;
  try {
    const fs::path p(damagedPdataPath_);
    SqliteDatabase db(p.filename().string(), p.parent_path().string(), p.parent_path().string());
    std::optional<DataTable> table = db.ExecuteQuery(sql::kSelectPlayer, {{":p_i", int32_t(0)}});
    if (table && !table->Rows.empty()) text = table->Rows.front().GetString("ldata");
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "no record row could be read from the damaged {}: {}", damagedPdataPath_, e.what());
  }
  if (!text) return false;
  engine::Result<PlayerData> record = DecodePlayerData(*text, PDataWP);
  if (!record) return false;
  UseLoadedRecord(std::move(*record));
  if (SavePlayerData()) {
    recoveryReport.restored.push_back(sql::kPlayerDb);
    KLOG_WARN("data", "the player record was read back from the damaged {}", damagedPdataPath_);
  }
  // True even when the save failed: the record is already in use in memory, and falling through to
  // NewPlayerData would replace it. Only the report of a restored file depends on the save.
  return true;
}

void DataManager::UseLoadedRecord(PlayerData record) {
  playerData = std::move(record);
  hasPlayerData = true;
  playerData.CheckListNull();
  // The delayed login-day check needs a scene object and a running engine. Tools that use the
  // class without a scene skip it, and loginDaysChecked then stays as it was.
  if (gameObject() && engine::Engine::HasCurrent())
    Invoke(0.1f, [this] { CheckAndSetInitialAchivementData(); });
  const engine::DateTime now = engine::Clock::Now();
  // Only unset times are filled in, so a wait already running in the record is not restarted by
  // loading it.
  if (playerData.DtRwdWaitShotSupportTime.IsUnset())
    playerData.DtRwdWaitShotSupportTime = now.AddMinutes(10);
  if (playerData.DtRwdWaitUnlimited1SRTime.IsUnset())
    playerData.DtRwdWaitUnlimited1SRTime = now.AddMinutes(10);
}

// Returns false when there is no usable copy, leaving the caller to go on with its next source. A
// copy that exists but fails to read or decode is moved aside first, so that it is not tried again
// on the next start.
bool DataManager::RestoreKeptRecord(const std::optional<std::string>& unreadableRow) {
  RecordRecovery recovery(folders_.persistent);
  if (fs::exists(recovery.KeptRecordPath())) RepairFileAccess(recovery.KeptRecordPath());
  auto kept = recovery.ReadKeptRecord();
  if (!kept) {
    // Missing on a first start; damaged, it goes aside (the row, when readable, rewrites it).
    if (fs::exists(recovery.KeptRecordPath())) {
      KLOG_ERROR("data", "{}", kept.error());
      recovery.MoveAside(recovery.KeptRecordPath(), recoveryReport);
    }
    return false;
  }
  engine::Result<PlayerData> record = DecodePlayerData(*kept, PDataWP);
  if (!record) {
    KLOG_ERROR("data", "the second copy of the player record cannot be read: {}", record.error());
    recovery.MoveAside(recovery.KeptRecordPath(), recoveryReport);
    return false;
  }
  // Has to happen before the save below, which replaces the row and would destroy the unreadable
  // text.
  if (unreadableRow) KeepUnreadableRecord(*unreadableRow, "the stored record cannot be read; restored from its second copy");
  UseLoadedRecord(std::move(*record));
  // Written back at once, so the restored state is in pdata again.
  if (SavePlayerData()) {
    recoveryReport.restored.push_back(sql::kPlayerDb);
    KLOG_WARN("data", "the player record was restored from its second copy {}", recovery.KeptRecordPath());
  }
  return true;
}

void DataManager::KeepUnreadableRecord(const std::string& text, const std::string& reason) {
  const std::string folder = RecordBackupFolder(folders_.persistent);
  const engine::DateTime now = engine::Clock::Now();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The time stamp names the file; a second failure in the same millisecond gets a suffix.
  std::string base = DataFolders::Join(folder, "T_PY-" + now.Format("yyyyMMdd-HHmmss-fff"));
  std::string path = base + ".txt";
  // A taken name leads to "-1.txt", then "-2.txt" and so on up to "-99.txt". The error code
  // overload keeps a failing file system query from throwing.
  for (int n = 1; fs::exists(path, ec) && n < 100; ++n) path = base + "-" + std::to_string(n) + ".txt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "# Unreadable player record (table T_PY, row i = 0) kept before a new player replaced it.\n"
      << "# Reason: " << reason << "\n"
      << "# The line below is the stored text; it deciphers with the KeyPDataWP that was set\n"
      << "# when it was written.\n"
      << text << "\n";
  // Closing flushes the buffered text, so a full disk shows up in the stream state tested next,
  // and the path is remembered only for a file written whole.
  out.close();
  if (!out) {
    KLOG_ERROR("data", "could not keep the unreadable player record aside at {}", path);
    return;
  }
  lastRecordBackupPath_ = path;
  KLOG_ERROR("data", "the unreadable player record was kept at {}", path);
}

bool DataManager::SavePlayerData() {
  try {
    const std::string text = EncodePlayerData(playerData, PDataWP);
    SqliteDatabase db(sql::kPlayerDb, folders_);
    if (!db.CanExQuery) {
      db.ExecuteNonQuery(sql::kReplacePlayer);  // logs why nothing can be written
      return false;
    }
    // One statement, so SQLite's journal makes it all-or-nothing: a crash at any moment
    // leaves either the previous row or the new one.
    db.ExecuteNonQuery(sql::kReplacePlayer, {{":p_i", int32_t(0)}, {":p_ldata", text}});
    // Then the second copy: a run that ends between the two leaves the row newer, and the
    // next start copies it over.
    if (auto w = RecordRecovery(folders_.persistent).WriteKeptRecord(text); !w)
      KLOG_ERROR("data", "second copy of the player record not written: {}", w.error());
    return true;
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "saving the player record: {}", e.what());
    return false;
  }
}

// Gives a player without a record the starting state and saves it at once. The trial waits are 5
// minutes here, against the 10 that UseLoadedRecord gives to records lacking them.
void DataManager::NewPlayerData() {
  playerData = PlayerData();
  hasPlayerData = true;
  playerData.AddOpenFlagAndStars(0, -1);
  playerData.AddOpenFlagAndStars(500, -1);
  playerData.AddNewBall(0);
  playerData.selectedBallNumber = 1;
  playerData.ticketsfree = 5;
  const engine::DateTime now = engine::Clock::Now();
  playerData.DtRwdWaitShotSupportTime = now.AddMinutes(5);
  playerData.DtRwdWaitUnlimited1SRTime = now.AddMinutes(5);
  playerData.DtLastLoginDate = engine::Clock::Today();
  playerData.loginDays = 1;
  loginDaysChecked = true;  // today is the first login day
  playerData.SetStBundleExpireDtAndNextDt();
  SavePlayerData();
}

void DataManager::InitializeData() {
  // The player's entries in the second level ranking and the course-mode ranking go too; the
  // replies are not awaited.
  if (MyWebRequest* web = MyWebRequest::Get()) {
    web->DeleteRank4(UserID);
    web->CSDeleteRank(UserID);
  } else {
    KLOG_WARN("data", "ranking entries of user {} not deleted: no request layer", UserID);
  }
  // The marker encloses the local erase only. A run that resumes it in LoadData does not send the
  // two ranking deletions again, which is why they are sent before it.
  WriteInt(kKeyEraseInProgress, 1);
  EraseLocalData();
  WriteInt(kKeyEraseInProgress, 0);
  isNowEndInitializeData = true;
}

void DataManager::EraseLocalData() {
  playerData.InitializeData();
  SavePlayerData();
  DeleteAllGameAndShotLog();
}

void DataManager::GetPlayerDataForLoginLog(int32_t& ticket, int32_t& level, int32_t& stars) const {
  ticket = playerData.ticketsfree + playerData.ticketsbuy;
  // The level reported is the number of entries in the list, and negative entries add no stars:
  // {3, -1, 2} gives level 3 and 5 stars.
  level = static_cast<int32_t>(playerData.listOpenFlagAndStars.size());
  stars = 0;
  for (int32_t v : playerData.listOpenFlagAndStars)
    if (v >= 0) stars += v;
}

void DataManager::CallbackUpdateLBName(const WebRequestData* reply) {
  if (!reply || reply->errcd != 0) return;
  playerData.playerName = reply->lbname;
  SavePlayerData();
}

void DataManager::CallbackSendScore(const WebRequestData* reply) {
  if (!reply || reply->errcd != 0) return;
  playerData.sentScore = reply->score;
  SavePlayerData();
}

void DataManager::CallbackSendScore4(const WebRequestData* reply) {
  if (!reply || reply->errcd != 0) return;
  playerData.sentScore = reply->score;
  playerData.sentScore4 = reply->score4;
  SavePlayerData();
}

void DataManager::CallbackSendScoreCS(const WebRequestData* reply) {
  if (!reply || reply->errcd != 0) return;
  playerData.sentScoreCS = reply->score;
  SavePlayerData();
}

int32_t DataManager::GetPTMStrokes(int32_t key) const {
  auto it = playerData.dicPTMStrokes.find(key);
  return it == playerData.dicPTMStrokes.end() ? 0 : it->second;
}

// Keeps the lowest stroke count per key and returns what was stored before, 0 for a first result.
// With 5 stored, 4 replaces it and 7 does not, and both calls return 5. Nothing is saved here; the
// caller has to do that.
int32_t DataManager::SetPTMStrokes(int32_t key, int32_t strokes) {
  auto [it, inserted] = playerData.dicPTMStrokes.try_emplace(key, strokes);
  if (inserted) return 0;
  const int32_t old = it->second;
  if (strokes < old) it->second = strokes;
  return old;
}

// A stored 0 means no rank yet, so the first rank is taken whatever it is; after that only a
// smaller number counts as better. With 12 stored, 8 gives true and 12 gives false. The record is
// changed in memory only.
bool DataManager::SetMinRankSaveLocal(int32_t rank) {
  if (playerData.minRank == 0 || rank < playerData.minRank) {
    playerData.minRank = rank;
    return true;
  }
  return false;
}

bool DataManager::SetMinRankCSSaveLocal(int32_t rank) {
  if (playerData.minRankCS == 0 || rank < playerData.minRankCS) {
    playerData.minRankCS = rank;
    return true;
  }
  return false;
}

void DataManager::CheckAndSetInitialAchivementData() {
  if (!playerData.DtLastLoginDate.IsUnset()) {
    AddLoginDays();
    loginDaysChecked = true;
    return;
  }
  // Records from before login days were counted ask the server for their count.
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "login days of user {} not requested: no request layer", UserID);
    loginDaysChecked = true;
    return;
  }
  // The reply may arrive after this object is gone; the reference then yields null and the reply
  // is dropped, where a captured this would dangle.
  engine::Ref<DataManager> self(this);
  web->GetLoginDaysAndUsedTickets(UserID, [self](const WebRequestData* reply) {
    if (DataManager* dm = self.Get()) dm->CallbackLoginDaysAndUsedTickets(reply);
  });
}

void DataManager::CallbackLoginDaysAndUsedTickets(const WebRequestData* reply) {
  // Set before the reply is examined, so a missing or failed reply also ends the wait. Those exits
  // leave the last login date unset, and a later check can ask the server again.
  loginDaysChecked = true;
  if (!reply) return;
  if (reply->errcd != 0) {
    KLOG_ERROR("data", "login days request failed, errcd {}", reply->errcd);
    return;
  }
  // The extra 1 counts today: with 0 in the record and 12 from the server the result is 13.
  // Setting the date to today keeps AddLoginDays from counting the same day again.
  playerData.loginDays += reply->val + 1;
  playerData.DtLastLoginDate = engine::Clock::Today();
  playerData.usedTickets = reply->num;
  SavePlayerData();
}

bool DataManager::AddLoginDays() {
  const engine::DateTime today = engine::Clock::Today();
  // Compares whole days, so several starts on one day count once, and a gap of a week adds 1, not
  // 7. A clock set back to an earlier day adds nothing.
  if (playerData.DtLastLoginDate.Date() < today) {
    ++playerData.loginDays;
    playerData.DtLastLoginDate = today;
    SavePlayerData();
    return true;
  }
  return false;
}

}  // namespace kelvo
