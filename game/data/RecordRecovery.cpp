/*
 * Decides at start which preference and database files of a data folder can still be used, and
 * keeps the second copies they are rebuilt from. PreparePreferences has to run before the
 * preference store opens, because it may replace the files; KeepPreferences then takes the opened
 * store and refreshes the copies. PrepareDatabase checks one SQLite file and clears it away when
 * it is damaged. Bad files go out through MoveAside, good ones come in through
 * WriteFileAtomically, and both steps are noted in the caller's RecoveryReport. The class holds
 * nothing but the folder path, so its checks look at the disk afresh.
 */
#include "game/data/RecordRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/crypto/Md5.h"
#include "engine/platform/Clock.h"
#include "engine/store/PreferenceStore.h"
#include "game/data/DataFolders.h"
#include "engine/store/Sqlite.h"
#include "game/data/SqliteDatabase.h"

namespace kelvo {
namespace fs = std::filesystem;

namespace {

// First line of keep/record. ReadKeptRecord compares it whole, so changing it makes records
// already on disk unreadable.
constexpr const char* kKeptRecordHeader = "kelvo-kept-record 1";
constexpr const char* kPasswordKey = "KeyPDataWP";

// Looks at the entry itself without following a link, so a link whose target is gone still counts
// as present and can be moved out of the way. A status that cannot be read counts as absent.
bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec)) && !ec;
}

// Only a file of exactly the key's size is a key: one cut short by a single byte gives nullopt,
// not a key padded with zeros.
std::optional<engine::PreferenceStore::Key> ReadKey(const std::string& path) {
  auto data = ReadWholeFile(path);
  engine::PreferenceStore::Key key{};
  if (!data || data->size() != key.size()) return std::nullopt;
  std::memcpy(key.data(), data->data(), key.size());
  return key;
}

// A file that cannot be read equals nothing, so KeepPreferences treats a missing copy like an
// outdated one and writes it.
bool SameBytes(const std::string& a, const std::string& b) {
  auto x = ReadWholeFile(a);
  auto y = ReadWholeFile(b);
  return x && y && *x == *y;
}

// The length is passed along because a key may contain zero bytes, where a string made from the
// pointer alone would end.
std::string KeyBytes(const engine::PreferenceStore::Key& k) {
  return std::string(reinterpret_cast<const char*>(k.data()), k.size());
}

// Syncing a file saves its contents, not its name in the folder; a rename is only sure to outlast
// a power cut once the folder is synced too. A folder that cannot be opened is passed over, since
// the file itself is already in place.
void SyncFolderOf(const std::string& path) {
  if (!DataFolders::Get().syncWrites) return;
  const std::string dir = fs::path(path).parent_path().string();
  // A bare file name has an empty parent path, which stands for the current folder.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

// ---- small file helpers ----------------------------------------------------------------------

engine::Result<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return engine::Result<std::string>::Fail("cannot open " + path + ": " + std::strerror(errno));
  // An empty file gives Ok with an empty string: copying no characters sets a fail flag on s,
  // while the test below looks only at in.
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return engine::Result<std::string>::Fail("cannot read " + path);
  return engine::Result<std::string>::Ok(s.str());
}

// The rename swaps the new file in as one step, so a reader of path finds either the old contents
// or the new ones, whole. The temporary file sits beside the target to be on the same file system,
// which rename needs. Its name is fixed, so a path must have one writer at a time.
engine::Result<void> WriteFileAtomically(const std::string& path, std::string_view data) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string temp = path + ".tmp";
  // The mode given to open counts only when the file is created, and a temporary file left by an
  // interrupted run keeps its old mode; fchmod sets it in both cases.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return engine::Result<void>::Fail("cannot create " + temp + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  const char* p = data.data();
  size_t left = data.size();
  bool ok = true;
  // write may take less than it was given: with 100 bytes to go and 60 taken, p moves on by 60 and
  // the next round offers the other 40. A call interrupted by a signal has written nothing and is
  // repeated.
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  ok = ok && (!DataFolders::Get().syncWrites || ::fsync(fd) == 0);
  // close stands first so that the descriptor is released even after a failed write; its own
  // failure counts as well, as some file systems report a write error only here.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    // The text is fetched before unlink, which can set errno itself.
    const std::string err = std::strerror(errno);
    ::unlink(temp.c_str());
    return engine::Result<void>::Fail("cannot write " + path + ": " + err);
  }
  SyncFolderOf(path);
  return engine::Result<void>::Ok();
}

