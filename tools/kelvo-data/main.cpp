// kelvo-data: support tool for a player's data folder.
//
//   kelvo-data path [--data-dir DIR] [--content-dir DIR]   where the files are
//   kelvo-data dump [--data-dir DIR]                        the decoded player record and every
//                                                           setting, as JSON
//   kelvo-data fixture --data-dir DIR --three-stars N       a new player folder for tests and demos
//              [--login-days N] [--tickets N]               with levels 1..N cleared at three stars
//   kelvo-data check [--data-dir DIR]                       the state of every file (ok, missing,
//                                                           damaged and why); exit 3 on damage
//   kelvo-data restore [--from FILE] [--data-dir DIR]       puts a kept record back in pdata
//
// path, dump and check only read: they never create, copy or change a file of the data folder.
// fixture writes a new folder and refuses one that already holds a player record.
// restore writes the record (the game must not be running): from FILE, or else from the
// newest kept copy that deciphers with any password still readable in the folder (the second
// copy keep/record, the rows kept in record-backup/, the damaged databases in damaged/). The
// row it replaces is kept in record-backup/ first.
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Folders.h"
#include "engine/store/PreferenceStore.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/PlayerDataSerializer.h"
#include "game/data/ProgressTables.h"
#include "game/data/RecordRecovery.h"
#include "game/data/SqliteDatabase.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using kelvo::DataFolders;
using kelvo::DataManager;

bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

json FileEntry(const std::string& path) {
  std::error_code ec;
  json e = {{"path", path}, {"exists", fs::exists(path, ec)}};
  if (e["exists"].get<bool>() && fs::is_regular_file(path, ec)) e["bytes"] = fs::file_size(path, ec);
  return e;
}

int CmdPath(const DataFolders& f) {
  json out;
  out["persistentData"] = f.persistent;
  out["shippedDatabases"] = f.shipped;
  out["files"] = {
      {"pdata", FileEntry(DataFolders::Join(f.persistent, kelvo::sql::kPlayerDb))},
      {"ldata", FileEntry(DataFolders::Join(f.persistent, kelvo::sql::kLogDb))},
      {"preferences", FileEntry(DataManager::PreferenceFilePath(f.persistent))},
      {"preferenceKey", FileEntry(DataManager::PreferenceKeyFilePath(f.persistent))},
      {"recordBackups", FileEntry(DataManager::RecordBackupFolder(f.persistent))},
  };
  std::cout << out.dump(2) << "\n";
  return 0;
}

// Date-time fields show their tick count and the local wall-clock time it stands for.
void ExplainDates(json& record) {
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& k = it.key();
    if ((k.rfind("Dt", 0) == 0 || k.rfind("lastDt", 0) == 0) && it->is_number_integer()) {
      const int64_t ticks = it->get<int64_t>();
      *it = {{"ticks", ticks},
             {"local", ticks == 0 ? std::string("unset") : engine::DateTime(ticks).ToString()}};
    }
  }
}

