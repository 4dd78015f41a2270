#pragma once
// RecordRecovery: the second copies of the player's files, and what start-up does when a file
// of the data folder is damaged.
//
// The second place. Every file that progress depends on has a copy in "<data>/keep":
//   keep/prefs.key  the preference key (copied when missing or different)
//   keep/prefs.dat  the preference store's mirror, written by each of its saves
//   keep/record     the player record's stored text and its MD5, written after each save
// Whole second files, not a second row in pdata: a second row dies with the pdata file (cut
// short, a bad header), and the record is readable only with the password kept in prefs.dat,
// itself readable only with prefs.key. Each of the three therefore needs a copy in a file of
// its own. The copies are a few kB and are written to a temporary file, synced and renamed,
// so a copy on disk is always whole.
//
// Damage is found at start: the preference files by opening them (AES-GCM authenticates every
// byte), the databases by SQLite's quick_check, the record by the cipher's padding, its CBOR
// structure and its checksum. A damaged file is moved to "<data>/damaged/<time>/" (never
// deleted) and its good copy put in its place; with no good copy left, a new file is started
// and saved. What was done is collected in a RecoveryReport for the title's message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {
class PreferenceStore;
}

namespace kelvo {

// What start-up found and did with the data folder.
struct RecoveryReport {
  std::vector<std::string> restored;   // files put back from their second copy ("pdata", ...)
  std::vector<std::string> keptAside;  // where damaged files were moved
  bool recordLost = false;    // no readable record was left: a new player was started
  bool settingsLost = false;  // no readable preference store was left: settings start anew
  bool logsReset = false;     // the play-log database was damaged and started anew

  bool empty() const {
    return restored.empty() && keptAside.empty() && !recordLost && !settingsLost && !logsReset;
  }
  // One line for the log.
  std::string Summary() const;
};

// InUse: another program held the database longer than the wait for it, so it was not checked
// (a held file is not a damaged one, and is never moved aside for it).
enum class FileState { Ok, Missing, Damaged, InUse };
const char* FileStateName(FileState s);

struct FileCheck {
  std::string name;  // as named in the data folder ("pdata", "keep/record", ...)
  std::string path;
  FileState state = FileState::Missing;
  std::string detail;  // why it is damaged
};

class RecordRecovery {
 public:
  explicit RecordRecovery(std::string persistentFolder);

  const std::string& folder() const { return folder_; }
  std::string Path(std::string_view name) const;  // the folder joined with a name
  std::string KeepFolder() const { return Path("keep"); }
  std::string DamagedFolder() const { return Path("damaged"); }
  std::string KeptKeyPath() const { return Path("keep/prefs.key"); }
  std::string KeptPreferencesPath() const { return Path("keep/prefs.dat"); }
  std::string KeptRecordPath() const { return Path("keep/record"); }

  // Before the preference store opens: prefs.key and prefs.dat are checked against their
  // copies; a damaged or missing one is replaced by its good copy. When no pair opens, every
  // preference file is moved aside and the settings start anew.
  void PreparePreferences(RecoveryReport& report);
  // After the store opened: the store mirrors itself into keep/prefs.dat, and the copies of
  // the key and the store are brought up to date.
  void KeepPreferences(engine::PreferenceStore& store) const;

  // A database file ("pdata", "ldata"): its mode is repaired, SQLite's quick_check run; a
  // damaged file is moved aside with its journal. The state it was found in (InUse: left as it
  // is; the game's own connections wait for it in turn).
  FileState PrepareDatabase(std::string_view name, RecoveryReport& report, std::string* movedTo = nullptr);

  // The kept record: the stored text, checked against its MD5.
  engine::Result<std::string> ReadKeptRecord() const;
  engine::Result<void> WriteKeptRecord(const std::string& text) const;

  // Moves a file into damaged/<time>/ and returns where it went ("" when it could not move).
  std::string MoveAside(const std::string& path, RecoveryReport& report) const;

  // The state of every file of the folder, for the support tool. Reads only.
  std::vector<FileCheck> CheckAll() const;
  // The quick_check of one database file.
  static FileCheck CheckDatabase(std::string name, std::string path);

  // Every preference password readable from the folder's stores, their copies and the
  // stores kept aside, the current one first (for restoring an old record).
  std::vector<std::string> ReadablePasswords() const;

 private:
  std::string folder_;
};

// Gives a file of the data folder back to this program: read and write for its owner and,
// when running as root, this program's user as the owner. False when the file is still not readable and writable afterwards.
bool RepairFileAccess(const std::string& path);

// Writes a file through a synced temporary file and a rename (mode 0600); unsynced when the
// process's data folders say so (DataFolders::syncWrites).
engine::Result<void> WriteFileAtomically(const std::string& path, std::string_view data);
engine::Result<std::string> ReadWholeFile(const std::string& path);

}  // namespace kelvo