// lstat does not follow links, so a symbolic link is refused here and its target keeps its owner
// and mode. A missing file also gives false.
bool RepairFileAccess(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return false;
  if (::geteuid() == 0 && (st.st_uid != ::getuid() || st.st_gid != ::getgid())) {
    if (::chown(path.c_str(), ::getuid(), ::getgid()) == 0)
      KLOG_WARN("data", "{} belonged to user {}; given back to this program", path, st.st_uid);
  }
  if ((st.st_mode & 0600) != 0600) {
    // Adds the owner's read and write bits and keeps the other permissions: 0444 becomes 0644, and
    // 0000 becomes 0600.
    const mode_t mode = (st.st_mode & 0777) | 0600;
    if (::chmod(path.c_str(), mode) == 0)
      KLOG_WARN("data", "{} had mode {:o}; set to {:o}", path, st.st_mode & 0777, mode);
  }
  // The answer comes from a fresh test, not from chown or chmod: if one of them failed but the
  // file can be used anyway, the result is still true.
  return ::access(path.c_str(), R_OK | W_OK) == 0;
}

// ---- report ------------------------------------------------------------------------------------

std::string RecoveryReport::Summary() const {
  std::string s;
  // The separator goes before each part except the first, so a report with nothing in it gives an
  // empty string.
  auto add = [&](const std::string& part) { s += (s.empty() ? "" : "; ") + part; };
  for (const auto& r : restored) add("restored " + r + " from its second copy");
  for (const auto& k : keptAside) add("kept damaged file at " + k);
  if (recordLost) add("no readable player record was left: a new player was started");
  if (settingsLost) add("no readable settings were left: settings start anew");
  if (logsReset) add("the play logs started anew");
  return s;
}

const char* FileStateName(FileState s) {
  switch (s) {
    case FileState::Ok: return "ok";
    case FileState::Missing: return "missing";
    case FileState::Damaged: return "damaged";
    case FileState::InUse: return "in use";
  }
  return "?";
}

// ---- RecordRecovery ------------------------------------------------------------------------------

RecordRecovery::RecordRecovery(std::string persistentFolder) : folder_(std::move(persistentFolder)) {}

std::string RecordRecovery::Path(std::string_view name) const { return DataFolders::Join(folder_, name); }

// A rename keeps the damaged bytes as they are. The stamp counts whole seconds, so files moved
// within the same second share one folder.
std::string RecordRecovery::MoveAside(const std::string& path, RecoveryReport& report) const {
  const std::string stamp = engine::Clock::Now().Format("yyyyMMdd-HHmmss");
  const std::string base = DataFolders::Join(DamagedFolder(), stamp);
  std::error_code ec;
  fs::create_directories(base, ec);
  // The name inside the data folder, with "keep/record" kept as "keep-record".
  std::string name = fs::relative(path, folder_, ec).string();
  // A path outside the data folder comes out as "../..." and would lead out of the target folder
  // again, so only its file name is used.
  if (ec || name.empty() || name.rfind("..", 0) == 0) name = fs::path(path).filename().string();
  // With a slash left in, the target would lie in a subfolder that nobody made, and the rename
  // would fail.
  std::replace(name.begin(), name.end(), '/', '-');
  std::string target = DataFolders::Join(base, name);
  // rename replaces an existing target without a word, so a taken name gets "-1", then "-2" and so
  // on, to keep the earlier file.
  for (int n = 1; Exists(target) && n < 1000; ++n) target = DataFolders::Join(base, name + "-" + std::to_string(n));
  if (::rename(path.c_str(), target.c_str()) != 0) {
    KLOG_ERROR("data", "cannot move the damaged file {} aside: {}", path, std::strerror(errno));
    // Whatever happens, it must not stay in the way of a good file.
    fs::remove(path, ec);
    return "";
  }
  SyncFolderOf(path);
  KLOG_WARN("data", "damaged file {} kept at {}", path, target);
  report.keptAside.push_back(target);
  return target;
}