int CmdDump(const DataFolders& f) {
  nlohmann::ordered_json out;
  out["persistentData"] = f.persistent;
  int rc = 0;

  // Settings. The store is opened only when both its files exist: opening would create them.
  std::unique_ptr<engine::PreferenceStore> store;
  const std::string prefs = DataManager::PreferenceFilePath(f.persistent);
  const std::string keyFile = DataManager::PreferenceKeyFilePath(f.persistent);
  if (Exists(prefs) && Exists(keyFile)) {
    auto key = engine::PreferenceStore::LoadOrCreateKeyFile(keyFile);
    if (key) {
      auto opened = engine::PreferenceStore::Open(prefs, *key);
      if (opened) {
        store = std::move(*opened);
        store->SetAutoSave(false);
      } else {
        out["settingsError"] = opened.error();
        rc = 2;
      }
    } else {
      out["settingsError"] = key.error();
      rc = 2;
    }
  } else {
    out["settingsError"] = "no preference store in this folder";
  }
  // In the order the game reads them.
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  std::string password;
  for (const DataManager::KeyInfo& k : DataManager::AllKeys()) {
    engine::PreferenceStore::ValueType type;
    if (!store || !store->TypeOf(k.key, &type)) {
      settings[k.key] = nullptr;  // absent: the game reads the default
      continue;
    }
    switch (type) {
      case engine::PreferenceStore::ValueType::Int: settings[k.key] = store->GetInt(k.key); break;
      case engine::PreferenceStore::ValueType::Float: settings[k.key] = store->GetFloat(k.key); break;
      case engine::PreferenceStore::ValueType::String: settings[k.key] = store->GetString(k.key); break;
    }
    if (std::string(k.key) == "KeyPDataWP" && settings[k.key].is_string()) {
      // The record's password is a secret: say whether it is there, never what it is.
      password = settings[k.key].get<std::string>();
      settings[k.key] = password.empty() ? "(empty)" : "(set, " + std::to_string(password.size()) + " characters)";
    }
  }
  out["settings"] = settings;

  // The consent strings the advertising networks read (the "IABTCF_" keys), from the consent
  // store beside the settings; opened only when it reads whole, so nothing is moved or made.
  nlohmann::ordered_json consent = nlohmann::ordered_json::object();
  const std::string consentFile = DataFolders::Join(f.persistent, "consent.prefs");
  const std::string consentKey = DataFolders::Join(f.persistent, "consent.key");
  if (Exists(consentFile) && Exists(consentKey)) {
    auto key = engine::PreferenceStore::LoadOrCreateKeyFile(consentKey);
    if (key && engine::PreferenceStore::CheckFile(consentFile, *key)) {
      if (auto opened = engine::PreferenceStore::Open(consentFile, *key)) {
        (*opened)->SetAutoSave(false);
        for (const std::string& k : (*opened)->Keys()) {
          if (k.rfind("IABTCF_", 0) != 0) continue;
          engine::PreferenceStore::ValueType type;
          (*opened)->TypeOf(k, &type);
          if (type == engine::PreferenceStore::ValueType::Int) consent[k] = (*opened)->GetInt(k);
          else if (type == engine::PreferenceStore::ValueType::Float) consent[k] = (*opened)->GetFloat(k);
          else consent[k] = (*opened)->GetString(k);
        }
      }
    } else {
      out["consentError"] = "the consent store cannot be read";
    }
  }
  out["consent"] = consent;

  // The record, read without touching the file.
  const std::string pdata = DataFolders::Join(f.persistent, kelvo::sql::kPlayerDb);
  out["record"] = nullptr;
  if (!Exists(pdata)) {
    out["recordError"] = "no pdata database in this folder";
  } else {
    try {
      kelvo::SqliteDatabase db(kelvo::sql::kPlayerDb, f.persistent, f.persistent);
      auto table = db.ExecuteQuery(kelvo::sql::kSelectPlayer, {{":p_i", int32_t(0)}});
      if (!table || table->Rows.empty()) {
        out["recordError"] = "no player record (row i = 0 of T_PY)";
      } else if (password.empty()) {
        out["recordError"] = "the record's password (KeyPDataWP) is missing";
        rc = 2;
      } else {
        auto record = kelvo::DecodePlayerData(table->Rows.front().GetString("ldata").value_or(""), password);
        if (record) {
          json j = kelvo::PlayerDataToJson(*record);
          ExplainDates(j);
          out["record"] = j;
        } else {
          out["recordError"] = record.error();
          rc = 2;
        }
      }
    } catch (const kelvo::SqliteException& e) {
      out["recordError"] = e.what();
      rc = 2;
    }
  }
  std::cout << out.dump(2) << "\n";
  return rc;
}