// Looks for a store and a key that fit together among two of each. In both arrays index 0 is the
// file in use and index 1 its copy in keep, so a final index of 1 means that file has to be
// restored. If prefs.dat opens only with the kept key, goodDat is 0 and goodKey is 1: the key is
// replaced and prefs.dat stays untouched.
void RecordRecovery::PreparePreferences(RecoveryReport& report) {
  const std::string keyPath = Path("prefs.key"), datPath = Path("prefs.dat");
  const std::string keptKey = KeptKeyPath(), keptDat = KeptPreferencesPath();
  for (const std::string* p : {&keyPath, &datPath, &keptKey, &keptDat})
    if (Exists(*p)) RepairFileAccess(*p);

  // Both keys are read into memory first, so a key can still be written back after its file has
  // been moved.
  const std::optional<engine::PreferenceStore::Key> keys[2] = {ReadKey(keyPath), ReadKey(keptKey)};
  const std::string* dats[2] = {&datPath, &keptDat};
  int goodDat = -1, goodKey = -1;
  // The store in use is tried with both keys before the copy gets its turn, so its settings win
  // whenever either key opens it.
  for (int d = 0; d < 2 && goodDat < 0; ++d) {
    if (!Exists(*dats[d])) continue;
    for (int k = 0; k < 2; ++k) {
      if (keys[k] && engine::PreferenceStore::CheckFile(*dats[d], *keys[k])) {
        goodDat = d;
        goodKey = k;
        break;
      }
    }
  }

  if (goodDat < 0) {
    if (!Exists(datPath) && !Exists(keptDat)) {
      // No store at all (the first start): only a lost key file can be given back.
      if (!keys[0] && keys[1]) {
        if (Exists(keyPath)) MoveAside(keyPath, report);
        if (WriteFileAtomically(keyPath, KeyBytes(*keys[1]))) report.restored.push_back("prefs.key");
      }
      // No settings were lost here, because there were none, so settingsLost stays false.
      return;
    }
    // Stores exist and none opens with any key: everything goes aside, settings start anew.
    for (const std::string* p : {&datPath, &keptDat, &keyPath, &keptKey})
      if (Exists(*p)) MoveAside(*p, report);
    report.settingsLost = true;
    KLOG_ERROR("data", "no preference store of {} could be read; the settings start anew", folder_);
    return;
  }

  // The key in use is tried first, so goodKey is 1 only when that key was missing, had the wrong
  // size or did not open the store. It is moved aside before the write, whose rename would
  // otherwise replace it.
  if (goodKey == 1 && keys[0] != keys[1]) {
    if (Exists(keyPath)) MoveAside(keyPath, report);
    if (auto w = WriteFileAtomically(keyPath, KeyBytes(*keys[1])); w) {
      report.restored.push_back("prefs.key");
    } else {
      KLOG_ERROR("data", "restoring the preference key: {}", w.error());
    }
  }
  if (goodDat == 1) {
    if (Exists(datPath)) MoveAside(datPath, report);
    auto data = ReadWholeFile(keptDat);
    // A failed read of the copy is passed on as w, so reading and writing share one error branch
    // and prefs.dat is listed as restored only when both worked.
    auto w = data ? WriteFileAtomically(datPath, *data) : engine::Result<void>::FailFrom(data);
    if (w) {
      report.restored.push_back("prefs.dat");
    } else {
      KLOG_ERROR("data", "restoring the preferences: {}", w.error());
    }
  }
}

void RecordRecovery::KeepPreferences(engine::PreferenceStore& store) const {
  if (store.path().empty()) return;  // in memory: nothing on disk to copy
  // Must come before the Save below, which writes the copy only because the mirror is set.
  store.SetMirrorFile(KeptPreferencesPath());
  const std::string keyPath = Path("prefs.key");
  if (Exists(keyPath) && !SameBytes(keyPath, KeptKeyPath())) {
    auto data = ReadWholeFile(keyPath);
    // A key file of any other size is not copied, so a broken prefs.key cannot replace a good
    // copy.
    if (data && data->size() == 32) {
      if (auto w = WriteFileAtomically(KeptKeyPath(), *data); !w)
        KLOG_ERROR("data", "second copy of the preference key not written: {}", w.error());
    }
  }
  if (!SameBytes(store.path().string(), KeptPreferencesPath())) {
    if (auto r = store.Save(); !r) KLOG_ERROR("data", "second copy of the preferences not written: {}", r.error());
  }
}

FileCheck RecordRecovery::CheckDatabase(std::string name, std::string path) {
  // path is copied here, not moved, because the checks below still need it.
  FileCheck c{std::move(name), path, FileState::Missing, ""};
  if (!Exists(path)) return c;
  // Tested apart from the database check so that the detail names the access problem.
  // PrepareDatabase repairs access first, so on that way only a file that could not be repaired
  // ends here.
  if (::access(path.c_str(), R_OK | W_OK) != 0) {
    c.state = FileState::Damaged;
    c.detail = std::string("cannot be read and written: ") + std::strerror(errno);
    return c;
  }
  try {
    store::SqliteConnection::Options options;
    // A check must not leave a new, empty database behind if the file vanishes after the test
    // above.
    options.create = false;
    options.busyTimeoutMs = 2000;  // as long as the game's own connections wait for another program
    store::SqliteConnection db(path, options);
    store::SqliteStatement check = db.Prepare("PRAGMA quick_check;");
    std::string first;
    // quick_check answers with the single row "ok" or with rows that each describe a problem; the
    // first of those becomes the detail.
    if (check.Next() && check.ColumnCount() > 0) first = check.Text(0);
    if (first == "ok") {
      c.state = FileState::Ok;
    } else {
      c.state = FileState::Damaged;
      c.detail = first.empty() ? "quick_check gave no answer" : first;
    }
  } catch (const store::SqliteError& e) {
    // "database is locked" says nothing about the file's pages: another program holds it.
    c.state = e.busy() ? FileState::InUse : FileState::Damaged;
    c.detail = e.what();
  }
  return c;
}

// After Damaged the name is free for a new database. movedTo is written only in that case, and
// receives an empty string when the file could not be kept.
FileState RecordRecovery::PrepareDatabase(std::string_view name, RecoveryReport& report, std::string* movedTo) {
  const std::string path = Path(name);
  if (!Exists(path)) return FileState::Missing;
  RepairFileAccess(path);
  // Opening the database may need these files, for example to roll back an unfinished change, so
  // their access is repaired before the check.
  for (const char* side : {"-journal", "-wal", "-shm"})
    if (Exists(path + side)) RepairFileAccess(path + side);
  FileCheck c = CheckDatabase(std::string(name), path);
  if (c.state == FileState::InUse) KLOG_WARN("data", "database {} is held by another program; not checked: {}", path, c.detail);
  if (c.state != FileState::Damaged) return c.state;
  KLOG_ERROR("data", "database {} is damaged: {}", path, c.detail);
  const std::string moved = MoveAside(path, report);
  if (movedTo) *movedTo = moved;
  // A journal left beside it belongs to the damaged file and would be played into the new one.
  for (const char* side : {"-journal", "-wal", "-shm"})
    if (Exists(path + side)) MoveAside(path + side, report);
  return FileState::Damaged;
}

// The file has three lines: the header, "md5 " with the checksum, and the text. The text is read
// as one line, so a record must not contain a line break: the rest would be cut off and the
// checksum would no longer match. Missing lines read as empty and fail the comparisons below.
engine::Result<std::string> RecordRecovery::ReadKeptRecord() const {
  using R = engine::Result<std::string>;
  auto data = ReadWholeFile(KeptRecordPath());
  if (!data) return R::FailFrom(data);
  std::istringstream in(*data);
  std::string header, sum, text;
  std::getline(in, header);
  std::getline(in, sum);
  std::getline(in, text);
  if (header != kKeptRecordHeader) return R::Fail(KeptRecordPath() + " is not a kept record");
  if (sum.rfind("md5 ", 0) != 0 || sum.substr(4) != engine::Md5Hex(text))
    return R::Fail(KeptRecordPath() + ": the checksum does not match");
  return R::Ok(std::move(text));
}

// The checksum covers the text without the closing line break, which ReadKeptRecord does not get
// back either.
engine::Result<void> RecordRecovery::WriteKeptRecord(const std::string& text) const {
  return WriteFileAtomically(KeptRecordPath(),
                             std::string(kKeptRecordHeader) + "\nmd5 " + engine::Md5Hex(text) + "\n" + text + "\n");
}