// A new player (as the game makes one) with levels 1..N cleared at three stars in the strokes
// of their three-star count, the next level open, and the balls those levels and stars earn.
int CmdFixture(const DataFolders& f, int threeStars, int loginDays, int tickets, bool goldTicket, int bonusDays) {
  if (Exists(DataFolders::Join(f.persistent, kelvo::sql::kPlayerDb)) || Exists(DataManager::PreferenceFilePath(f.persistent))) {
    std::cerr << "kelvo-data: " << f.persistent << " already holds player data; give a new folder\n";
    return 2;
  }
  if (threeStars < 0 || threeStars > DataManager::finalLevel) {
    std::cerr << "kelvo-data: --three-stars must be 0 to " << DataManager::finalLevel << "\n";
    return 2;
  }
  std::error_code ec;
  fs::create_directories(f.persistent, ec);
  for (const char* db : {kelvo::sql::kPlayerDb, kelvo::sql::kLogDb}) {
    fs::copy_file(DataFolders::Join(f.shipped, db), DataFolders::Join(f.persistent, db), ec);
    if (ec) {
      std::cerr << "kelvo-data: cannot copy the shipped " << db << " from " << f.shipped << ": " << ec.message() << "\n";
      return 2;
    }
  }
  DataManager dm;
  dm.Configure({f, nullptr, ""});
  dm.LoadData();
  for (int i = 0; i < threeStars; ++i) {
    std::array<int32_t, 4> limits{};
    dm.currentHoleNumber = i + 1;
    dm.GetStarsStrokes(limits);
    dm.ClearLevel(i, 3, std::max(1, limits[0]));
    dm.UnlockLevel(i + 1);
  }
  dm.currentHoleNumber = 0;
  // The balls those stars and levels earn (star totals, hole-in-one and treasure levels), as the
  // clear screen would have handed them out.
  for (const auto& [border, ball] : kelvo::BallNumberStarsTable())
    if (border <= dm.TotalStars()) dm.AddNewBall(ball);
  for (const auto* table : {&kelvo::BallNumberHoleInOneTable(), &kelvo::BallNumberTreTable()})
    for (const auto& [lv, ball] : *table)
      if (lv <= threeStars) dm.AddNewBall(ball);
  if (loginDays > 0) dm.playerData.loginDays = loginDays;
  if (tickets >= 0) dm.playerData.ticketsfree = tickets;
  if (goldTicket) dm.SetGoldTicket();
  if (bonusDays > 0) dm.playerData.loginBonusDayCnt = bonusDays;
  if (!dm.SavePlayerData()) {
    std::cerr << "kelvo-data: the record could not be written\n";
    return 2;
  }
  std::cout << "kelvo-data: " << f.persistent << ": levels 1-" << threeStars << " at three stars, level "
            << threeStars + 1 << " open" << (goldTicket ? ", a gold ticket held" : "") << "\n";
  return 0;
}

int CmdCheck(const DataFolders& f) {
  kelvo::RecordRecovery rec(f.persistent);
  nlohmann::ordered_json out;
  out["persistentData"] = f.persistent;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  bool damaged = false;
  for (const kelvo::FileCheck& c : rec.CheckAll()) {
    nlohmann::ordered_json e = {{"file", c.name}, {"path", c.path}, {"state", kelvo::FileStateName(c.state)}};
    if (!c.detail.empty()) e["detail"] = c.detail;
    damaged = damaged || c.state == kelvo::FileState::Damaged;
    files.push_back(e);
  }
  // The record itself: the row of pdata and the second copy, deciphered with the password of
  // the settings.
  const std::vector<std::string> passwords = rec.ReadablePasswords();
  auto decodes = [&](const std::string& text) -> std::string {
    if (passwords.empty()) return "no readable password (KeyPDataWP)";
    auto r = kelvo::DecodePlayerData(text, passwords.front());
    return r ? std::string() : r.error();
  };
  nlohmann::ordered_json record = {{"file", "record"}};
  const std::string pdata = DataFolders::Join(f.persistent, kelvo::sql::kPlayerDb);
  std::string rowText;
  if (Exists(pdata)) {
    try {
      kelvo::SqliteDatabase db(kelvo::sql::kPlayerDb, f.persistent, f.persistent);
      auto table = db.ExecuteQuery(kelvo::sql::kSelectPlayer, {{":p_i", int32_t(0)}});
      if (table && !table->Rows.empty()) rowText = table->Rows.front().GetString("ldata").value_or("");
    } catch (const kelvo::SqliteException&) {
    }
  }
  if (rowText.empty()) {
    record["state"] = "missing";
  } else if (std::string err = decodes(rowText); err.empty()) {
    record["state"] = "ok";
  } else {
    record["state"] = "damaged";
    record["detail"] = err;
    damaged = true;
  }
  files.push_back(record);
  if (auto kept = rec.ReadKeptRecord()) {
    nlohmann::ordered_json k = {{"file", "keep/record (deciphered)"}};
    const std::string err = decodes(*kept);
    k["state"] = err.empty() ? "ok" : "damaged";
    if (!err.empty()) k["detail"] = err;
    damaged = damaged || !err.empty();
    k["sameAsPdata"] = *kept == rowText;
    files.push_back(k);
  }
  out["files"] = files;
  // What earlier starts kept aside.
  json aside = json::array();
  std::error_code ec;
  for (const std::string& dir : {rec.DamagedFolder(), DataManager::RecordBackupFolder(f.persistent)}) {
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) aside.push_back(it->path().string());
  }
  for (auto it = fs::directory_iterator(f.persistent, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind("prefs.dat.corrupt-", 0) == 0) aside.push_back(it->path().string());
  out["keptAside"] = aside;
  out["damaged"] = damaged;
  std::cout << out.dump(2) << "\n";
  return damaged ? 3 : 0;
}