// Tries each store with the keys in turn and takes the password from those that open. The files in
// use head both lists, which puts the current password first.
std::vector<std::string> RecordRecovery::ReadablePasswords() const {
  std::vector<std::string> keyFiles = {Path("prefs.key"), KeptKeyPath()};
  std::vector<std::string> stores = {Path("prefs.dat"), KeptPreferencesPath()};
  std::error_code ec;
  // Kept-aside files: damaged/<time>/..., and the store's own prefs.dat.corrupt-<time>.
  std::vector<std::string> aside;
  if (fs::is_directory(DamagedFolder(), ec)) {
    for (auto it = fs::recursive_directory_iterator(DamagedFolder(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec)) aside.push_back(it->path().string());
    }
  }
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().rfind("prefs.dat.corrupt-", 0) == 0) aside.push_back(it->path().string());
  }
  // The stamps start with the year and have a fixed width, so their text order is also their time
  // order.
  std::sort(aside.rbegin(), aside.rend());  // newest first
  for (const auto& p : aside) {
    // Searched for inside the name, because MoveAside may have made it "keep-prefs.key" or
    // "prefs.key-1".
    const std::string n = fs::path(p).filename().string();
    if (n.find("prefs.key") != std::string::npos) keyFiles.push_back(p);
    else if (n.find("prefs.dat") != std::string::npos) stores.push_back(p);
  }
  std::vector<std::string> out;
  for (const auto& s : stores) {
    for (const auto& k : keyFiles) {
      auto key = ReadKey(k);
      if (!key || !engine::PreferenceStore::CheckFile(s, *key)) continue;
      // Open a copy in memory only: Open on the file itself could move it or write it.
      auto tempDir = fs::temp_directory_path(ec) / ("kelvo-pw-" + std::to_string(::getpid()));
      // tempDir carries the process id, so two programs doing this at once do not overwrite each
      // other's copy.
      fs::create_directories(tempDir, ec);
      const fs::path copy = tempDir / "prefs.dat";
      fs::copy_file(s, copy, fs::copy_options::overwrite_existing, ec);
      if (auto store = engine::PreferenceStore::Open(copy, *key)) {
        (*store)->SetAutoSave(false);
        const std::string pw = (*store)->GetString(kPasswordKey);
        // A store and its copy usually hold the same password, so repeats are dropped.
        if (!pw.empty() && std::find(out.begin(), out.end(), pw) == out.end()) out.push_back(pw);
      }
      fs::remove_all(tempDir, ec);
      // One key that opens the store is enough; another would show the same contents.
      break;
    }
  }
  return out;
}

// Gives one entry per file in a fixed order, missing files included.
std::vector<FileCheck> RecordRecovery::CheckAll() const {
  std::vector<FileCheck> out;
  out.push_back(CheckDatabase("pdata", Path("pdata")));
  out.push_back(CheckDatabase("ldata", Path("ldata")));
  // The preference files: a key is good when it opens a store, a store when a key opens it.
  const std::string names[4] = {"prefs.key", "keep/prefs.key", "prefs.dat", "keep/prefs.dat"};
  const std::optional<engine::PreferenceStore::Key> keys[2] = {ReadKey(Path(names[0])), ReadKey(Path(names[1]))};
  // All pairs are tried, with no stop at the first success as in PreparePreferences, because each
  // file gets its own verdict. If keep/prefs.key opens only keep/prefs.dat, those two are Ok even
  // when prefs.key and prefs.dat are both damaged.
  bool keyOpens[2] = {false, false}, storeOpens[2] = {false, false};
  std::string storeError[2];
  for (int d = 0; d < 2; ++d) {
    if (!Exists(Path(names[2 + d]))) continue;
    for (int k = 0; k < 2; ++k) {
      if (!keys[k]) continue;
      auto r = engine::PreferenceStore::CheckFile(Path(names[2 + d]), *keys[k]);
      if (r) {
        keyOpens[k] = storeOpens[d] = true;
      } else if (storeError[d].empty()) {
        storeError[d] = r.error();
      }
    }
  }
  // With no store there is nothing to try a key on, so a key of the right size then passes as Ok.
  const bool anyStore = Exists(Path(names[2])) || Exists(Path(names[3]));
  for (int k = 0; k < 2; ++k) {
    FileCheck c{names[k], Path(names[k]), FileState::Missing, ""};
    if (Exists(c.path)) {
      if (!keys[k]) {
        c.state = FileState::Damaged;
        c.detail = "not a 32-byte key";
      } else if (anyStore && !keyOpens[k]) {
        c.state = FileState::Damaged;
        c.detail = "opens no preference store";
      } else {
        c.state = FileState::Ok;
      }
    }
    out.push_back(c);
  }
  for (int d = 0; d < 2; ++d) {
    FileCheck c{names[2 + d], Path(names[2 + d]), FileState::Missing, ""};
    if (Exists(c.path)) {
      c.state = storeOpens[d] ? FileState::Ok : FileState::Damaged;
      // storeError holds the first failed attempt; it is empty when neither key could be read and
      // so nothing was tried.
      if (!storeOpens[d]) c.detail = storeError[d].empty() ? "no key opens it" : storeError[d];
    }
    out.push_back(c);
  }
  FileCheck kept{"keep/record", KeptRecordPath(), FileState::Missing, ""};
  if (Exists(kept.path)) {
    auto r = ReadKeptRecord();
    kept.state = r ? FileState::Ok : FileState::Damaged;
    if (!r) kept.detail = r.error();
  }
  out.push_back(kept);
  return out;
}

}  // namespace kelvo