// The record text a kept file holds: the second copy, a row kept in record-backup/ (its last
// line that is not a comment) or a pdata database.
std::optional<std::string> RecordTextOf(const std::string& path) {
  std::error_code ec;
  auto data = kelvo::ReadWholeFile(path);
  if (!data) return std::nullopt;
  if (data->rfind("SQLite format 3", 0) == 0) {
    try {
      const std::string dir = fs::path(path).parent_path().string();
      kelvo::SqliteDatabase db(fs::path(path).filename().string(), dir, dir);
      auto table = db.ExecuteQuery(kelvo::sql::kSelectPlayer, {{":p_i", int32_t(0)}});
      if (table && !table->Rows.empty()) return table->Rows.front().GetString("ldata");
    } catch (const kelvo::SqliteException&) {
    }
    return std::nullopt;
  }
  std::istringstream in(*data);
  std::string line, last;
  bool kept = data->rfind("kelvo-kept-record", 0) == 0;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (kept && n < 3) continue;
    if (!line.empty() && line[0] != '#') last = line;
  }
  if (last.empty()) return std::nullopt;
  return last;
}

int CmdRestore(const DataFolders& f, const std::string& from) {
  kelvo::RecordRecovery rec(f.persistent);
  const std::vector<std::string> passwords = rec.ReadablePasswords();
  if (passwords.empty()) {
    std::cerr << "kelvo-data restore: no readable settings with the record's password in " << f.persistent
              << " (start the game once so it makes them)\n";
    return 2;
  }
  std::vector<std::string> candidates;
  std::error_code ec;
  if (!from.empty()) {
    candidates.push_back(from);
  } else {
    candidates.push_back(rec.KeptRecordPath());
    std::vector<std::string> older;
    for (const std::string& dir : {DataManager::RecordBackupFolder(f.persistent), rec.DamagedFolder()}) {
      if (!fs::is_directory(dir, ec)) continue;
      for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && (name.rfind("T_PY-", 0) == 0 || name.rfind("pdata", 0) == 0 ||
                                        name.rfind("keep-record", 0) == 0))
          older.push_back(it->path().string());
      }
    }
    // Newest first: the names carry their time.
    std::sort(older.begin(), older.end(), [](const std::string& a, const std::string& b) {
      return fs::last_write_time(a) > fs::last_write_time(b);
    });
    candidates.insert(candidates.end(), older.begin(), older.end());
  }
  for (const std::string& path : candidates) {
    auto text = RecordTextOf(path);
    if (!text) continue;
    for (const std::string& pw : passwords) {
      auto record = kelvo::DecodePlayerData(*text, pw);
      if (!record) continue;
      // Written with the current password, through the game's own save (row and second copy).
      DataManager dm;
      dm.Configure({f, nullptr, ""});
      auto key = engine::PreferenceStore::LoadOrCreateKeyFile(DataManager::PreferenceKeyFilePath(f.persistent));
      std::unique_ptr<engine::PreferenceStore> store;
      if (key) {
        if (auto s = engine::PreferenceStore::Open(DataManager::PreferenceFilePath(f.persistent), *key)) store = std::move(*s);
      }
      const std::string current = store ? store->GetString("KeyPDataWP") : std::string();
      if (current.empty()) {
        std::cerr << "kelvo-data restore: the current settings hold no record password\n";
        return 2;
      }
      if (auto old = RecordTextOf(DataFolders::Join(f.persistent, kelvo::sql::kPlayerDb))) {
        const std::string folder = DataManager::RecordBackupFolder(f.persistent);
        fs::create_directories(folder, ec);
        const std::string keep = DataFolders::Join(folder, "T_PY-" + engine::Clock::Now().Format("yyyyMMdd-HHmmss-fff") + "-replaced.txt");
        std::ofstream out(keep, std::ios::binary);
        out << "# Player record replaced by kelvo-data restore from " << path << "\n" << *old << "\n";
      }
      dm.PDataWP = current;
      dm.playerData = *record;
      try {
        kelvo::SqliteDatabase db(kelvo::sql::kPlayerDb, f.persistent, f.shipped);
        db.ExecuteNonQuery(kelvo::sql::kCreatePlayerTable);
        db.ExecuteNonQuery(kelvo::sql::kCreateTicketLogTable);
      } catch (const kelvo::SqliteException& e) {
        std::cerr << "kelvo-data restore: " << e.what() << "\n";
        return 2;
      }
      if (!dm.SavePlayerData()) {
        std::cerr << "kelvo-data restore: the record could not be written to pdata\n";
        return 2;
      }
      int32_t tickets = 0, levels = 0, stars = 0;
      dm.GetPlayerDataForLoginLog(tickets, levels, stars);
      std::cout << "restored the player record from " << path << " (games " << record->gameCnt << ", stars " << stars
                << ", tickets " << tickets << ")\n";
      return 0;
    }
    std::cerr << "kelvo-data restore: " << path << " does not decipher with any password in the folder\n";
  }
  std::cerr << "kelvo-data restore: no kept record could be read\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"kelvo-data: look into a Kelvoshot data folder"};
  app.require_subcommand(1);
  app.fallthrough();  // the folder options may follow the command
  std::string dataDir, contentDir;
  bool verbose = false;
  app.add_option("--data-dir", dataDir, "The player's data folder (default: the game's)");
  app.add_option("--content-dir", contentDir, "The shipped content folder (default: the game's)");
  app.add_flag("--verbose", verbose, "Print debug output");
  engine::cli::App* path = app.add_subcommand("path", "Print where the data files are");
  engine::cli::App* dump = app.add_subcommand("dump", "Print the decoded player record and every setting as JSON");
  engine::cli::App* fixture = app.add_subcommand("fixture", "Make a new player folder with levels cleared at three stars");
  int threeStars = 0, loginDays = 0, tickets = -1;
  fixture->add_option("--three-stars", threeStars, "Levels 1..N cleared at three stars")->required();
  fixture->add_option("--login-days", loginDays, "Login days counted so far");
  fixture->add_option("--tickets", tickets, "Free tickets held");
  bool goldTicket = false;
  fixture->add_flag("--gold-ticket", goldTicket, "An unused gold ticket held (30 minutes of free redos once started)");
  int bonusDays = 0;
  fixture->add_option("--login-bonus-days", bonusDays, "Login-bonus days given so far (the next start gives the one after)")
      ->check(engine::cli::Range(0, 100000));
  engine::cli::App* check = app.add_subcommand("check", "Report the state of every file of the data folder");
  engine::cli::App* restore = app.add_subcommand("restore", "Put a kept player record back (the game must not run)");
  std::string from;
  restore->add_option("--from", from, "The kept file to restore (default: the newest readable one)");
  if (auto code = app.parse(argc, argv)) return *code;
  engine::log::SetVerbose(verbose);

  engine::Folders& folders = engine::Folders::Get();
  if (!dataDir.empty()) folders.persistentData = dataDir;
  if (!contentDir.empty()) folders.content = contentDir;
  DataFolders::Set(DataFolders::Defaults());
  const DataFolders& f = DataFolders::Get();
  if (path->parsed()) return CmdPath(f);
  if (dump->parsed()) return CmdDump(f);
  if (fixture->parsed()) {
    if (dataDir.empty()) {
      std::cerr << "kelvo-data: fixture needs --data-dir\n";
      return 2;
    }
    return CmdFixture(f, threeStars, loginDays, tickets, goldTicket, bonusDays);
  }
  if (check->parsed()) return CmdCheck(f);
  if (restore->parsed()) return CmdRestore(f, from);
  return 1;
}
